// The window's CSV commands: export all records, import them again, and
// what the window shows and refreshes afterwards.
#include "database/CDataFile.h"
#include "images/CStorage.h"
#include "mainwindow/CDedorazor.h"
#include "mainwindow/CTab.h"
#include "preview/CItemPreview.h"
#include "structure/CNewFileDlg.h"
#include "structure/CNewFileDlgWin.h"
#include "platform/DiskWriter.h"
#include "platform/PictureDecoder.h"
#include "tests/common/HxMainThreadGaps.h"
#include "tests/common/HxTest.h"
#include "tests/common/PeakMemory.h"
#include "tests/common/PictureBombs.h"
#include "tests/common/RunningDecoders.h"
#include "tests/mainwindow/CsvAnswers.h"
#include "tests/mainwindow/RecordingStatsFace.h"
#include "tests/mainwindow/SampleFixture.h"
#include "views/CDataGridView.h"
#include "views/CListWidget.h"
#include "widgets/AweasomeComboBox.h"

#include "widgets/CProgressDialog.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <algorithm>
#include <memory>

namespace {

using C = CDataFile;
using csvanswers::answerCsvCommands;

// A content with an open database of two records and answering hooks.
struct CsvWindow {
    std::unique_ptr<CDedorazor> content = std::make_unique<CDedorazor>(nullptr);
    C* db = content->datafile;
    QTemporaryDir dir;
    QStringList messages;
    QStringList statsLog;
    QList<int> optionModes;
    bool confirmOptions = true;
    QString path;

    // pictures: a fourth field, an Image List. books: a book database
    // with an Authors field and a Tags field whose list holds "Rare".
    explicit CsvWindow(bool pictures = false, bool books = false) {
        db->doc.docType = books ? 100 : 22;
        db->doc.forms.append(C::sForm{QStringLiteral("Main"), QIcon()});
        add(C::etString, "name");
        add(C::etNumber, "price");
        add(C::etTime, "hour");
        if (pictures) {
            add(C::etImageList, "pictures");
        }
        if (books) {
            add(C::etAuthors, "authors");
            add(C::etTags, "tags");
            db->doc.docHeader.last().values = QStringList{QStringLiteral("Rare")};
            db->addPerson(QStringLiteral("Ada Lovelace"));
        }
        db->construcDataLine(db->doc.defaultLine);
        db->setCFilePath(dir.path());
        db->setCFileName(QStringLiteral("Test.hx"));
        record("Penny \"Black\"", -12.5, 10 * 65536 + 5 * 256 + 7);
        record("Inverted Jenny", 1234567, 0);
        db->OnChectDBToUStaticID();
        db->genLocalData();
        content->itemPreview->setStatsFace(std::make_unique<RecordingStatsFace>(&statsLog));
        content->UpdateList(true, false, QString());
        path = dir.filePath(QStringLiteral("items"));
        content->setCsvOptionsFunction([this](int mode, QString* codec, QString* delimiter) {
            optionModes << mode;
            *codec = QStringLiteral("UTF-16");
            *delimiter = mode == 1 ? QStringLiteral("Auto") : QStringLiteral(";");
            return confirmOptions;
        });
        content->setSaveNameFunction([this](const QString&, const QString&, const QString&) { return path; });
        content->setOpenNameFunction([this](const QString&, const QString&, const QString&) { return path; });
        content->setInfoFunction([this](const QString& text, const QString&) { messages << text; });
    }

    void add(C::EntryTypes type, const char* id) {
        C::sdtype def;
        def.type = type;
        def.fieldId = QString::fromLatin1(id);
        def.caption = def.fieldId;
        def.page = 1;
        def.inList = 1;
        db->doc.docHeader.append(def);
    }

    // Writes the text as UTF-16 with its mark (the options answer UTF-16
    // and "Auto") and makes it the file the import opens.
    void writeCsv(const QString& name, const QString& text) {
        path = dir.filePath(name);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("\xff\xfe", 2) +
                   QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
    }

    // The visible progress box of the command running now, or null.
    CProgressDialog* visibleProgress() const {
        for (CProgressDialog* progress : content->findChildren<CProgressDialog*>()) {
            if (progress->isVisible()) {
                return progress;
            }
        }
        return nullptr;
    }

    // Gives the store its picture folder beside the database, and returns it.
    QString imageFolder() {
        const QString folder = dir.filePath(QStringLiteral("Test")) + QLatin1Char('/');
        QDir().mkpath(folder);
        QDir().mkpath(dir.filePath(QStringLiteral("cache")));
        content->m_pStorage->settings.setDocFolder(folder);
        content->m_pStorage->settings.setCacheFolder(dir.filePath(QStringLiteral("cache")) + QLatin1Char('/'));
        return folder;
    }

    void record(const QString& name, double price, int hour) {
        auto* r = new C::slinedata;
        db->construcDataLine(r);
        r->setStringValue(0, name, C::etString, "name");
        r->setDoubleValue(1, price, "price");
        r->setTimeIntValue(2, hour, "hour");
        db->doc.records.append(r);
    }
};

// Rows of the picture window's CSV, each naming a file of its own that
// holds `bytes`, written beside the CSV.
QString rowsOfPictures(const QTemporaryDir& dir, const QByteArray& bytes, int rows) {
    QString text = QStringLiteral("name;price;hour;pictures\r\nName;Price;Hour;Pictures\r\n");
    for (int i = 0; i < rows; ++i) {
        const QString name = QStringLiteral("picture%1.png").arg(i);
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            return QString();
        }
        text += QStringLiteral("Row %1;1;10:00;%2\r\n").arg(i).arg(name);
    }
    return text;
}

// Clicks the visible Cancel button of the command's progress box; false
// when there is none.
bool clickCancel(const CProgressDialog* progress) {
    for (QPushButton* b : progress ? progress->findChildren<QPushButton*>() : QList<QPushButton*>()) {
        if (b->isVisible() && b->text() == QStringLiteral("Cancel")) {
            b->click();
            return true;
        }
    }
    return false;
}

} // namespace

class TestCsvCommands : public QObject {
    Q_OBJECT
private slots:
    // Exported and imported again, the records come back with new ids, the
    // grid shows them and the statistics are refreshed.
    void exportThenImport() {
        CsvWindow w;
        w.content->OnExportCSV();
        w.path += QStringLiteral(".csv"); // the export added the suffix
        QVERIFY(QFile::exists(w.path));
        QVERIFY(w.messages.isEmpty());
        w.db->localData.modified = false;
        w.content->OnImportCSV();
        QCOMPARE(w.optionModes, (QList<int>{0, 1}));
        QCOMPARE(w.messages, QStringList{"2 items successfully imported"});
        QCOMPARE(w.db->doc.records.size(), 4);
        QCOMPARE(w.content->listWidget->gridView->rowCount(), 4);
        QVERIFY(w.db->localData.modified);
        QVERIFY(w.statsLog.contains(QStringLiteral("update")));
        C::slinedata* copy = w.db->doc.records.at(2);
        QCOMPARE(copy->getStringValue(0, C::etString, "name"), QStringLiteral("Penny \"Black\""));
        QCOMPARE(copy->getDoubleValue(1, C::etNumber, "price"), -12.5);
        QCOMPARE(copy->getIntValue(2, C::etTime, "hour"), 10 * 65536 + 5 * 256 + 7);
        QCOMPARE(w.db->doc.records.at(3)->getDoubleValue(1, C::etNumber, "price"), 1234567.0);
        QVERIFY(copy->staticID != 0);
        QVERIFY(copy->staticID != w.db->doc.records.at(0)->staticID);
    }

    void cancelledOptionsDoNothing() {
        CsvWindow w;
        w.confirmOptions = false;
        w.content->OnExportCSV();
        w.content->OnImportCSV();
        QVERIFY(!QFile::exists(w.path) && !QFile::exists(w.path + QStringLiteral(".csv")));
        QCOMPARE(w.db->doc.records.size(), 2);
        QVERIFY(w.messages.isEmpty());
    }

    void failuresAreReported() {
        CsvWindow w;
        w.path = w.dir.filePath(QStringLiteral("missing/items.csv"));
        w.content->OnExportCSV();
        w.content->OnImportCSV();
        QCOMPARE(w.messages, (QStringList{"Can't create file!", "Can't open file!"}));
        QCOMPARE(w.db->doc.records.size(), 2);
    }

    // Rows of the wrong length are counted apart.
    void skippedRowsAreCounted() {
        CsvWindow w;
        w.path = w.dir.filePath(QStringLiteral("short.csv"));
        QFile file(w.path);
        // The mark says UTF-16 little-endian, whatever the chosen codec.
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QString text = QStringLiteral("name;price\r\nName;Price\r\nA;1\r\nB\r\nC;2;3\r\n");
        file.write(QByteArray("\xff\xfe", 2) +
                   QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
        file.close();
        w.content->OnImportCSV();
        QCOMPARE(w.messages.size(), 1);
        QVERIFY(w.messages.at(0).startsWith(QStringLiteral("1 items imported. Left out:\n2 ")));
        QCOMPARE(w.db->doc.records.size(), 3);
    }

    // The selected and the visible rows, with stars for ratings and the
    // packed time, every field in definition order.
    void selectedAndVisibleRows() {
        CsvWindow w;
        w.path = w.dir.filePath(QStringLiteral("sel.txt"));
        CDataGridView* grid = w.content->listWidget->gridView;
        grid->clearSelection();
        int jennyRow = -1;
        for (int row = 0; row < grid->rowCount(); ++row) {
            if (w.content->rowRecordIndex(row) == 1) {
                jennyRow = row;
            }
        }
        QVERIFY(jennyRow >= 0);
        grid->setCurrentCell(jennyRow, 0, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        w.content->OnExportCSVSel(false);
        QFile file(w.path); // a suffix of its own stays
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()),
                                                bytes.size() / 2);
        QCOMPARE(text, QStringLiteral("\"name\";\"price\";\"hour\"\r\n\"name\";\"price\";\"hour\"\r\n"
                                      "\"Inverted Jenny\";\"1234567\";\"0\"\r\n"));
        file.close();

        w.content->OnExportCSVVisible();
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray all = file.readAll();
        QCOMPARE(all.count(QByteArray("\r\0\n\0", 4)), 4);
        QVERIFY(all.contains(QByteArray("6\0" "5\0" "6\0" "6\0" "4\0" "7\0", 12))); // 10:05:07 packed
    }

    // Without a selected row, or with a grid that shows none, only the two
    // header rows are written, in definition order whatever the grid hides.
    void headerRowsOnly_data() {
        QTest::addColumn<bool>("visible");
        QTest::addRow("no row selected") << false;
        QTest::addRow("empty grid") << true;
    }
    void headerRowsOnly() {
        QFETCH(bool, visible);
        CsvWindow w;
        w.path = w.dir.filePath(QStringLiteral("none"));
        CDataGridView* grid = w.content->listWidget->gridView;
        grid->clearSelection();
        grid->setColumnHidden(1, true);
        if (visible) {
            w.content->deleteRecordsByKey({w.db->doc.records.at(0)->key, w.db->doc.records.at(1)->key});
            w.content->UpdateList(true, false, QString());
            QCOMPARE(grid->model()->rowCount(), 0);
        }
        w.content->OnExportCSVSel(visible);
        QFile file(w.path + QStringLiteral(".csv")); // no suffix: ".csv" is added
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
        QCOMPARE(text, QStringLiteral("\"name\";\"price\";\"hour\"\r\n\"name\";\"price\";\"hour\"\r\n"));
    }

    // A target that cannot be written (here a folder of that name, which
    // root cannot write over either) is reported and left as it was.
    void unwritableTargetIsReported() {
        CsvWindow w;
        w.path = w.dir.filePath(QStringLiteral("old.csv"));
        QVERIFY(QDir().mkpath(w.path));
        QFile inside(w.path + QStringLiteral("/kept"));
        QVERIFY(inside.open(QIODevice::WriteOnly));
        inside.write("kept");
        inside.close();
        w.content->OnExportCSVVisible();
        QCOMPARE(w.messages, QStringList{"Can't create file!"});
        QVERIFY(QFileInfo(w.path).isDir());
        QCOMPARE(QFileInfo(w.path + QStringLiteral("/kept")).size(), qint64(4));
    }

    // The progress window of the chosen-items export: 250 x 110, its Cancel
    // 80 x 23 at (165, 60).
    void progressWindowGeometry() {
        CsvWindow w;
        w.path = w.dir.filePath(QStringLiteral("p.csv"));
        QRect window;
        QRect cancel;
        QTimer::singleShot(0, w.content.get(), [&] {
            for (CProgressDialog* progress : w.content->findChildren<CProgressDialog*>()) {
                if (progress->isVisible()) {
                    window = QRect(QPoint(), progress->size());
                    for (QPushButton* b : progress->findChildren<QPushButton*>()) {
                        if (b->isVisible()) {
                            cancel = b->geometry();
                        }
                    }
                }
            }
        });
        w.content->OnExportCSVVisible();
        QCOMPARE(window.size(), QSize(250, 110));
        QCOMPARE(cancel, QRect(165, 60, 80, 23));
    }

    // The import's Cancel stops it and leaves the database as it was.
    void importCanBeCancelled() {
        CsvWindow w;
        QString text = QStringLiteral("name;price\r\nName;Price\r\n");
        for (int i = 0; i < 5000; ++i) {
            text += QStringLiteral("Coin %1;%1\r\n").arg(i);
        }
        w.writeCsv(QStringLiteral("many.csv"), text);
        bool clicked = false;
        QTimer::singleShot(0, w.content.get(), [&] {
            if (CProgressDialog* progress = w.visibleProgress()) {
                for (QPushButton* b : progress->findChildren<QPushButton*>()) {
                    if (b->isVisible() && b->text() == QStringLiteral("Cancel")) {
                        b->click();
                        clicked = true;
                    }
                }
            }
        });
        w.db->localData.modified = false;
        w.content->OnImportCSV();
        QVERIFY(clicked);
        QCOMPARE(w.db->doc.records.size(), 2);
        QVERIFY(!w.db->localData.modified);
        QVERIFY(w.messages.isEmpty());
        QCOMPARE(w.content->listWidget->gridView->rowCount(), 2);
    }

    // Sixty rows, each naming a picture of its own that takes a decoder long
    // (interlaced and 16-bit 8192 x 8192 PNGs): the import comes to its
    // closing box within its pictures' budget and 2 s, while the window goes
    // on; every row is made, and every picture is stored or named in the
    // closing box with its reason. The window's longest gap is printed: it
    // depends on the machine's load.
    void slowPicturesKeepTheWindowMoving_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addRow("interlaced 8192 x 8192 PNG") << hxtest::flatPngOf(8192, 8192, 2, 8, true);
        QTest::addRow("16-bit 8192 x 8192 PNG") << hxtest::flatPngOf(8192, 8192, 2, 16, false);
    }
    void slowPicturesKeepTheWindowMoving() {
        QFETCH(QByteArray, bytes);
        QLoggingCategory::setFilterRules(QStringLiteral("hx.pictures=false"));
        constexpr int rows = 60;
        CsvWindow w(true);
        w.imageFolder();
        const QString text = rowsOfPictures(w.dir, bytes, rows);
        QVERIFY(!text.isEmpty());
        w.writeCsv(QStringLiteral("slow.csv"), text);
        const int budgetMs = CDedorazor::csvPictureBudgetMs(rows);
        QVERIFY(hxtest::resetPeak());
        const qint64 before = hxtest::peakResidentBytes();
        hxtest::MainThreadGaps gaps;
        QElapsedTimer clock;
        clock.start();
        // The pictures are done when the closing box comes; the thumbnails
        // of the pictures stored are built after it.
        qint64 untilBox = -1;
        qint64 gapUntilBox = -1;
        w.content->setInfoFunction([&](const QString& text, const QString&) {
            untilBox = clock.elapsed();
            gapUntilBox = gaps.longestMs();
            w.messages << text;
        });
        w.content->OnImportCSV();
        const qint64 took = clock.elapsed();
        const qint64 grown = hxtest::peakResidentBytes() - before;
        qInfo("the window's longest gap: %lld ms until the closing box after %lld ms (budget %d ms), %lld ms until "
              "the import ended after %lld ms; grew %lld MB",
              gapUntilBox, untilBox, budgetMs, gaps.longestMs(), took, grown >> 20);
        QVERIFY(untilBox >= 0);
        QVERIFY2(untilBox < budgetMs + 2000, qPrintable(QStringLiteral("%1 ms").arg(untilBox)));
        QCOMPARE(w.db->doc.records.size(), 2 + rows);
        int stored = 0;
        for (int i = 2; i < 2 + rows; ++i) {
            stored += w.db->doc.records.at(i)->getListIdNameImgSize(3, "pictures");
        }
        QCOMPARE(w.messages.size(), 1);
        const QString& box = w.messages.first();
        const QRegularExpression refusedLine(
            QStringLiteral("Pictures that could not be read \\((\\d+)\\):\\n[^\\n]+ \\("));
        const QRegularExpressionMatch refused = refusedLine.match(box);
        QCOMPARE(stored + (refused.hasMatch() ? refused.captured(1).toInt() : 0), rows);
        QVERIFY2(stored == rows || refused.hasMatch(), qPrintable(box));
    }

    // The rows' pictures are stored by the disk writer, one at a time in the
    // rows' order, though the first row's (the largest) is encoded last:
    // each row names a picture in place, their ids ascending with the rows.
    void picturesStoredAsideInRowOrder() {
        QLoggingCategory::setFilterRules(QStringLiteral("hx.pictures=false"));
        CsvWindow w(true);
        w.imageFolder();
        QString text = QStringLiteral("name;price;hour;pictures\r\nName;Price;Hour;Pictures\r\n");
        constexpr int rows = 5;
        for (int i = 0; i < rows; ++i) {
            const QString name = QStringLiteral("p%1.png").arg(i);
            QFile file(w.dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            const QByteArray bytes = i == 0 ? hxtest::flatPng(3000, 2000) : hxtest::flatPng(40, 30);
            QCOMPARE(file.write(bytes), qint64(bytes.size()));
            text += QStringLiteral("%1;1;10:00;%1\r\n").arg(name);
        }
        w.writeCsv(QStringLiteral("order.csv"), text);
        std::atomic<int> requests{0};
        hxplatform::DiskWriter::shared()->setBeforeRequestHook([&requests] {
            ++requests;
            QThread::msleep(5);
        });
        const auto unhook = qScopeGuard([] { hxplatform::DiskWriter::shared()->setBeforeRequestHook({}); });
        w.content->OnImportCSV();
        QVERIFY2(requests > 0, "no picture was handed to the disk writer");
        QCOMPARE(w.db->doc.records.size(), 2 + rows);
        int last = -1;
        for (int i = 0; i < rows; ++i) {
            const QList<idNameImg> named = w.db->doc.records.at(2 + i)->getListIdNameImg(3, "pictures");
            QCOMPARE(named.size(), 1);
            QVERIFY2(named.first().id > last, qPrintable(QStringLiteral("row %1 has id %2 after %3")
                                                             .arg(i)
                                                             .arg(named.first().id)
                                                             .arg(last)));
            last = named.first().id;
            QVERIFY(QFile::exists(w.content->m_pStorage->getNamebyID(last, false)));
        }
        QCOMPARE(w.messages, QStringList({QStringLiteral("5 items successfully imported")}));
    }

    // A picture that takes much memory while it is decoded (an interlaced
    // 8192 x 8192 PNG needs 193 MB at the stored size, most of the import's
    // budget) is stored by the import as Add image stores it: it waits for
    // the pictures before it, and the ones after it wait for it, instead of
    // each being held to a third of the budget. An ordinary picture between
    // them is stored too.
    void picturesAddImageTakesAreImported_data() {
        QTest::addColumn<int>("large");
        QTest::addRow("one interlaced 8192 x 8192 PNG") << 1;
        QTest::addRow("two of them, an ordinary picture between") << 2;
    }
    void picturesAddImageTakesAreImported() {
        QFETCH(int, large);
        QLoggingCategory::setFilterRules(QStringLiteral("hx.pictures=false"));
        CsvWindow w(true);
        w.imageFolder();
        const QByteArray interlaced = hxtest::flatPngOf(8192, 8192, 2, 8, true);
        const QString added = w.dir.filePath(QStringLiteral("added.png"));
        {
            QFile file(added);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(interlaced), qint64(interlaced.size()));
        }
        const idNameImg byAddImage = w.content->m_pStorage->addImage(added);
        QVERIFY2(byAddImage.id >= 0, qPrintable(w.content->m_pStorage->addImageRefusal()));
        QString text = QStringLiteral("name;price;hour;pictures\r\nName;Price;Hour;Pictures\r\n");
        QStringList names;
        for (int i = 0; i < large; ++i) {
            if (i > 0) {
                names << QStringLiteral("ordinary.png");
            }
            names << QStringLiteral("large%1.png").arg(i);
        }
        for (const QString& name : names) {
            QFile file(w.dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            const QByteArray bytes = name.startsWith(QLatin1String("large")) ? interlaced : hxtest::flatPng(40, 30);
            QCOMPARE(file.write(bytes), qint64(bytes.size()));
            text += QStringLiteral("%1;1;10:00;%1\r\n").arg(name);
        }
        w.writeCsv(QStringLiteral("large.csv"), text);
        w.content->OnImportCSV();
        QCOMPARE(w.db->doc.records.size(), 2 + names.size());
        for (int i = 0; i < names.size(); ++i) {
            QVERIFY2(w.db->doc.records.at(2 + i)->getListIdNameImgSize(3, "pictures") == 1,
                     qPrintable(names.at(i) + QLatin1String(": ") + w.messages.join(QLatin1Char('\n'))));
        }
        QVERIFY2(w.messages.isEmpty() || !w.messages.join(QString()).contains(QLatin1String("could not be read")),
                 qPrintable(w.messages.join(QLatin1Char('\n'))));
    }

    // Cancel while the pictures are decoded: the import ends, no decoder of
    // it is left running, and the database is as it was.
    void cancelStopsThePictureDecoders() {
        QLoggingCategory::setFilterRules(QStringLiteral("hx.pictures=false"));
        hxplatform::endPictureDecoder(); // the window thread's own, of other tests
        QCOMPARE(hxtest::runningDecoders(), 0);
        CsvWindow w(true);
        w.imageFolder();
        const QString text = rowsOfPictures(w.dir, hxtest::flatPngOf(8192, 8192, 2, 8, true), 60);
        QVERIFY(!text.isEmpty());
        w.writeCsv(QStringLiteral("slow.csv"), text);
        int decodersAtCancel = 0;
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, w.content.get(), [&] {
            const int running = hxtest::runningDecoders();
            if (running > 0 && clickCancel(w.visibleProgress())) {
                decodersAtCancel = running;
                poll.stop();
            }
        });
        poll.start();
        w.db->localData.modified = false;
        w.content->OnImportCSV();
        QVERIFY(decodersAtCancel > 0);
        QCOMPARE(hxtest::runningDecoders(), 0);
        QCOMPARE(w.db->doc.records.size(), 2);
        QVERIFY(!w.db->localData.modified);
        QVERIFY(w.messages.isEmpty());
    }

    // An import that is cancelled, or whose file is refused after rows were
    // read, puts back the persons and the tags those rows had added; one
    // that ends keeps them.
    void stoppedImportPutsListsBack_data() {
        QTest::addColumn<QString>("end");
        QTest::addRow("Cancel") << "cancel";
        QTest::addRow("a refused file") << "refused";
        QTest::addRow("the whole file") << "whole";
    }
    void stoppedImportPutsListsBack() {
        QFETCH(QString, end);
        const bool cancel = end == "cancel";
        CsvWindow w(false, true);
        const auto persons = [&w] {
            QStringList out;
            for (const C::sPersonInfo& person : qAsConst(w.db->doc.persons)) {
                out << person.firstName + QLatin1Char('|') + person.lastName;
            }
            return out;
        };
        const QStringList personsBefore = persons();
        QCOMPARE(personsBefore, QStringList{"Ada|Lovelace"});
        QString text = QStringLiteral("name;price;authors;tags\r\nName;Price;Authors;Tags\r\n");
        for (int i = 0; i < (cancel ? 40000 : 20); ++i) {
            text += QStringLiteral("Book %1;%1;\"Writer No%1; Ada Lovelace\";\"Gold %1; Rare\"\r\n").arg(i);
        }
        w.writeCsv(QStringLiteral("books.csv"), text);
        bool clicked = false;
        int personsAtCancel = 0;
        QTimer poll;
        if (cancel) {
            // Cancel once rows were read, with the persons they added.
            QObject::connect(&poll, &QTimer::timeout, [&] {
                CProgressDialog* progress = w.visibleProgress();
                if (clicked || !progress || progress->value() <= 0 || w.db->doc.persons.size() <= 1) {
                    return;
                }
                for (QPushButton* b : progress->findChildren<QPushButton*>()) {
                    if (b->isVisible() && b->text() == QStringLiteral("Cancel")) {
                        personsAtCancel = w.db->doc.persons.size();
                        b->click();
                        clicked = true;
                    }
                }
            });
            poll.start(0);
        } else if (end == "refused") {
            // Rows that end in an endless line past the size limit.
            QFile file(w.path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.resize(qint64(5) << 29));
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("CSV import:.*longer than"));
        }
        w.content->OnImportCSV();
        poll.stop();
        QCOMPARE(clicked, cancel);
        if (cancel) {
            QVERIFY(personsAtCancel > 1);
        }
        QCOMPARE(w.messages.size(), cancel ? 0 : 1);
        if (end == "whole") {
            QVERIFY2(w.messages.first().contains("20 items successfully imported"), qPrintable(w.messages.first()));
            QCOMPARE(w.db->doc.records.size(), 22);
            QCOMPARE(persons().size(), 21);
            QVERIFY(persons().contains("Writer|No19"));
            QCOMPARE(w.db->doc.docHeader.last().values.size(), 21);
            QCOMPARE(w.db->doc.docHeader.last().values.first(), QStringLiteral("Rare"));
            return;
        }
        QCOMPARE(w.db->doc.records.size(), 2);
        QCOMPARE(persons(), personsBefore);
        QCOMPARE(w.db->doc.docHeader.last().values, QStringList{"Rare"});
    }

    // The progress box moves with the bytes read while a large file imports.
    void importProgressMoves() {
        CsvWindow w;
        QString text = QStringLiteral("name;price;hour\r\nName;Price;Hour\r\n");
        for (int i = 0; i < 40000; ++i) {
            text += QStringLiteral("Coin number %1;%1.5;10:30\r\n").arg(i);
        }
        w.writeCsv(QStringLiteral("progress.csv"), text);
        QList<int> seen;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (CProgressDialog* progress = w.visibleProgress()) {
                if (progress->labelWidget()->text().startsWith(QStringLiteral("File load"))) {
                    seen << progress->value();
                }
            }
        });
        poll.start(0);
        w.content->OnImportCSV();
        poll.stop();
        QCOMPARE(w.db->doc.records.size(), 40002);
        QVERIFY2(std::any_of(seen.cbegin(), seen.cend(), [](int v) { return v > 0 && v < 100; }),
                 qPrintable(QString::number(seen.size())));
        QVERIFY(std::is_sorted(seen.cbegin(), seen.cend()));
    }

    // A file that cannot be imported whole (here one over 2 GiB whose rows
    // end in an endless line) is refused with the reason, and the rows read
    // before it are not kept.
    void oversizedFileIsRefused() {
        CsvWindow w;
        w.writeCsv(QStringLiteral("huge.csv"), QStringLiteral("name;price\r\nName;Price\r\nA;1\r\nB;2\r\n"));
        {
            QFile file(w.path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.resize(qint64(5) << 29));
        }
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("CSV import:.*longer than"));
        w.content->OnImportCSV();
        QCOMPARE(w.messages.size(), 1);
        QVERIFY2(w.messages.at(0).contains(QStringLiteral("nothing was changed")), qPrintable(w.messages.at(0)));
        QVERIFY2(w.messages.at(0).contains(QStringLiteral("huge.csv")), qPrintable(w.messages.at(0)));
        QCOMPARE(w.db->doc.records.size(), 2);
    }

    // A first line over the row limit is told of with the file and the line
    // named, as a later one is, not as a file that could not be opened.
    void longFirstLineIsNamed() {
        CsvWindow w;
        w.writeCsv(QStringLiteral("endless.csv"), QStringLiteral("name"));
        {
            QFile file(w.path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.resize(qint64(40) << 20)); // 20 Mi characters, none ending the line
        }
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("CSV import:.*line 1 is longer than"));
        w.content->OnImportCSV();
        QCOMPARE(w.messages.size(), 1);
        QVERIFY2(w.messages.at(0).contains(QStringLiteral("nothing was changed")), qPrintable(w.messages.at(0)));
        QVERIFY2(w.messages.at(0).contains(QStringLiteral("endless.csv")), qPrintable(w.messages.at(0)));
        QVERIFY2(w.messages.at(0).contains(QStringLiteral("line 1")), qPrintable(w.messages.at(0)));
        QCOMPARE(w.db->doc.records.size(), 2);
    }

    // One row converted on its own asks once about the pictures outside the
    // CSV's folder and tells of each picture that cannot be stored, as the
    // import of a whole file does.
    void loneRowAsksAndTellsAsTheFile_data() {
        QTest::addColumn<bool>("lone");
        QTest::addRow("the file") << false;
        QTest::addRow("one row") << true;
    }
    void loneRowAsksAndTellsAsTheFile() {
        QFETCH(bool, lone);
        CsvWindow w(true);
        QStringList asked;
        w.content->setAskFunction([&asked](const QString& text, const QString&) {
            asked << text;
            return 1; // no: skip them
        });
        QTemporaryDir outside;
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::green);
        QVERIFY(picture.save(outside.filePath(QStringLiteral("far.png"))));
        QVERIFY(picture.save(outside.filePath(QStringLiteral("farther.png"))));
        {
            QFile broken(w.dir.filePath(QStringLiteral("broken.jpg")));
            QVERIFY(broken.open(QIODevice::WriteOnly));
            broken.write("no picture");
        }
        const QString cell = QStringLiteral("\"broken.jpg\r\n%1\r\n%2\r\n\"")
                                 .arg(outside.filePath(QStringLiteral("far.png")),
                                      outside.filePath(QStringLiteral("farther.png")));
        const QStringList row{"\"Coin\"", "\"1\"", "\"\"", cell};
        if (lone) {
            QString folder = w.dir.path() + QLatin1Char('/');
            CProgressDialog dialog;
            std::unique_ptr<C::slinedata> made(
                w.content->importCSVLine(row, {0, 1, 2, 3}, folder, 0.0, 100.0, &dialog, nullptr));
            QVERIFY(made);
            QCOMPARE(made->getListIdNameImgSize(3, "pictures"), 0);
        } else {
            w.writeCsv(QStringLiteral("pictures.csv"), QStringLiteral("name;price;hour;pictures\r\nName;Price;Hour;Pictures\r\n") +
                                                          row.join(QLatin1Char(';')) + QStringLiteral("\r\n"));
            w.content->OnImportCSV();
            QCOMPARE(w.db->doc.records.size(), 3);
        }
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked.at(0).contains(QStringLiteral("far.png")), qPrintable(asked.at(0)));
        // The damaged picture is named in the one closing box, with the
        // store's reason after it.
        QCOMPARE(w.messages.size(), 1);
        const QString told = QStringLiteral("Pictures that could not be read (1):\n%1 (")
                                 .arg(w.dir.filePath(QStringLiteral("broken.jpg")));
        QVERIFY2(w.messages.at(0).contains(told), qPrintable(w.messages.at(0)));
    }

    // A file laid out as other programs write theirs (one header line of
    // captions, ISO dates, pictures partly missing) arrives whole, into a
    // new custom collection (matched by caption) and into one whose field
    // ids are the header's (in other letter case): every row, the dates
    // read, the pictures found stored, and one box in all that names the
    // columns and the pictures left out.
    void peerLayoutArrivesWhole_data() {
        QTest::addColumn<bool>("custom");
        QTest::addRow("new custom collection") << true;
        QTest::addRow("field ids match") << false;
    }
    void peerLayoutArrivesWhole() {
        QFETCH(bool, custom);
        constexpr int rows = 30;
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("peer/covers"))));
        const QString file = dir.filePath(QStringLiteral("peer/books.csv"));
        // Captions as the collection shows them (custom) or its field ids.
        const QStringList header = custom ? QStringList{"Title", "Author", "Date Acquired", "Price", "Images"}
                                          : QStringList{"Name", "Author", "Published", "PRICE", "Pictures"};
        QByteArray out;
        QByteArray err;
        QCOMPARE(hxtest::runPython(QStringLiteral("peercsv.py"),
                                   QStringList{file, QString::number(rows)} + header + QStringList{"Publisher"}, &out,
                                   &err),
                 0);
        const QJsonArray written = QJsonDocument::fromJson(out).array();
        QCOMPARE(written.size(), rows);
        // Every third cover is missing.
        QImage cover(8, 8, QImage::Format_RGB32);
        cover.fill(Qt::darkBlue);
        for (int i = 0; i < rows; ++i) {
            if (i % 3 != 0) {
                QVERIFY(cover.save(dir.filePath(QStringLiteral("peer/covers/cover%1.png").arg(i + 1))));
            }
        }

        std::unique_ptr<CsvWindow> w;
        std::unique_ptr<CDedorazor> made;
        CDedorazor* content = nullptr;
        if (custom) {
            made = std::make_unique<CDedorazor>(nullptr);
            made->settings->backupCount = 0;
            made->setFolderChooser([&dir](const QString&, const QString&) { return dir.filePath("new"); });
            made->setWizardRunner([](CNewFileDlgWin* win) {
                CNewFileDlg* dlg = win->m_pNewFileDlg;
                dlg->m_pKindCombo->setCurrentIndex(dlg->m_pKindCombo->findData(0));
                dlg->m_pCollectionNameEdit->setText(QStringLiteral("Mine"));
                dlg->OnOk();
            });
            QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("new"))));
            made->OnNewDoc(false);
            QCOMPARE(made->datafile->doc.docType, 0);
            content = made.get();
        } else {
            w = std::make_unique<CsvWindow>(true);
            w->add(C::etAuthors, "author"); // read outside a books collection too
            w->add(C::etDate, "published");
            w->db->construcDataLine(w->db->doc.defaultLine);
            for (C::sdtype& def : w->db->doc.docHeader) {
                def.caption = QStringLiteral("Field ") + def.fieldId.toUpper(); // no caption is a header cell
            }
            content = w->content.get();
            QVERIFY(QDir().mkpath(w->dir.filePath(QStringLiteral("Test"))));
            content->m_pStorage->settings.setDocFolder(w->dir.filePath(QStringLiteral("Test")) + "/");
            content->m_pStorage->settings.setCacheFolder(w->dir.filePath(QStringLiteral("cache")) + "/");
        }
        C* db = content->datafile;
        const int before = db->doc.records.size();
        QStringList messages;
        answerCsvCommands(*content, file, &messages);
        content->OnImportCSV();

        QCOMPARE(messages.size(), 1);
        const QString& box = messages.first();
        QVERIFY2(box.startsWith(QStringLiteral("%1 items imported. Left out:").arg(rows)), qPrintable(box));
        QVERIFY2(box.contains(QStringLiteral("\"Publisher\" (%1 values)").arg(rows)), qPrintable(box));
        QCOMPARE(box.contains(QStringLiteral("\"Author\"")), custom); // the custom template has no author
        if (!custom) {
            const int author = db->indexByFieldID(QStringLiteral("author"));
            QCOMPARE(db->doc.records.at(before + 7)->getStringList(author, QStringLiteral("author")),
                     QStringList{"Writer 2"});
        }
        // Every missing cover is named, one a line.
        QVERIFY2(box.contains(QStringLiteral("Pictures not found (10):\n%1\n").arg(dir.filePath("peer/covers/cover1.png"))),
                 qPrintable(box));
        for (int i = 0; i < rows; i += 3) {
            const QString line = QLatin1Char('\n') + dir.filePath(QStringLiteral("peer/covers/cover%1.png").arg(i + 1));
            QVERIFY2(box.contains(line), qPrintable(line));
        }
        QVERIFY2(!box.contains(QStringLiteral("Values these fields could not take")), qPrintable(box));

        QCOMPARE(db->doc.records.size(), before + rows);
        const int title = db->indexByFieldID(custom ? QStringLiteral("title") : QStringLiteral("name"));
        const int date = db->indexByFieldID(custom ? QStringLiteral("adate") : QStringLiteral("published"));
        const int price = db->indexByFieldID(QStringLiteral("price"));
        const int pictures = db->indexByFieldID(custom ? QStringLiteral("images") : QStringLiteral("pictures"));
        QVERIFY(title >= 0 && date >= 0 && price >= 0 && pictures >= 0);
        for (int i = 0; i < rows; ++i) {
            const QJsonObject row = written.at(i).toObject();
            C::slinedata* r = db->doc.records.at(before + i);
            QCOMPARE(r->getStringValue(title, C::etString, db->doc.docHeader.at(title).fieldId),
                     row.value("title").toString());
            QCOMPARE(r->getIntValue(date, C::etDate, db->doc.docHeader.at(date).fieldId),
                     row.value("year").toInt() * 65536 + row.value("month").toInt() * 256 + row.value("day").toInt());
            QCOMPARE(r->getDoubleValue(price, C::etNumber, QStringLiteral("price")), row.value("price").toDouble());
            QCOMPARE(r->getListIdNameImgSize(pictures, db->doc.docHeader.at(pictures).fieldId), i % 3 != 0 ? 1 : 0);
        }
    }

    // Pictures the export could not put beside the file are listed in one
    // box at the end; the file is written all the same.
    void picturesNotCopiedAreShown() {
        CsvWindow w(true);
        const QString id = QStringLiteral("pictures");
        w.db->doc.records.at(0)->appendListIdNameImg(3, idNameImg{0x7771, QStringLiteral("a")}, id);
        w.db->doc.records.at(1)->appendListIdNameImg(3, idNameImg{0x7772, QStringLiteral("b")}, id);
        w.content->OnExportCSV();
        QVERIFY(QFile::exists(w.path + QStringLiteral(".csv")));
        QCOMPARE(w.messages.size(), 1);
        const QStringList lines = w.messages.at(0).split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0), QStringLiteral("These pictures could not be copied beside the CSV file:"));
        QVERIFY(lines.at(1).endsWith(QStringLiteral("img00007771.jpg")));
        QVERIFY(lines.at(2).endsWith(QStringLiteral("img00007772.jpg")));
    }

    // Rows that share pictures, exported and imported into another
    // collection, share them there too: the same number of picture files,
    // each with the bytes of the one it came from, and exported again the
    // same files.
    void sharedPicturesStayShared() {
        const QString id = QStringLiteral("pictures");
        CsvWindow from(true);
        const QString fromFolder = from.imageFolder();
        for (int i = 0; i < 6; ++i) {
            from.record(QStringLiteral("Stamp %1").arg(i), i, 0);
        }
        QList<int> ids;
        for (int k = 0; k < 3; ++k) {
            QImage picture(120 + 10 * k, 80, QImage::Format_RGB32);
            picture.fill(QColor::fromHsv(100 * k, 180, 200));
            const QString path = from.dir.filePath(QStringLiteral("photo%1.jpg").arg(k));
            QVERIFY(picture.save(path, "JPG", 90));
            ids << from.content->m_pStorage->addImage(path).id;
            QVERIFY(ids.last() > 0);
        }
        // Every record names the first picture, and one of the three after it.
        for (int r = 0; r < from.db->doc.records.size(); ++r) {
            from.db->doc.records.at(r)->appendListIdNameImg(3, idNameImg{ids.at(0), QStringLiteral("front")}, id);
            from.db->doc.records.at(r)->appendListIdNameImg(3, idNameImg{ids.at(r % 3), QStringLiteral("back")}, id);
        }
        const auto pictureBytes = [](const QString& folder) {
            QList<QByteArray> all;
            for (const QString& name : QDir(folder).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name)) {
                QFile file(folder + name);
                all << (file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
            }
            std::sort(all.begin(), all.end());
            return all;
        };
        const QList<QByteArray> original = pictureBytes(fromFolder);
        QCOMPARE(original.size(), 3);
        QStringList messages;
        QVERIFY(QDir().mkpath(from.dir.filePath(QStringLiteral("first"))));
        answerCsvCommands(*from.content, from.dir.filePath(QStringLiteral("first/all.csv")), &messages);
        from.content->OnExportCSV();
        QCOMPARE(messages, QStringList());
        QCOMPARE(pictureBytes(from.dir.filePath(QStringLiteral("first/"))), original);

        CsvWindow to(true);
        const QString toFolder = to.imageFolder();
        answerCsvCommands(*to.content, from.dir.filePath(QStringLiteral("first/all.csv")), &messages);
        to.content->OnImportCSV();
        QCOMPARE(messages, QStringList{"8 items successfully imported"});
        QCOMPARE(pictureBytes(toFolder), original);
        // The imported records name the pictures as the exported ones did:
        // each picture there stands for one picture here.
        const auto& records = to.db->doc.records;
        QCOMPARE(records.size(), 10);
        QHash<int, int> same;
        for (int r = 2; r < records.size(); ++r) {
            const QList<idNameImg> named = records.at(r)->getListIdNameImg(3, id);
            const QList<idNameImg> before = from.db->doc.records.at(r - 2)->getListIdNameImg(3, id);
            QCOMPARE(named.size(), before.size());
            for (int k = 0; k < named.size(); ++k) {
                QCOMPARE(same.value(before.at(k).id, named.at(k).id), named.at(k).id);
                same.insert(before.at(k).id, named.at(k).id);
            }
        }
        QCOMPARE(same.size(), 3);
        const QList<int> sharedIds = same.values();
        QCOMPARE(QSet<int>(sharedIds.begin(), sharedIds.end()).size(), 3);

        QVERIFY(QDir().mkpath(from.dir.filePath(QStringLiteral("second"))));
        answerCsvCommands(*to.content, from.dir.filePath(QStringLiteral("second/all.csv")), &messages);
        to.content->OnExportCSV();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(pictureBytes(from.dir.filePath(QStringLiteral("second/"))), original);
    }

    // A sample exported, imported into a new collection of the same kind
    // made by the wizard, and exported again gives every value back. The
    // fields the sample added to the kind's template have no field there:
    // their columns are named with their counts instead of "successfully".
    void samplesComeBack_data() {
        QTest::addColumn<QString>("sample");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("dropped");
        QTest::addColumn<QString>("message");
        QTest::addRow("coins") << "Coins.hx" << 22 << QStringList{"time", "mint", "estimate"}
                               << "40 items imported. Left out:\nColumns that match no field of this collection: "
                                  "\"time\" (40 values), \"mint\" (40 values), \"estimate\" (40 values)";
        QTest::addRow("books") << "Books.hx" << 100 << QStringList() << "36 items successfully imported";
    }
    void samplesComeBack() {
        QFETCH(QString, sample);
        QFETCH(int, kind);
        QFETCH(QStringList, dropped);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString first = dir.filePath(QStringLiteral("first/all.csv"));
        const QString second = dir.filePath(QStringLiteral("second/all.csv"));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("first"))));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("second"))));
        QStringList messages;
        {
            std::unique_ptr<CDedorazor> from = samplefixture::openSampleWindow(sample, dir.filePath("sample"));
            QVERIFY(from);
            QVERIFY(from->datafile->doc.records.size() > 30);
            answerCsvCommands(*from, first, &messages);
            from->OnExportCSV();
        }
        CDedorazor to(nullptr);
        to.settings->backupCount = 0;
        to.setFolderChooser([&dir](const QString&, const QString&) { return dir.filePath(QStringLiteral("new")); });
        to.setWizardRunner([kind](CNewFileDlgWin* win) {
            CNewFileDlg* dlg = win->m_pNewFileDlg;
            dlg->m_pKindCombo->setCurrentIndex(dlg->m_pKindCombo->findData(kind));
            dlg->m_pCollectionNameEdit->setText(QStringLiteral("Again"));
            dlg->OnOk();
        });
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("new"))));
        to.OnNewDoc(false);
        QCOMPARE(to.datafile->doc.docType, kind);
        QVERIFY(to.datafile->doc.records.isEmpty());
        answerCsvCommands(to, first, &messages);
        to.OnImportCSV();
        QCOMPARE(messages, QStringList{message});
        answerCsvCommands(to, second, &messages);
        to.OnExportCSV();
        QCOMPARE(messages.size(), 1);

        QStringList pictures;
        for (const CDataFile::sdtype& def : qAsConst(to.datafile->doc.docHeader)) {
            if (def.type == CDataFile::etImageList || def.type == CDataFile::etIcon) {
                pictures << def.fieldId;
            }
        }
        QByteArray out;
        const int judged = hxtest::runPython(QStringLiteral("csvroundtrip.py"),
                                             {first, second, QStringLiteral("utf-8"), QStringLiteral(","),
                                              QStringLiteral("--dropped"), dropped.join(QLatin1Char(',')),
                                              QStringLiteral("--pictures"), pictures.join(QLatin1Char(','))},
                                             &out, &out);
        QVERIFY2(judged == 0, out.constData());
    }

    void ribbonReachesTheCommands() {
        CsvWindow w;
        w.confirmOptions = false;
        w.content->pTab->m_pExportAllAction->trigger();
        w.content->pTab->m_pImportCSVAction->trigger();
        QCOMPARE(w.optionModes, (QList<int>{0, 1}));
    }
};

HX_TEST(TestCsvCommands)
#include "tst_csvcommands.moc"
