// The database manager on its own: reading the known databases into tiles,
// broken and missing files, the result of Open and New, Delete, the layout
// of the tiles and the pointer areas of the details band.
#include "database/CDataFile.h"
#include "mainwindow/COpenFileDlg.h"
#include "mainwindow/COpenFileDlgWin.h"
#include "settings/CAppSettings.h"
#include "tests/common/HxTest.h"
#include "tests/database/BoxAnswerer.h"
#include "widgets/CEListWidget.h"
#include "widgets/ScrollArea.h"

#include <QFile>
#include <QMutexLocker>
#include <QListWidgetItem>
#include <QTemporaryDir>

namespace {

QString copyManagerSample(const QString& dir, const QString& name) {
    const QString to = dir + "/" + name;
    QFile::copy(hxtest::resourcesFolder() + "samples/Coins.hx", to);
    return to;
}

struct Manager {
    CAppSettings settings;
    CDataFile db{nullptr, &settings, false};
    COpenFileDlgWin frame{&db, &settings, nullptr};
    COpenFileDlg* content = frame.getContent();
};

} // namespace

class TestOpenFileDlg : public QObject {
    Q_OBJECT
private slots:
    // Other classes of this program save known databases; each case here
    // starts from none.
    void init() { QFile::remove(CAppSettings().settingsFilePath()); }

    // The text limit in pixels of the font; the first prefix that no
    // longer fits is kept with "...".
    void cutToLength_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fitsWithDots");
        QTest::addColumn<QString>("expected");
        QTest::addRow("limit of abc...") << "abcdef" << "abc..." << "abcd...";
        QTest::addRow("holds abcde... only") << "abcdef" << "abcde..." << "abcdef";
        QTest::addRow("empty") << "" << "abc" << "";
    }
    void cutToLength() {
        QFETCH(QString, text);
        QFETCH(QString, fitsWithDots);
        QFETCH(QString, expected);
        const QFont font("Tahoma", 13);
        const int limit = QFontMetrics(font).horizontalAdvance(fitsWithDots);
        QCOMPARE(COpenFileDlg::cutToLength(text, limit, font), expected);
    }

    // Three known paths, the second gone and the third no database: two
    // tiles, the known list loses the missing path, and the broken tile
    // carries the file name and opens nothing.
    void loadKeepsExistingFiles() {
        QTemporaryDir dir;
        Manager m;
        const QString coins = copyManagerSample(dir.path(), "Coins.hx");
        QFile text(dir.filePath("x.hx"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("just some text\n");
        text.close();
        m.settings.databases = QStringList{coins, dir.filePath("gone.hx"), dir.filePath("x.hx")};
        m.content->loadDBPreviews(false, false);
        QCOMPARE(m.content->pList->count(), 2);
        QCOMPARE(m.content->dbFiles.size(), 2);
        QCOMPARE(m.settings.databases, (QStringList{coins, dir.filePath("x.hx")}));
        QListWidgetItem* tile = m.content->pList->item(0);
        QVERIFY(tile->text().startsWith("\nItems: 40\nSize: "));
        QCOMPARE(tile->data(g_nDBNameRole).toString(), QString("Coins"));
        QCOMPARE(m.content->pList->item(1)->data(g_nDBNameRole).toString(), QString("x.hx (Broken)"));
        QVERIFY(!m.content->dbFiles.at(1)->icon.isNull());

        m.content->pList->setCurrentRow(1);
        m.content->OnOpen();
        QCOMPARE(m.content->resultCode, -1);
        emit m.content->pList->itemDoubleClicked(m.content->pList->item(0));
        QCOMPARE(m.content->resultCode, 2);
        QCOMPARE(m.content->openPath, coins);
        QCOMPARE(m.content->lastOpenedRow, 0);
    }

    // The pool task reads once however often it is asked, and its tiles
    // appear on the main thread.
    void poolLoadShowsTiles() {
        QTemporaryDir dir;
        Manager m;
        m.settings.databases = QStringList{copyManagerSample(dir.path(), "A.hx"), copyManagerSample(dir.path(), "B.hx")};
        {
            // Holding the read lock keeps the first task running while it is
            // asked again; without it a fast read could end before the second ask.
            QMutexLocker hold(&mutexloadDBPreviews);
            m.content->preloadDBPreviews();
            const QFuture<void> first = m.content->previewFuture;
            m.content->preloadDBPreviews();
            QVERIFY(m.content->previewFuture == first);
        }
        QTRY_COMPARE_WITH_TIMEOUT(m.content->pList->count(), 2, 20000);
        QVERIFY(m.content->getPreviewsPreloaded());
        QCOMPARE(m.content->selectedIndex, 0);
    }

    void newEndsWithOne() {
        Manager m;
        m.content->OnNew();
        QCOMPARE(m.content->resultCode, 1);
    }

    // Delete asks, then forgets the database; the file stays on disk.
    void deleteKeepsTheFile() {
        QTemporaryDir dir;
        Manager m;
        const QString a = copyManagerSample(dir.path(), "A.hx");
        const QString b = copyManagerSample(dir.path(), "B.hx");
        m.settings.databases = QStringList{a, b};
        m.content->loadDBPreviews(false, false);
        m.content->pList->setCurrentRow(0);
        BoxAnswerer answerer;
        m.content->OnDelete();
        QCOMPARE(answerer.texts.size(), 1);
        QCOMPARE(m.settings.databases, QStringList{b});
        QCOMPARE(m.content->pList->count(), 1);
        QCOMPARE(m.content->pList->item(0)->data(Qt::UserRole).toInt(), 0);
        QVERIFY(QFile::exists(a));
    }

    // The prompt shows the collection's name as typed.
    void deletePromptShowsTheNameAsTyped() {
        const QString name = QStringLiteral("Tom & Jerry <b>1</b>");
        QTemporaryDir dir;
        Manager m;
        m.settings.databases = QStringList{copyManagerSample(dir.path(), "A.hx")};
        m.content->loadDBPreviews(false, false);
        m.content->dbFiles.at(0)->docName = name;
        m.content->pList->setCurrentRow(0);
        BoxAnswerer answerer(false);
        m.content->OnDelete();
        QCOMPARE(answerer.texts.size(), 1);
        QCOMPARE(shownLines(answerer.texts.first()).value(1), name);
        QCOMPARE(m.settings.databases.size(), 1);
    }

    // Width 800: two columns; the margin centres one tile, or splits what
    // the full columns leave; five tiles make a host of 3 rows.
    void layout_data() {
        QTest::addColumn<int>("tiles");
        QTest::addColumn<int>("margin");
        QTest::addColumn<int>("hostHeight");
        QTest::addRow("one tile") << 1 << 254 << 123;
        QTest::addRow("five tiles") << 5 << 118 << 309;
    }
    void layout() {
        QFETCH(int, tiles);
        QFETCH(int, margin);
        QFETCH(int, hostHeight);
        QTemporaryDir dir;
        Manager m;
        m.settings.databases.clear();
        for (int i = 0; i < tiles; ++i) {
            m.settings.databases << copyManagerSample(dir.path(), QString("D%1.hx").arg(i));
        }
        m.content->loadDBPreviews(false, false);
        m.content->showColIcon(true);
        m.content->resize(800, 530);
        m.content->resize(800, 531);
        m.content->resize(800, 530);
        QCOMPARE(m.content->pScrollArea->x(), margin);
        QCOMPARE(m.content->pList->getOneRowElementsCount(), 2);
        QCOMPARE(m.content->pListHost->height(), hostHeight);
    }

    // The picture's halves: the upper one up to and with H - 47.
    void pointerAreas_data() {
        QTest::addColumn<QPoint>("offset"); // x, and y below the height
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("restore");
        QTest::addRow("upper half edge") << QPoint(79, 47) << true << false;
        QTest::addRow("right of the picture") << QPoint(80, 47) << false << false;
        QTest::addRow("lower half") << QPoint(40, 30) << false << true;
        QTest::addRow("left margin") << QPoint(10, 60) << false << false;
    }
    void pointerAreas() {
        QFETCH(QPoint, offset);
        QFETCH(bool, open);
        QFETCH(bool, restore);
        Manager m;
        m.frame.show();
        const int H = m.content->height();
        m.content->mouseMoveAt(QPoint(offset.x(), H - offset.y()));
        QCOMPARE(m.content->openHovered, open);
        QCOMPARE(m.content->restoreHovered, restore);
    }

    // Under the name a tile shows its "Items" and "Size" lines, in the
    // lines its text keeps free below the name; picture and name apart,
    // nothing else is drawn there.
    void tileShowsItemsAndSize() {
        QTemporaryDir dir;
        Manager m;
        m.settings.databases = QStringList{copyManagerSample(dir.path(), "A.hx"), copyManagerSample(dir.path(), "B.hx")};
        m.content->loadDBPreviews(false, false);
        m.content->showColIcon(true);
        m.content->repaintColicon();
        m.frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m.frame));
        QListWidgetItem* item = m.content->pList->item(1);
        QVERIFY(item->data(Qt::DisplayRole).toString().contains("\nItems: 40\nSize: "));
        QVERIFY(!item->isSelected());
        const QRect tile = m.content->pList->visualItemRect(item);
        const QImage picture = m.content->pList->viewport()->grab().toImage();
        // The text lines, left of the picture and below the name's baseline.
        int dark = 0;
        for (int y = tile.y() + 27; y < tile.y() + 60; ++y) {
            for (int x = tile.x() + 5; x < tile.x() + 150; ++x) {
                if (qGray(picture.pixel(x, y)) < 128) {
                    ++dark;
                }
            }
        }
        QVERIFY2(dark > 40, qPrintable(QString::number(dark)));
    }
};

HX_TEST(TestOpenFileDlg)
#include "tst_openfiledlg.moc"
