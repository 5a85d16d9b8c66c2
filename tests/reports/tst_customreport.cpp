// The custom report manager: which report files it lists and its file
// commands, the page loop of a designed print, and designed reports written
// as PDF.
#include "reports/CCustomReport.h"
#include "reports/CStyle.h"
#include "reports/DesignPrint.h"
#include "tests/common/UrlOpenRecorder.h"
#include "tests/database/BoxAnswerer.h"
#include "tests/reports/CsvFixture.h"
#include "tests/reports/ReportFixture.h"
#include "widgets/AweasomeListWidget.h"
#include "widgets/AweasomePushButton.h"

#include <QDataStream>
#include <QDir>
#include <QPainter>
#include <QPrinter>
#include <QApplication>
#include <QTimer>
#include <QStyleOptionGroupBox>
#include <QGroupBox>
#include <QLabel>
#include <QPrintDialog>
#include <QProcess>
#include <QRegularExpression>
#include <QTextDocument>
#include "reports/CDrawMode.h"
#include "reports/ReportOutput.h"

#include <algorithm>
#include <csignal>
#include <sys/resource.h>

using reportfixture::place;

namespace {

// A report file header and a design of one page; `version` and `cut` spoil it.
QByteArray header(const QString& name, int version, const QByteArray& magic, bool nullThumbnail) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // A fixed stream version keeps the encoding of the string and the image the same whichever Qt
    // the tests are built with. The designs saved and loaded further down set the same number.
    out.setVersion(12);
    // writeBytes() puts a 32-bit length in front of the data, so the 20 bytes of magic take 24
    // bytes. The version number follows at offset 24 and the name at offset 28.
    out.writeBytes(magic.constData(), uint(magic.size()));
    QImage thumb(8, 8, QImage::Format_RGB32);
    thumb.fill(Qt::red);
    out << qint32(version) << name << qint32(1) << (nullThumbnail ? QImage() : thumb);
    return bytes;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A failed QVERIFY in a helper marks the test as failed but returns from the helper alone; the
    // calling test goes on. The QFile closes as the function returns, so the bytes are on disk
    // when the caller goes on to build a manager.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The length is given because it counts the terminating zero: 19 visible characters and one zero
// byte make 20. Without it the array would end before the zero and the magic would be one byte
// short.
const QByteArray kMagic("HoardexReportFile->", 20);

// While it lives, files cannot grow past `bytes`: write(2) then fails as on
// a full disk (SIGXFSZ is ignored meanwhile).
class FileSizeLimit {
public:
    // The signal is ignored before the limit drops, because the default action of SIGXFSZ ends the
    // process. Just the soft limit is lowered; the hard limit stays as it was, so the destructor
    // may raise the soft one again without special rights.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_before);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = m_before;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    // Undoes the constructor in reverse: the old limit returns while the signal is still ignored,
    // then the old handler. The limit holds for the whole process, so an object of this class
    // should live just around the call under test; files written meanwhile by other code are
    // limited too.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_handler);
    }
    // A copy would restore the limit and the handler a second time, at a moment of its own, so
    // copying is ruled out.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_before{};
    void (*m_handler)(int) = nullptr;
};

// Writes `pages` pages of numbered lines through the paged PDF writer.
bool writePagedPdf(QPrinter* printer, const QString& path, int pages) {
    // Follows the order PdfPages needs: begin() once for the painter, newPage() between pages,
    // finish() at the end. An early return destroys the object without finish(), which abandons
    // the output. The result is true only if begin(), each page change and finish() all succeeded.
    hxreports::PdfPages pdf(printer, path);
    QPainter* painter = pdf.begin();
    if (!painter) {
        return false;
    }
    for (int page = 0; page < pages; ++page) {
        // begin() already opens the first page, so a list of 40 pages calls newPage() 39 times.
        if (page > 0 && !pdf.newPage()) {
            return false;
        }
        for (int line = 0; line < 40; ++line) {
            painter->drawText(QPointF(100, 200 + line * 250),
                              QStringLiteral("Row %1 of the list, with some words to fill the page.").arg(page * 40 + line));
        }
    }
    return pdf.finish();
}

QString pdfInfo(const QString& path, const QString& key) {
    QProcess process;
    // Runs poppler's pdfinfo and returns what follows the first line that starts with the key and
    // a colon. For "Page size" that is text such as "595.276 x 841.89 pts (A4)", which callers
    // split at spaces, taking parts 0 and 2. If the program cannot run or has no such line the
    // result is empty, so a comparison with a real value fails.
    process.start(QStringLiteral("pdfinfo"), {path});
    process.waitForFinished(30000);
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split('\n')) {
        if (line.startsWith(key + ':')) {
            return line.mid(key.size() + 1).trimmed();
        }
    }
    return QString();
}

// One printed page: its number, its record, and the record (or -1 when left
// out) of each block item in placement order.
struct Printed {
    int page;
    int record;
    QList<int> blocks;
    // QCOMPARE on the lists of printed pages needs this comparison.
    bool operator==(const Printed& o) const { return page == o.page && record == o.record && blocks == o.blocks; }
};

} // namespace

Q_DECLARE_METATYPE(QList<Printed>)

namespace QTest {
// Spells a run compactly for test messages: "2:3[3,4,5]" is page 2 at record 3, whose blocks show
// records 3, 4 and 5. Qt Test releases such strings with delete[], so the result has to be a
// qstrdup() copy.
template <>
char* toString(const QList<Printed>& list) {
    QStringList parts;
    for (const Printed& p : list) {
        QStringList blocks;
        for (int b : p.blocks) {
            blocks << QString::number(b);
        }
        parts << QStringLiteral("%1:%2[%3]").arg(p.page).arg(p.record).arg(blocks.join(','));
    }
    return qstrdup(qPrintable(parts.join(' ')));
}
} // namespace QTest

// Drives CCustomReport without a user. A test fills a CsvFixture, writes report files into its
// image folder and then builds the manager, which lists the folder as it is constructed. Functions
// set on the manager stand in for questions, file names and printer dialogs; printItems names the
// records, and printReport() runs with 0 for the printer or 1 for PDF. The results are then read
// from the disk, from recorded messages and from poppler's tools. The tests share m_settings,
// whose margins and image path they read.
class TestCustomReport : public QObject {
    Q_OBJECT

    // A manager over the fixture's image folder.
    std::unique_ptr<CCustomReport> manager(CsvFixture& f) {
        // The folder is read during construction, so report files must be written before this
        // call. The manager keeps working with the fixture's data file, so callers declare the
        // fixture first and it is destroyed last.
        auto m = std::make_unique<CCustomReport>(f.df.get(), &m_settings, nullptr);
        return m;
    }

    // A one-page report of the title field, as the manager's first entry.
    bool writeTitleReport(CsvFixture& f) {
        CReportPE doc(f.df.get(), &m_settings);
        place(doc.currentPage, CREPageItem::ItDataField, "title", QRectF(20, 20, 300, 40));
        QFile file(f.images->folder + "report1.hxr");
        if (!file.open(QIODevice::WriteOnly)) {
            return false;
        }
        QDataStream out(&file);
        out.setVersion(12);
        // save() gives 0 on success, which is turned into true here; a file that cannot be opened
        // gives false.
        return doc.save(out) == 0;
    }

    CAppSettings m_settings;

private slots:
    void listing_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("listed");
        QTest::addRow("version 262") << header("Stock", 262, kMagic, false) << true;
        // 257 is accepted and 263 is refused, so a report from an older version stays usable while
        // one newer than 262 is left out.
        QTest::addRow("older version") << header("Stock", 257, kMagic, false) << true;
        QTest::addRow("version 263") << header("Stock", 263, kMagic, false) << false;
        // Also 20 bytes with the ending zero, differing from the real magic in one character, so
        // the content is what gets it refused and not the length.
        QTest::addRow("wrong magic") << header("Stock", 262, QByteArray("HoardexReportFile-!", 20), false) << false;
        // The name starts at offset 28, so keeping 30 bytes ends the file two bytes into the
        // name's own length field, before any character of it.
        QTest::addRow("cut in the name") << header("Stock", 262, kMagic, false).left(30) << false;
        // The thumbnail is the last thing in the header, so dropping ten bytes damages the image
        // and leaves version and name readable. A readable name is not enough to be listed.
        QTest::addRow("cut in the thumbnail") << header("Stock", 262, kMagic, false).chopped(10) << false;
        QTest::addRow("empty") << QByteArray() << false;
    }
    void listing() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, listed);
        CsvFixture f;
        writeFile(f.images->folder + "a.hxr", bytes);
        // A valid header under another extension. It must stay out of the list in every row, which
        // is why the expected counts are 1 or 0 and not one higher.
        writeFile(f.images->folder + "b.txt", header("Other", 262, kMagic, false));
        auto m = manager(f);
        QCOMPARE(m->reportFiles.size(), listed ? 1 : 0);
        QCOMPARE(m->list->count(), listed ? 1 : 0);
        QCOMPARE(m->editButton->isEnabled(), listed);
        // With nothing listed there is no entry 0 to look at, so the details are checked for
        // listed files alone.
        if (listed) {
            QCOMPARE(m->reportFiles[0].name, QStringLiteral("Stock"));
            QCOMPARE(m->reportFiles[0].path, f.images->folder + "a.hxr");
            QCOMPARE(m->reportFiles[0].thumbnail.pixelColor(0, 0), QColor(Qt::red));
        }
    }

    void nullThumbnailShowsNoImage() {
        CsvFixture f;
        writeFile(f.images->folder + "a.hxr", header("Plain", 262, kMagic, true));
        auto m = manager(f);
        QCOMPARE(m->reportFiles.size(), 1);
        // The expected picture comes from the same settings folder, and just the sizes are
        // compared. A null thumbnail is no damage: the report is still listed.
        QImage noImage(m_settings.imagesPath + "noimage.png");
        QCOMPARE(m->reportFiles[0].thumbnail.size(), noImage.size());
    }

    void emptyFolderDisablesCommands() {
        CsvFixture f;
        auto m = manager(f);
        QCOMPARE(m->list->count(), 0);
        // These commands work on a selected report, so an empty list turns them off. New and Add
        // need no selection and must stay on, or an empty folder could never be filled.
        for (AweasomePushButton* b : {m->deleteButton, m->copyButton, m->editButton, m->printButton, m->pdfButton}) {
            QVERIFY(!b->isEnabled());
        }
        QVERIFY(m->newButton->isEnabled() && m->addButton->isEnabled());
    }

    // Two copies take the next free names; all three keep the stored name.
    // Deleting the last row selects the first; an added file that is no
    // report is copied but not listed.
    void fileCommands() {
        CsvFixture f;
        writeFile(f.images->folder + "report1.hxr", header("Stock", 262, kMagic, false));
        auto m = manager(f);
        // report1.hxr is taken, so the first copy becomes report2.hxr and the second report3.hxr.
        // The name shown in the list comes from inside the file, which is copied as it is, so the
        // three entries read alike.
        m->OnCopy();
        m->OnCopy();
        QCOMPARE(m->reportFiles.size(), 3);
        for (const QString& n : {"report2.hxr", "report3.hxr"}) {
            QVERIFY(QFile::exists(f.images->folder + n));
        }
        for (const CCustomReport::sDBFile& e : m->reportFiles) {
            QCOMPARE(e.name, QStringLiteral("Stock"));
        }
        QStringList asked;
        // Stands in for the question box and keeps its text. An answer of 0 confirms the deletion;
        // the next test answers 1 and the report stays.
        m->setAskFunction([&asked](const QString&, const QString& text) {
            asked << text;
            return 0;
        });
        // Row 2 is the last of three. After the deletion rows 0 and 1 remain, and the selection is
        // expected at 0, not at the new last row.
        m->list->setCurrentRow(2);
        m->OnDelete();
        QCOMPARE(asked.size(), 1);
        // The name is the third line of the prompt. Only the beginning is compared, so text after
        // the name does not matter here.
        QVERIFY(asked[0].startsWith("Are You sure?\r\nDo You want to delete selected item?\r\nStock"));
        QCOMPARE(m->reportFiles.size(), 2);
        QCOMPARE(m->list->currentRow(), 0);

        writeFile(f.dir.path() + "/notes.hxr", "not a report");
        m->setOpenNameFunction([&](const QString&, const QString&, const QString&) { return f.dir.path() + "/notes.hxr"; });
        m->OnAdd();
        QCOMPARE(m->reportFiles.size(), 2);
        // Three report files, one deleted, one added: 3 - 1 + 1 = 3. The count on disk shows that
        // the deletion removed a file and that the added one was copied in although the list still
        // has two entries.
        QCOMPARE(QDir(f.images->folder).entryList({"*.hxr"}).size(), 3);
    }

    // The delete prompt shows the report's stored name as typed.
    void deletePromptShowsTheNameAsTyped() {
        // The ampersand and the bold tags would vanish or change if the prompt were taken as rich
        // text without escaping.
        const QString name = QStringLiteral("Tom & Jerry <b>1</b>");
        CsvFixture f;
        writeFile(f.images->folder + "report1.hxr", header(name, 262, kMagic, false));
        auto m = manager(f);
        QString asked;
        m->setAskFunction([&asked](const QString&, const QString& text) {
            asked = text;
            return 1;
        });
        m->list->setCurrentRow(0);
        m->OnDelete();
        // value(2) gives an empty string when there are fewer than three lines, so a prompt
        // without the name fails the comparison instead of reading past the list.
        QCOMPARE(shownLines(asked).value(2), name);
        QCOMPARE(m->reportFiles.size(), 1);
    }

    void recordBound_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("bound");
        QTest::addRow("data field") << int(CREPageItem::ItDataField) << true;
        QTest::addRow("image list image") << int(CREPageItem::ItListImage) << true;
        QTest::addRow("barcode") << int(CREPageItem::ItBarcode) << true;
        QTest::addRow("label") << int(CREPageItem::ItLabel) << false;
        QTest::addRow("block") << int(CREPageItem::ItBlock) << false;
    }
    void recordBound() {
        QFETCH(int, type);
        QFETCH(bool, bound);
        CStyle style;
        CREPage page(&style, nullptr);
        // Checked before anything is placed: a page without items is not bound to records, and a
        // null page is accepted and answers the same.
        QVERIFY(!CCustomReport::preparePrintReportBlock(&page));
        QVERIFY(!CCustomReport::preparePrintReportBlock(nullptr));
        // Every type gets the same field name, so the answer has to come from the type. A label of
        // the title field prints the same text for each record and is not bound.
        place(&page, type, "title", QRectF(10, 10, 100, 30));
        QCOMPARE(CCustomReport::preparePrintReportBlock(&page), bound);
    }

    // pages: for each page its "Pages" setting and whether it shows a data
    // field; blocks: the ordinals of the record-bound blocks on the last page.
    void pageLoop_data() {
        QTest::addColumn<QList<int>>("repeats");
        QTest::addColumn<QList<bool>>("bound");
        QTest::addColumn<QList<int>>("ordinals");
        QTest::addColumn<int>("records");
        QTest::addColumn<QList<Printed>>("printed");
        // With a setting of 0 a bound page repeats until the records run out: five records, five
        // pages.
        QTest::addRow("one page, all records") << QList<int>{0} << QList<bool>{true} << QList<int>{} << 5
            << QList<Printed>{{1, 0, {}}, {2, 1, {}}, {3, 2, {}}, {4, 3, {}}, {5, 4, {}}};
        // A positive setting caps the repeats, so records 2 to 4 are not printed.
        QTest::addRow("pages 2") << QList<int>{2} << QList<bool>{true} << QList<int>{} << 5
            << QList<Printed>{{1, 0, {}}, {2, 1, {}}};
        // An unbound page prints once and uses up no record: the page after it starts at record 0
        // again, while the page number runs on to 2.
        QTest::addRow("title page once") << QList<int>{0, 0} << QList<bool>{false, true} << QList<int>{} << 3
            << QList<Printed>{{1, 0, {}}, {2, 0, {}}, {3, 1, {}}, {4, 2, {}}};
        // A setting of -1 leaves the page out altogether. It takes no page number and no record,
        // so the following page is number 1 with record 0.
        QTest::addRow("skipped page") << QList<int>{-1, 0} << QList<bool>{true, true} << QList<int>{} << 2
            << QList<Printed>{{1, 0, {}}, {2, 1, {}}};
        // The blocks take three records at a time, so the pages start at records 0, 3 and 6. The
        // third page has one record left; its first block shows record 6 and the two others are
        // left out.
        QTest::addRow("three blocks, seven records") << QList<int>{0} << QList<bool>{false} << QList<int>{0, 1, 2}
            << 7 << QList<Printed>{{1, 0, {0, 1, 2}}, {2, 3, {3, 4, 5}}, {3, 6, {6, -1, -1}}};
        // The ordinal decides which record a block shows, not the order of placement: with
        // ordinals 2, 0, 1 the block placed first shows record 2.
        QTest::addRow("blocks by ordinal") << QList<int>{0} << QList<bool>{false} << QList<int>{2, 0, 1} << 3
            << QList<Printed>{{1, 0, {2, 0, 1}}};
        // A bound page without records is not printed even once.
        QTest::addRow("no records") << QList<int>{0} << QList<bool>{true} << QList<int>{} << 0 << QList<Printed>{};
    }
    void pageLoop() {
        QFETCH(QList<int>, repeats);
        QFETCH(QList<bool>, bound);
        QFETCH(QList<int>, ordinals);
        QFETCH(int, records);
        QFETCH(QList<Printed>, printed);
        CStyle style;
        // One page serves as the content of all the blocks; its data field is what makes them
        // record-bound. It lives on the stack and is not in the list that is deleted below.
        CREPage block(&style, nullptr);
        place(&block, CREPageItem::ItDataField, "title", QRectF(0, 0, 50, 20));
        QVector<CREPage*> pages;
        for (int i = 0; i < repeats.size(); ++i) {
            auto* page = new CREPage(&style, nullptr);
            page->repeatCount = repeats[i];
            place(page, bound[i] ? CREPageItem::ItDataField : CREPageItem::ItLabel, "title", QRectF(0, 0, 50, 20));
            pages << page;
        }
        // The blocks go on the last page, so a row must name at least one page. The list keeps
        // placement order, which is the order of the expected records.
        QList<CREPageItem*> blocks;
        for (int ordinal : ordinals) {
            CREPageItem* c = place(pages.last(), CREPageItem::ItBlock, QString(), QRectF(0, 100, 50, 20));
            c->block = &block;
            c->blockOrdinal = ordinal;
            // 7 is just a recognizable value. The loop marks a block it leaves out with index -1,
            // and a block it shows again must have its own index back.
            c->index = 7;
            blocks << c;
        }
        QList<int> positions;
        // Position and record are the same number here, so the expected records can be read
        // straight from the rows.
        for (int r = 0; r < records; ++r) {
            positions << r;
        }
        QVector<QVector<CREPage*>*> groups{&pages};
        QList<Printed> seen;
        hxreports::DesignPagePrinter loop(positions);
        bool indexesKept = true;
        // The state is copied inside the callback because the loop reuses the same page and block
        // objects; after the run they would show their last values alone. Returning false lets the
        // loop go on.
        loop.run(groups, [&](CREPage* page, int number, int) -> bool {
            Printed p{number, page->recordIndex, {}};
            for (CREPageItem* c : blocks) {
                p.blocks << (c->index == -1 ? -1 : c->recordIndex);
                indexesKept = indexesKept && (c->index == -1 || c->index == 7);
            }
            seen << p;
            return false;
        });
        // Deleted before the comparisons, since a failing QCOMPARE returns at once and would leak
        // the pages. The recorded list holds copies and needs none of them.
        qDeleteAll(pages);
        QCOMPARE(seen, printed);
        QVERIFY(indexesKept);
    }

    // A designed report as PDF: one page per record, the database's name as
    // title, on the paper the report was laid out on (in points), landscape
    // when wider than high; a cancelled run leaves no file.
    void pdf_data() {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("pages");
        QTest::addColumn<QSize>("paper");
        // Page sizes are in quarter millimetres, so an inch is 25.4 * 4 = 101.6 and A4 is 840 x
        // 1188. PDF sizes are in points: 400 units are 100 mm, and 100 / 25.4 * 72 = 283.5 points,
        // given by the expected 283 once 283.46 is rounded.
        const double inch = 101.6;
        QTest::addRow("A4") << QSizeF(840, 1188) << false << "3" << QSize(595, 842);
        QTest::addRow("A4 landscape") << QSizeF(1188, 840) << false << "3" << QSize(842, 595);
        QTest::addRow("Letter") << QSizeF(8.5 * inch, 11 * inch) << false << "3" << QSize(612, 792);
        QTest::addRow("Letter landscape") << QSizeF(11 * inch, 8.5 * inch) << false << "3" << QSize(792, 612);
        QTest::addRow("Legal") << QSizeF(8.5 * inch, 14 * inch) << false << "3" << QSize(612, 1008);
        QTest::addRow("own size 100 x 150 mm") << QSizeF(400, 600) << false << "3" << QSize(283, 425);
        QTest::addRow("cancelled") << QSizeF(840, 1188) << true << "" << QSize();
    }
    void pdf() {
        QFETCH(QSizeF, size);
        QFETCH(bool, cancel);
        QFETCH(QString, pages);
        QFETCH(QSize, paper);
        CsvFixture f;
        // Angle brackets in the name show whether the title reaches the PDF as typed, neither
        // escaped nor taken for a tag.
        f.df->doc.docName = QStringLiteral("My <Coins>");
        for (int i = 0; i < 3; ++i) {
            f.addRecord()->setStringValue(0, QStringLiteral("Coin %1").arg(i), CDataFile::etString, "title");
        }
        {
            // The block closes the file before the manager reads the folder. Data still held in
            // the QFile's buffer would make the report look cut short and keep it off the list.
            CReportPE doc(f.df.get(), &m_settings);
            doc.currentPage->setPageSize(size);
            place(doc.currentPage, CREPageItem::ItDataField, "title", QRectF(20, 20, 300, 40));
            QFile file(f.images->folder + "report1.hxr");
            QVERIFY(file.open(QIODevice::WriteOnly));
            QDataStream out(&file);
            out.setVersion(12);
            QCOMPARE(doc.save(out), 0);
        }
        auto m = manager(f);
        m->printItems = {0, 1, 2};
        // Given without an extension on purpose: the PDF is expected as out.pdf.
        const QString target = f.dir.path() + "/out";
        m->setSaveNameFunction([&](const QString&, const QString&, const QString&) { return target; });
        // The run is stopped from inside the page settings step, and that step still returns 0 as
        // if accepted. So the stop request by itself has to end the run.
        m->setPageSettingsFunction([&](QPrinter*) {
            if (cancel) {
                m->onStopReport();
            }
            return 0;
        });
        hxtest::UrlOpenRecorder opened;
        m->printReport(1);
        const QString path = target + ".pdf";
        QCOMPARE(QFile::exists(path), !cancel);
        QCOMPARE(opened.urls().size(), cancel ? 0 : 1);
        if (cancel) {
            // Hidden files are listed too, so a temporary copy left by the cancelled run would be
            // found as well as an unfinished PDF.
            QVERIFY(QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
            return;
        }
        QCOMPARE(pdfInfo(path, "Pages"), pages);
        QCOMPARE(pdfInfo(path, "Title"), QStringLiteral("My <Coins>"));
        const QStringList dims = pdfInfo(path, "Page size").split(' ');
        QVERIFY(dims.size() >= 3);
        // Rounded to whole points, as pdfinfo gives fractions: 595.276 x 841.89 becomes 595 x 842.
        // Width comes first, so a landscape report must have a page that is really wider, not a
        // portrait page with turned content.
        QCOMPARE(QSize(qRound(dims[0].toDouble()), qRound(dims[2].toDouble())), paper);
    }

    // Print asks for the printer in the toolkit's own print dialog: a
    // window of its own over the manager, not its child, so that the
    // manager's style sheet does not reach it; each group's title is clear
    // of the rows inside the group.
    void printDialogIsReadable() {
        CsvFixture f;
        f.addRecord();
        QVERIFY(writeTitleReport(f));
        auto m = manager(f);
        m->printItems = {0};
        m->show();
        QStringList seen;
        bool asked = false;
        // printReport(0) blocks in the dialog's modal loop, so the check is queued first and runs
        // within that loop. It waits there until the dialog is the active modal window and
        // visible, because its layout is not settled before.
        QTimer::singleShot(0, m.get(), [&] {
            (void)QTest::qWaitFor([] {
                const QWidget* modal = QApplication::activeModalWidget();
                return qobject_cast<const QPrintDialog*>(modal) && modal->isVisible();
            });
            QWidget* modal = QApplication::activeModalWidget();
            auto* dialog = qobject_cast<QPrintDialog*>(modal);
            // Some other dialog may have come up instead. It is rejected so that printReport() can
            // return, and asked stays false, which fails the test rather than hanging it.
            if (!dialog) {
                if (auto* other = qobject_cast<QDialog*>(modal)) {
                    other->reject();
                }
                return;
            }
            asked = true;
            // The list starts with the window title, and each fault found adds an entry. A good
            // dialog therefore leaves exactly "Print Report" at the end, and a bad one names its
            // faults in the failure message.
            seen << dialog->windowTitle();
            if (dialog->parentWidget()) {
                seen << QStringLiteral("a child of ") + dialog->parentWidget()->metaObject()->className();
            }
            for (QGroupBox* group : dialog->findChildren<QGroupBox*>()) {
                if (!group->isVisible() || group->title().isEmpty()) {
                    continue;
                }
                // The style is asked for the title's rectangle with the same kind of option it
                // paints from, so the test uses the place where the text is really drawn and not a
                // guess from the font.
                QStyleOptionGroupBox option;
                option.initFrom(group);
                option.text = group->title();
                option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
                const QRect title =
                    group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
                for (QWidget* inside : group->findChildren<QWidget*>()) {
                    // Only direct children count, because a widget's geometry() is relative to its
                    // parent: a deeper child's rectangle could not be compared with the title's,
                    // which is relative to the group.
                    if (inside->isVisible() && inside->parentWidget() == group &&
                        inside->geometry().intersects(title)) {
                        const auto* label = qobject_cast<QLabel*>(inside);
                        seen << QStringLiteral("%1 over %2").arg(group->title(), label ? label->text()
                                                                                     : inside->metaObject()->className());
                    }
                }
            }
            // Ends the modal loop without printing; printReport() then returns to the test.
            dialog->reject();
        });
        m->printReport(0);
        QVERIFY(asked);
        QCOMPARE(seen.join(QStringLiteral(" | ")), QStringLiteral("Print Report"));
    }

    // A PDF written where the desktop has no program to show it: the user
    // is told it was saved, and where.
    void pdfNotShownTellsWhere() {
        CsvFixture f;
        f.addRecord();
        QVERIFY(writeTitleReport(f));
        auto m = manager(f);
        m->printItems = {0};
        const QString target = f.dir.path() + "/out.pdf";
        m->setSaveNameFunction([&](const QString&, const QString&, const QString&) { return target; });
        m->setPageSettingsFunction([](QPrinter*) { return 0; });
        QStringList told;
        m->setInfoFunction([&told](const QString&, const QString& text) { told << text; });
        // The opener returns false, as for a desktop without a PDF program. It is a global
        // setting, so the previous one is put back straight after the run and before the checks,
        // which may leave the function early.
        const hxplatform::UrlOpener previous = hxplatform::setUrlOpener([](const QUrl&) { return false; });
        m->printReport(1);
        hxplatform::setUrlOpener(previous);
        QVERIFY(QFile::exists(target));
        // The whole message is compared, path included, and as a list with one entry it must also
        // be the sole message.
        QCOMPARE(told, QStringList{"The report was saved as " + target +
                                   ", but no program could be started to show it."});
    }

    // A report whose body is damaged opens nothing: Edit runs no designer,
    // Print asks for no printer and writes no PDF; each tells why, and the
    // file stays as it was.
    void damagedReportOpensNothing_data() {
        QTest::addColumn<int>("command"); // 0 Edit, 1 Print, 2 PDF
        QTest::addRow("edit") << 0;
        QTest::addRow("print") << 1;
        QTest::addRow("pdf") << 2;
    }
    void damagedReportOpensNothing() {
        QFETCH(int, command);
        CsvFixture f;
        f.addRecord();
        // The header lists it; the grid settings after it are cut short.
        const QByteArray bytes = header("Stock", 262, kMagic, false) + QByteArray("\0\0\0\1\0\0", 6);
        const QString path = f.images->folder + "report1.hxr";
        writeFile(path, bytes);
        auto m = manager(f);
        // The damage lies behind the part read for the list, so the report is still offered. The
        // refusal has to come when a command opens it.
        QCOMPARE(m->reportFiles.size(), 1);
        m->printItems = {0};
        QStringList told;
        m->setInfoFunction([&told](const QString&, const QString& text) { told << text; });
        int dialogs = 0;
        // Counts a dialog instead of running it, so a designer opened by mistake shows up as 1 and
        // does not block the test.
        m->setDialogRunner([&dialogs](QDialog*) { ++dialogs; });
        int printers = 0;
        // Shared by the print dialog and the page settings, so asking for a printer is noticed on
        // either path.
        const auto countPrinter = [&printers](QPrinter*) {
            ++printers;
            return 0;
        };
        m->setPrintDialogFunction(countPrinter);
        m->setPageSettingsFunction(countPrinter);
        const QString target = f.dir.path() + "/damaged.pdf";
        m->setSaveNameFunction([&](const QString&, const QString&, const QString&) { return target; });
        hxtest::UrlOpenRecorder opened;
        // Set before the command runs. Besides hiding the warning it demands one: Qt Test fails
        // the function if no message matching "cannot read" arrives.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot read"));
        if (command == 0) {
            m->OnEdit();
        } else {
            m->printReport(command == 1 ? 0 : 1);
        }
        QCOMPARE(dialogs, 0);
        QCOMPARE(printers, 0);
        QVERIFY(opened.urls().isEmpty());
        QVERIFY(!QFile::exists(target));
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.at(0).contains(QStringLiteral("report1.hxr")), qPrintable(told.at(0)));
        QVERIFY2(told.at(0).contains(QStringLiteral("ends inside its header")), qPrintable(told.at(0)));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Compared byte for byte, since Edit in particular could otherwise have saved a partly
        // loaded design over the damaged report.
        QCOMPARE(file.readAll(), bytes);
    }

    // A PDF cut short by a full disk (the file-size limit makes write(2)
    // fail as a full disk does) is reported; the file chosen keeps what it
    // held and no temporary copy is left.
    void pdfCutShortKeepsTheOld() {
        CsvFixture f;
        for (int i = 0; i < 4; ++i) {
            f.addRecord()->setStringValue(0, QStringLiteral("Coin %1").arg(i), CDataFile::etString, "title");
        }
        {
            CReportPE doc(f.df.get(), &m_settings);
            doc.currentPage->setPageSize(QSizeF(840, 1188));
            place(doc.currentPage, CREPageItem::ItDataField, "title", QRectF(20, 20, 300, 40));
            QFile file(f.images->folder + "report1.hxr");
            QVERIFY(file.open(QIODevice::WriteOnly));
            QDataStream out(&file);
            out.setVersion(12);
            QCOMPARE(doc.save(out), 0);
        }
        auto m = manager(f);
        m->printItems = {0, 1, 2, 3};
        // The target has a folder of its own, so the listing at the end can demand cut.pdf and
        // nothing else.
        QDir().mkpath(f.dir.path() + "/out");
        const QString target = f.dir.path() + "/out/cut.pdf";
        writeFile(target, "the old file");
        m->setSaveNameFunction([&](const QString&, const QString&, const QString&) { return target; });
        m->setPageSettingsFunction([](QPrinter*) { return 0; });
        QStringList told;
        m->setInfoFunction([&told](const QString&, const QString& text) { told << text; });
        hxtest::UrlOpenRecorder opened;
        {
            // The limit covers the run alone. The design and the old file are written before it,
            // and the checks come after it, when files may grow again. 4096 bytes are too few for
            // the PDF, so writing it must fail.
            const FileSizeLimit limit(4 * 1024);
            m->printReport(1);
        }
        // One message, no opened document: the failure must not also be announced as a success.
        QCOMPARE(told, QStringList{QStringLiteral("Can't create file!")});
        QVERIFY(opened.urls().isEmpty());
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("the old file"));
        // Hidden files are included, so a temporary copy beside the target would make the list
        // longer.
        QCOMPARE(QDir(f.dir.path() + "/out").entryList(QDir::Files | QDir::Hidden), QStringList{"cut.pdf"});
    }

    // A PDF written a page at a time: one cut short is refused with the old
    // file kept; a whole one is written; one abandoned leaves nothing.
    void pagedPdfCutShortKeepsTheOld() {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("list.pdf"));
        writeFile(target, "the old file");
        QPrinter printer(QPrinter::HighResolution);
        // Starts as true, so the check below passes only because the writer itself reported the
        // failure.
        bool ok = true;
        {
            // 8 KB is less than the 40 pages need; the size check at the end of the test proves
            // it, as the whole file must be larger than this limit.
            const FileSizeLimit limit(8 * 1024);
            ok = writePagedPdf(&printer, target, 40);
        }
        QVERIFY(!ok);
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("the old file"));
        file.close();
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"list.pdf"});
        {
            // Printer and writer are destroyed at the end of this block without finish(). The
            // writer is declared second and so goes first, while the printer it points to still
            // exists. The old file must be the sole one left.
            QPrinter unfinished(QPrinter::HighResolution);
            hxreports::PdfPages pdf(&unfinished, target);
            QPainter* painter = pdf.begin();
            QVERIFY(painter);
            painter->drawText(QPointF(100, 100), QStringLiteral("Row 1"));
            QVERIFY(pdf.newPage());
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"list.pdf"});
        // A new printer, so the whole run does not depend on the state left in the one whose run
        // failed.
        QPrinter fresh(QPrinter::HighResolution);
        QVERIFY(writePagedPdf(&fresh, target, 40));
        QVERIFY(hxreports::pdfComplete(target));
        QVERIFY(QFileInfo(target).size() > 8 * 1024);
    }

    // Only a PDF ended as the engine ends one counts as whole.
    void pdfCompleteness_data() {
        // The number selects a case in the switch of the test; 0 matches none and leaves the bytes
        // as written.
        QTest::addColumn<int>("damage");
        QTest::addColumn<bool>("complete");
        QTest::addRow("whole") << 0 << true;
        QTest::addRow("last byte gone") << 1 << false;
        QTest::addRow("end marker gone") << 2 << false;
        QTest::addRow("half") << 3 << false;
        QTest::addRow("table moved") << 4 << false;
        QTest::addRow("empty") << 5 << false;
    }
    void pdfCompleteness() {
        QFETCH(int, damage);
        QFETCH(bool, complete);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.pdf"));
        QPrinter printer;
        QVERIFY(writePagedPdf(&printer, path, 1));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        file.close();
        // The cuts below search for this marker or count back from it, so they mean something only
        // if the written file really ends with it.
        QVERIFY(bytes.trimmed().endsWith("%%EOF"));
        switch (damage) {
        case 1:
            // A final line break alone would not matter to the marker, so it is taken off together
            // with the last letter: "%%EOF" and a line break become "%%EO".
            bytes.chop(1 + (bytes.endsWith('\n') ? 1 : 0)); // into the marker itself
            break;
        case 2:
            // Removes the marker and what follows it but keeps the startxref entry, so a check for
            // that entry alone would not notice.
            bytes.truncate(bytes.lastIndexOf("%%EOF"));
            break;
        case 3:
            bytes.truncate(bytes.size() / 2);
            break;
        case 4:
            // The word startxref contains xref itself, so the search runs backwards from just
            // before it and finds the table's own keyword. The added space moves the table one
            // byte on while the offset stored after startxref stays. The ending looks right, yet
            // the offset no longer points at the table.
            bytes.insert(bytes.lastIndexOf("xref", bytes.lastIndexOf("startxref") - 1), ' ');
            break;
        case 5:
            bytes.clear();
            break;
        default:
            break;
        }
        writeFile(path, bytes);
        QCOMPARE(hxreports::pdfComplete(path), complete);
    }

    // Each page of the PDF, as poppler draws it, shows the page the design
    // draws for its own record: less than half as far from that picture as
    // from the picture of any other record.
    void pdfPagesShowTheirRecords() {
        CsvFixture f;
        // One letter, one long word and four lines cover clearly different areas, so the pictures
        // of the three records are far apart and a page with the wrong record cannot pass for the
        // right one.
        const QStringList titles = {"W", "WWWWWWWWWWWW", "WWWWWW\nWWWWWW\nWWWWWW\nWWWWWW"};
        for (const QString& title : titles) {
            f.addRecord()->setStringValue(0, title, CDataFile::etString, "title");
        }
        const QString design = f.images->folder + "report1.hxr";
        {
            CReportPE doc(f.df.get(), &m_settings);
            doc.currentPage->setPageSize(QSizeF(840, 1188));
            // The box is the one textBox() cuts out, 40, 40, 760 x 700 on a page of 840 x 1188.
            // Change both together.
            CREPageItem* title = place(doc.currentPage, CREPageItem::ItDataField, "title", QRectF(40, 40, 760, 700));
            title->font.setPointSize(40);
            QFile file(design);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QDataStream out(&file);
            out.setVersion(12);
            QCOMPARE(doc.save(out), 0);
        }
        auto m = manager(f);
        m->printItems = {0, 1, 2};
        const QString target = f.dir.path() + "/pages";
        m->setSaveNameFunction([&](const QString&, const QString&, const QString&) { return target; });
        m->setPageSettingsFunction([](QPrinter*) { return 0; });
        hxtest::UrlOpenRecorder opened;
        m->printReport(1);
        const QString pdf = target + ".pdf";
        QCOMPARE(pdfInfo(pdf, "Pages"), QStringLiteral("3"));

        // The printable area the pages were drawn into, in inches.
        const QStringList paper = pdfInfo(pdf, "Page size").split(' ');
        QVERIFY(paper.size() >= 3);
        // pdfinfo gives points, 72 to an inch, and the margins are taken off in inches. What
        // remains is the area that is cut from poppler's page and that the reference pictures are
        // sized by.
        const QSizeF area(paper[0].toDouble() / 72 - m_settings.marginLeft - m_settings.marginRight,
                          paper[2].toDouble() / 72 - m_settings.marginTop - m_settings.marginBottom);
        const int dpi = 100;
        const QRect crop(qRound(m_settings.marginLeft * dpi), qRound(m_settings.marginTop * dpi),
                         qRound(area.width() * dpi), qRound(area.height() * dpi));

        CReportPE doc(f.df.get(), &m_settings);
        QFile file(design);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QDataStream in(&file);
        in.setVersion(12);
        doc.load(in);
        CDrawMode mode;
        mode.outputMode = true;
        mode.showBoundaries = true;
        mode.dataFile = f.df.get();
        QList<QImage> drawn;
        for (int k = 0; k < titles.size(); ++k) {
            // Drawn at 300 dpi while poppler draws at 100. That does no harm, as both are cut to
            // the same part of the page and reduced to the same small size before they are
            // compared.
            QImage image(qRound(area.width() * 300), qRound(area.height() * 300), QImage::Format_ARGB32);
            image.fill(Qt::white);
            // The same page object serves all three records, so record and page number are set
            // anew before prefillData() and draw(). Records count from 0, pages from 1.
            doc.currentPage->recordIndex = k;
            doc.currentPage->pageNumber = k + 1;
            doc.currentPage->prefillData();
            QPainter painter(&image);
            doc.currentPage->draw(&painter, QRectF(0, 0, image.width(), image.height()), &mode, doc.style.get(),
                                  true, false);
            // Painting is ended before the image is read.
            painter.end();
            drawn << small(textBox(image));
        }
        for (int k = 0; k < titles.size(); ++k) {
            const QString prefix = f.dir.path() + QStringLiteral("/page%1").arg(k + 1);
            // pdftoppm counts pages from 1, hence k + 1. With -singlefile it adds no page number
            // to the name, so the result is prefix.png.
            QProcess::execute(QStringLiteral("pdftoppm"), {"-r", QString::number(dpi), "-f", QString::number(k + 1),
                                                          "-l", QString::number(k + 1), "-singlefile", "-png", pdf,
                                                          prefix});
            const QImage page(prefix + ".png");
            QVERIFY2(!page.isNull(), qPrintable(prefix));
            const QImage printed = small(textBox(page.copy(crop)));
            QList<double> differences;
            for (const QImage& candidate : drawn) {
                differences << difference(printed, candidate);
            }
            for (int j = 0; j < drawn.size(); ++j) {
                // The page is measured against every record, and its own must win clearly: with a
                // difference of 3 from its own picture, the others must be above 6. The case j ==
                // k is passed over, since no positive number is more than twice itself.
                QVERIFY2(j == k || differences[k] * 2 < differences[j],
                         qPrintable(QStringLiteral("page %1: %2 vs %3").arg(k + 1).arg(differences[k]).arg(differences[j])));
            }
        }
    }

    // A designed report's PDF holds its titles and values as text, its
    // lines as lines, its barcodes as bars that both decoders read, and its
    // pictures as pictures, never a picture of the whole page; drawn by
    // poppler it looks as the page drawn into a picture (how it was printed
    // before) within a small tolerance.
    void pdfHoldsTextLinesAndBarcodes() {
        CsvFixture f;
        f.df->doc.docName = QStringLiteral("Stamps");
        CDataFile::slinedata* record = f.addRecord();
        record->setStringValue(CsvFixture::Title, QStringLiteral("Treskilling Yellow"), CDataFile::etString, "title");
        record->setDoubleValue(CsvFixture::Price, 1234567.5, "price");
        const QString design = f.images->folder + "report1.hxr";
        // The size 200 x 100 is how this picture is recognized later in the list of images in the
        // PDF.
        QImage picture(200, 100, QImage::Format_RGB32);
        picture.fill(QColor(200, 40, 40));
        {
            CReportPE doc(f.df.get(), &m_settings);
            doc.currentPage->setPageSize(QSizeF(840, 1188));
            CREPageItem* caption = place(doc.currentPage, CREPageItem::ItLabel, "title", QRectF(40, 40, 300, 40));
            caption->font.setPointSize(14);
            place(doc.currentPage, CREPageItem::ItDataField, "title", QRectF(40, 90, 700, 60))->font.setPointSize(20);
            place(doc.currentPage, CREPageItem::ItDataField, "price", QRectF(40, 160, 300, 40))->font.setPointSize(14);
            CREPageItem* heading = place(doc.currentPage, CREPageItem::ItText, QString(), QRectF(40, 220, 500, 40),
                                         QStringLiteral("Catalogue of the year"));
            heading->font.setPointSize(16);
            CREPageItem* line = place(doc.currentPage, CREPageItem::ItShape, QString(), QRectF(40, 270, 760, 6));
            QPainterPath bar;
            bar.addRect(0, 0, 760, 6);
            line->setShape(bar);
            line->penWidth = 0;
            // Twelve digits are given and the barcode has to supply the thirteenth: the digits
            // weighted 1 and 3 in turn add up to 17 + 3 * 22 = 83, and 7 more make 90, so the
            // decoders must read 5901234123457.
            CREPageItem* ean = place(doc.currentPage, CREPageItem::ItBarcode, QString(), QRectF(40, 300, 360, 220),
                                     QStringLiteral("590123412345"));
            ean->barcodeKind = 5;
            // Bound to the title field and given no text of its own, so reading it back also shows
            // that the record's value reached the barcode.
            CREPageItem* qr = place(doc.currentPage, CREPageItem::ItBarcode, "title", QRectF(480, 300, 260, 260));
            qr->barcodeKind = 0;
            place(doc.currentPage, CREPageItem::ItImage, QString(), QRectF(40, 620, 400, 200))->image = picture;
            QFile file(design);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QDataStream out(&file);
            out.setVersion(12);
            QCOMPARE(doc.save(out), 0);
        }
        auto m = manager(f);
        m->printItems = {0};
        const QString target = f.dir.path() + "/design";
        m->setSaveNameFunction([&](const QString&, const QString&, const QString&) { return target; });
        m->setPageSettingsFunction([](QPrinter*) { return 0; });
        hxtest::UrlOpenRecorder opened;
        m->printReport(1);
        const QString pdf = target + ".pdf";
        QCOMPARE(pdfInfo(pdf, "Pages"), QStringLiteral("1"));

        QProcess text;
        text.start(QStringLiteral("pdftotext"), {"-layout", pdf, "-"});
        QVERIFY(text.waitForFinished(30000));
        // Line breaks and runs of spaces become single spaces, so the layout pdftotext chooses
        // does not affect the search for words.
        const QString words = QString::fromUtf8(text.readAllStandardOutput()).simplified();
        // "Title" comes from the label, which prints the field's name, and the next two are the
        // record's values. Text drawn as a picture or as outlines would not be found.
        for (const char* expected : {"Title", "Treskilling Yellow", "1234567.5", "Catalogue of the year"}) {
            QVERIFY2(words.contains(QLatin1String(expected)), qPrintable(expected + QStringLiteral(" in: ") + words));
        }

        // The one picture of the design is the only image in the file.
        QProcess images;
        images.start(QStringLiteral("pdfimages"), {"-list", pdf});
        QVERIFY(images.waitForFinished(30000));
        QStringList sizes;
        const QStringList rows = QString::fromUtf8(images.readAllStandardOutput()).split('\n');
        // The table of pdfimages starts with two heading lines. After simplified() the cells are
        // page, number, type, width and height, so type is cell 2 and the size is in cells 3 and
        // 4. Rows of other types, such as masks, are not counted.
        for (int i = 2; i < rows.size(); ++i) {
            const QStringList cells = rows[i].simplified().split(' ');
            if (cells.size() > 4 && cells[2] == QLatin1String("image")) {
                sizes << cells[3] + 'x' + cells[4];
            }
        }
        // A page printed as one picture would add an image of its own or take the place of this
        // one, and either changes the list.
        QCOMPARE(sizes, QStringList{"200x100"});

        // Poppler's drawing of the printable area at 300 dpi.
        const QStringList paper = pdfInfo(pdf, "Page size").split(' ');
        QVERIFY(paper.size() >= 3);
        const QSizeF area(paper[0].toDouble() / 72 - m_settings.marginLeft - m_settings.marginRight,
                          paper[2].toDouble() / 72 - m_settings.marginTop - m_settings.marginBottom);
        const int dpi = 300;
        const QRect crop(qRound(m_settings.marginLeft * dpi), qRound(m_settings.marginTop * dpi),
                         qRound(area.width() * dpi), qRound(area.height() * dpi));
        const QString prefix = f.dir.path() + QStringLiteral("/drawn");
        QProcess::execute(QStringLiteral("pdftoppm"), {"-r", QString::number(dpi), "-singlefile", "-png", pdf, prefix});
        const QImage drawn = QImage(prefix + ".png").copy(crop);
        QVERIFY(!drawn.isNull());

        // The page drawn into a picture of the printable area at 300 dpi.
        CReportPE doc(f.df.get(), &m_settings);
        QFile file(design);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QDataStream in(&file);
        in.setVersion(12);
        QCOMPARE(doc.load(in), 0);
        CDrawMode mode;
        mode.outputMode = true;
        mode.showBoundaries = true;
        mode.dataFile = f.df.get();
        // Takes its size from the cut of poppler's page, so the two pictures can be compared pixel
        // by pixel.
        QImage before(drawn.size(), QImage::Format_ARGB32);
        before.fill(Qt::white);
        doc.currentPage->recordIndex = 0;
        doc.currentPage->pageNumber = 1;
        doc.currentPage->prefillData();
        {
            QPainter painter(&before);
            doc.currentPage->draw(&painter, QRectF(0, 0, before.width(), before.height()), &mode, doc.style.get(),
                                  true, false);
        }
        if (!qEnvironmentVariableIsEmpty("HX_SHOT_DIR")) {
            drawn.save(qEnvironmentVariable("HX_SHOT_DIR") + QStringLiteral("/design-pdf.png"));
            before.save(qEnvironmentVariable("HX_SHOT_DIR") + QStringLiteral("/design-picture.png"));
        }
        // Compared at 50 dpi, where the two differ only in anti-aliasing.
        const QSize coarse(drawn.width() / 6, drawn.height() / 6);
        const auto grey = [&](const QImage& image) {
            return image.scaled(coarse, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_Grayscale8);
        };
        const QImage a = grey(drawn);
        const QImage b = grey(before);
        double sum = 0;
        int far = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                const int d = qAbs(int(a.constScanLine(y)[x]) - int(b.constScanLine(y)[x]));
                sum += d;
                far += d > 96 ? 1 : 0;
            }
        }
        const double mean = sum / (a.width() * a.height());
        const double farShare = double(far) / (a.width() * a.height());
        // Two limits, because a mean hides a small fault. If 1000 of 100000 pixels were off by 200
        // grey levels, the mean would be 2.0 and pass, but the share of far pixels would be 0.01
        // and fail.
        QVERIFY2(mean < 3.0 && farShare < 0.002, qPrintable(QStringLiteral("%1 %2").arg(mean).arg(farShare)));

        // Each barcode, cut out of poppler's drawing at 150 dpi, reads back.
        // (At 300 dpi ZXingReader 1.4 stops on an assertion of its own with
        // this EAN-13, drawn either way.)
        QProcess::execute(QStringLiteral("pdftoppm"), {"-r", "150", "-singlefile", "-png", pdf, prefix});
        // The crop was worked out at 300 dpi, so at 150 its corner and size are halved. The PNG on
        // disk is overwritten, but the earlier picture is already in memory.
        const QImage half = QImage(prefix + ".png").copy(QRect(crop.topLeft() / 2, crop.size() / 2));
        QVERIFY(!half.isNull());
        // Pixels for one design unit. The smaller ratio is used because the page is fitted whole
        // into the printable area.
        const double unit = qMin(half.width() / 840.0, half.height() / 1188.0);
        const auto cut = [&](const QRectF& box, const QString& name) {
            const QRect r(qRound(box.x() * unit), qRound(box.y() * unit), qRound(box.width() * unit),
                          qRound(box.height() * unit));
            // The cut keeps 20 pixels around the box, so rounding does not trim the outer bars and
            // some blank paper stays around the code.
            const QString path = f.dir.path() + '/' + name + ".png";
            half.copy(r.adjusted(-20, -20, 20, 20)).save(path);
            return path;
        };
        const auto read = [](const QString& program, const QStringList& arguments) {
            QProcess process;
            process.start(program, arguments);
            process.waitForFinished(30000);
            return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
        };
        // Takes the value from the line that starts with "Text:" and removes a pair of quotes
        // around it, so a quoted and a bare value compare alike. If there is no such line the
        // result says so, and the failed comparison shows it.
        const auto zxing = [&](const QString& path) {
            for (const QString& line : read("ZXingReader", {path}).split('\n')) {
                if (line.startsWith("Text:")) {
                    const QString value = line.mid(5).trimmed();
                    return value.size() >= 2 && value.startsWith('"') && value.endsWith('"')
                               ? value.mid(1, value.size() - 2)
                               : value;
                }
            }
            return QStringLiteral("(nothing read)");
        };
        const QString eanPath = cut(QRectF(40, 300, 360, 220), "ean");
        const QString qrPath = cut(QRectF(480, 300, 260, 260), "qr");
        // With --raw zbarimg prints the bare value without the kind of code in front, so its
        // output can be compared directly.
        QCOMPARE(read("zbarimg", {"--raw", "-q", eanPath}), QStringLiteral("5901234123457"));
        QCOMPARE(read("zbarimg", {"--raw", "-q", qrPath}), QStringLiteral("Treskilling Yellow"));
        QCOMPARE(zxing(eanPath), QStringLiteral("5901234123457"));
        QCOMPARE(zxing(qrPath), QStringLiteral("Treskilling Yellow"));
    }

    // A printed value that does not fit its box is shown elided with an
    // ellipsis, never cut to a shorter number or word: the PDF's words (read
    // by poppler with their boxes) are the whole value or a beginning of it
    // ending in an ellipsis, and each lies inside the box.
    void reportBoxShowsWholeOrElided_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QRectF>("box");
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("elided");
        const int title = CsvFixture::Title;
        const int price = CsvFixture::Price;
        // The value is text in every row and turned into a number for the price. 1e15 is short to
        // write here, but the row expects its printed form to be too long for 150 units.
        QTest::addRow("1e15 in a narrow box") << price << "1e15" << QRectF(40, 40, 150, 40) << 14 << true;
        QTest::addRow("1e15 in a wide box") << price << "1e15" << QRectF(40, 40, 600, 40) << 14 << false;
        QTest::addRow("a short sum") << price << "1761" << QRectF(40, 40, 150, 40) << 14 << false;
        QTest::addRow("a title in a one-line box") << title << "Treskilling Yellow" << QRectF(40, 40, 110, 40) << 14
                                                   << true;
        // Same width as the row before, but 90 units high instead of 40: there is room for a
        // second line, so the title must wrap and not be elided.
        QTest::addRow("a title on two lines") << title << "Treskilling Yellow" << QRectF(40, 40, 110, 90) << 14
                                              << false;
        QTest::addRow("a title that fits") << title << "Treskilling Yellow" << QRectF(40, 40, 600, 40) << 14 << false;
        // Boxes of the size the designer gave a dropped field before it
        // sized them to a line: a little lower than a line of 16 points.
        const QRectF dropped(40, 40, 150, 25);
        QTest::addRow("75 as dropped") << price << "75" << dropped << 16 << false;
        QTest::addRow("2.5 as dropped") << price << "2.5" << dropped << 16 << false;
        QTest::addRow("a short title as dropped") << title << "Z Grill" << dropped << 16 << false;
        QTest::addRow("a long title as dropped") << title << "Treskilling Yellow" << dropped << 16 << true;
        QTest::addRow("a long sum as dropped") << price << "1e15" << dropped << 16 << true;
    }
    void reportBoxShowsWholeOrElided() {
        QFETCH(int, field);
        QFETCH(QString, value);
        QFETCH(QRectF, box);
        QFETCH(int, points);
        QFETCH(bool, elided);
        CsvFixture f;
        CDataFile::slinedata* record = f.addRecord();
        if (field == CsvFixture::Price) {
            record->setDoubleValue(field, value.toDouble(), "price");
        } else {
            record->setStringValue(field, value, CDataFile::etString, "title");
        }
        // The expected text comes from the data file itself, so the rows need not know how a
        // number such as 1e15 is formatted.
        const QString whole = f.df->fieldToText(record, field, true, false);
        {
            CReportPE doc(f.df.get(), &m_settings);
            doc.currentPage->setPageSize(QSizeF(840, 1188));
            place(doc.currentPage, CREPageItem::ItDataField, f.id(field), box)->font.setPointSize(points);
            QFile file(f.images->folder + "report1.hxr");
            QVERIFY(file.open(QIODevice::WriteOnly));
            QDataStream out(&file);
            out.setVersion(12);
            QCOMPARE(doc.save(out), 0);
        }
        auto m = manager(f);
        m->printItems = {0};
        const QString target = f.dir.path() + "/box";
        m->setSaveNameFunction([&](const QString&, const QString&, const QString&) { return target; });
        m->setPageSettingsFunction([](QPrinter*) { return 0; });
        hxtest::UrlOpenRecorder opened;
        m->printReport(1);
        const QString pdf = target + ".pdf";
        if (!qEnvironmentVariableIsEmpty("HX_SHOT_DIR")) {
            // Named after the row, so the rows do not overwrite each other's copy. QFile::copy()
            // does not replace a file that exists; one from an earlier run stays.
            QFile::copy(pdf, qEnvironmentVariable("HX_SHOT_DIR") +
                                 QStringLiteral("/box-%1.pdf").arg(QTest::currentDataTag()));
        }

        // The box in the PDF's points: the page fitted into the printable
        // area, centred.
        const QStringList paper = pdfInfo(pdf, "Page size").split(' ');
        QVERIFY(paper.size() >= 3);
        const QSizeF area(paper[0].toDouble() - 72 * (m_settings.marginLeft + m_settings.marginRight),
                          paper[2].toDouble() - 72 * (m_settings.marginTop + m_settings.marginBottom));
        // Points for one design unit. For an area of 504 x 756 points the ratios are 0.6 and
        // 0.636, so 0.6 is used; the page is then 712.8 points high, and half of the 43.2 left
        // over, 21.6, goes above it. A box at 40 units starts 24 points into the page.
        const double fit = qMin(area.width() / 840, area.height() / 1188);
        const QPointF origin(72 * m_settings.marginLeft + (area.width() - 840 * fit) / 2,
                             72 * m_settings.marginTop + (area.height() - 1188 * fit) / 2);
        // A box lower than a line holds its first line all the same.
        QFont font = CREPageItem::defaultFont();
        font.setPointSize(points);
        const QSizeF holding(box.width(), std::max(box.height(), CREPageItem::printedLineHeight(font)));
        const QRectF inPoints(origin + box.topLeft() * fit, holding * fit);

        QProcess words;
        words.start(QStringLiteral("pdftotext"), {"-bbox", pdf, "-"});
        QVERIFY(words.waitForFinished(30000));
        // Reads the corners and the text of each word from the HTML that -bbox writes. The text is
        // taken as it stands there, so a row's value should hold no character that HTML escapes,
        // such as an ampersand.
        static const QRegularExpression word(QStringLiteral(
            "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
        QStringList shown;
        auto found = word.globalMatch(QString::fromUtf8(words.readAllStandardOutput()));
        while (found.hasNext()) {
            const QRegularExpressionMatch w = found.next();
            const QRectF at(QPointF(w.captured(1).toDouble(), w.captured(2).toDouble()),
                            QPointF(w.captured(3).toDouble(), w.captured(4).toDouble()));
            shown << w.captured(5);
            // Two points of slack on each side, as poppler's word boxes come from the font's
            // measures and not from the ink.
            QVERIFY2(inPoints.adjusted(-2, -2, 2, 2).contains(at),
                     qPrintable(QStringLiteral("%1 at %2,%3-%4,%5 outside %6,%7-%8,%9")
                                    .arg(w.captured(5))
                                    .arg(at.left()).arg(at.top()).arg(at.right()).arg(at.bottom())
                                    .arg(inPoints.left()).arg(inPoints.top()).arg(inPoints.right())
                                    .arg(inPoints.bottom())));
        }
        // Joined with single spaces, so a title wrapped onto two lines reads like the whole value
        // again.
        const QString text = shown.join(' ');
        if (elided) {
            QVERIFY2(text.endsWith(QChar(0x2026)), qPrintable(text));
            // At least one character must stand before the ellipsis, and what stands there must be
            // the beginning of the value: "Treskilling" and an ellipsis would do for "Treskilling
            // Yellow". A number cut without the ellipsis has already failed above.
            QVERIFY2(text.size() > 1 && whole.startsWith(text.chopped(1).trimmed()), qPrintable(text));
        } else {
            QCOMPARE(text, whole);
        }
    }

private:
    // The part of a page picture where the design puts the title.
    static QImage textBox(const QImage& page) {
        // Works on a picture of any resolution that the page fills: at 1680 pixels wide the box
        // starts at 80 and is 1520 wide. The product is formed before the division, since integer
        // division first would give 0.
        return page.copy(page.width() * 40 / 840, page.height() * 40 / 1188, page.width() * 760 / 840,
                         page.height() * 700 / 1188);
    }
    // A picture reduced to a small grey image, so two renderings of the same
    // page differ only in their anti-aliasing.
    static QImage small(const QImage& image) {
        // The aspect ratio is ignored so that each result is exactly 160 x 150, whatever size the
        // cut had. difference() relies on that and on one byte for each pixel.
        return image.scaled(160, 150, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_Grayscale8);
    }
    // The mean difference of two small images' grey levels (0..255).
    static double difference(const QImage& a, const QImage& b) {
        // Both pictures are walked by the size of the first, so they must be equally large and
        // hold one byte a pixel, as small() returns them. Two pixels of 10 and 30 against 20 and
        // 30 give (10 + 0) / 2 = 5.
        double sum = 0;
        for (int y = 0; y < a.height(); ++y) {
            const uchar* la = a.constScanLine(y);
            const uchar* lb = b.constScanLine(y);
            for (int x = 0; x < a.width(); ++x) {
                sum += qAbs(int(la[x]) - int(lb[x]));
            }
        }
        return sum / (a.width() * a.height());
    }
};

HX_TEST(TestCustomReport)
#include "tst_customreport.moc"
