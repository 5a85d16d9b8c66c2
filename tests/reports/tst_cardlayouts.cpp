// Card layouts over the real designer: the default card of the card list,
// the cards manager (headers, preview, Delete) and the quick cards creator's
// generated page.
#include "reports/CCardDesigner.h"
#include "reports/CReportCreator.h"
#include "reports/CReportCreatorWin.h"
#include "reports/PrintReportBlock.h"
#include "tests/reports/ReportFixture.h"
#include "tests/widgets/ModalDriver.h"
#include "views/CListWidget.h"
#include "views/CManagerThumbnailDlg.h"
#include "views/CThumbnailSetting.h"
#include "views/QLabelPainter.h"
#include "views/ICardDesigner.h"
#include "widgets/AweasomeListWidget.h"
#include "widgets/CInfoDlgWin.h"

#include <QKeyEvent>

using namespace reportfixture;
using DF = CDataFile;

namespace {

// A database of string fields and a few records; the real designer serves
// the card views while it lives.
struct CardDb {
    // Declared before db, which is given its address: members are destroyed in reverse order, so
    // the settings outlive the database that points to them.
    CAppSettings settings;
    std::unique_ptr<DF> db = std::make_unique<DF>(nullptr, &settings, false);
    // The icon field, when asked for, comes after the string fields: CardDb(2, 1, true) gives the
    // header f0, f1, icon. Views and designers are to be created after this constructor, since it
    // installs the factory they need.
    explicit CardDb(int fields = 4, int records = 2, bool withIcon = false) {
        ICardDesigner::setFactory(&CCardDesigner::make);
        db->setCFileName(QStringLiteral("cards.hx"));
        db->setCFilePath(QStringLiteral("/nonexistent"));
        for (int i = 0; i < fields; ++i) {
            DF::sdtype def;
            def.type = DF::etString;
            def.fieldId = QStringLiteral("f%1").arg(i);
            def.caption = QStringLiteral("Field %1").arg(i);
            db->doc.docHeader.append(def);
        }
        if (withIcon) {
            DF::sdtype def;
            def.type = DF::etIcon;
            def.fieldId = QStringLiteral("icon");
            def.caption = QStringLiteral("Icon");
            db->doc.docHeader.append(def);
        }
        // Runs once the header is complete, so the default line and the records below are made
        // against the same set of fields.
        db->construcDataLine(db->doc.defaultLine);
        for (int r = 0; r < records; ++r) {
            auto* record = new DF::slinedata;
            db->construcDataLine(record);
            // Field 0 alone gets a text, "item 0", "item 1" and so on; a card that draws f0
            // therefore has something to show for each record.
            record->setStringValue(0, QStringLiteral("item %1").arg(r), DF::etString, QStringLiteral("f0"));
            db->doc.records.append(record);
        }
    }
    // The factory is static and outlives this object, so it is cleared for whatever runs next. Two
    // of these objects alive at once would share it, and the first to go would clear it for both;
    // keep one per test.
    ~CardDb() { ICardDesigner::setFactory(nullptr); }
};

// A card layout's bytes: one 150 x 150 page named `name`.
QByteArray cardLayout(DF* db, CAppSettings* settings, const QString& name) {
    // The layout holds a single item bound to f0, which is what lets printReport look for the
    // record's text on the finished card.
    CReportPE doc(db, settings);
    doc.currentPage->setPageSize(QSizeF(150, 150));
    doc.name = name;
    place(doc.currentPage, CREPageItem::ItDataField, QStringLiteral("f0"), QRectF(2, 2, 100, 40));
    return saveToBytes(doc);
}

// A header with a null thumbnail, as older designers stored it.
QByteArray headerWithoutThumbnail(const QString& name) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The stream version decides how QString and QImage are encoded, so it has to be set before
    // the first value is written.
    out.setVersion(12);
    // Streaming a C string writes a length of four bytes, the characters and a closing zero; the
    // qint32 casts fix the width of the two numbers. The reader depends on this order and on these
    // widths.
    out << "HoardexReportFile->" << qint32(262) << name << qint32(1) << QImage();
    return bytes;
}

// Gives the list's texts from top to bottom, so one comparison covers both which layouts are
// listed and their order.
QStringList rows(const CManagerThumbnailDlg& dlg) {
    QStringList out;
    for (int i = 0; i < dlg.list->count(); ++i) {
        out << dlg.list->item(i)->text();
    }
    return out;
}

// The static cast holds only for designers made while CardDb's factory is installed. The page
// stays the designer's own, so the pointer must not be used after the designer is gone.
CREPage* currentPage(ICardDesigner* designer) {
    return static_cast<CCardDesigner*>(designer)->window()->creator->pageEditor->currentPage;
}

} // namespace

// Qt Test runs a slot once for each row of the slot with the same name and the ending _data. The
// slots share no fixture: each builds what it needs on its own stack. Q_OBJECT in a .cpp file is
// why the moc output is included at the end.
class TestCardLayouts : public QObject {
    Q_OBJECT
private slots:
    void recordBound_data();
    void recordBound();
    void defaultCard();
    void defaultCardShowsThePictureField();
    void printReport_data();
    void printReport();
    void headers_data();
    void headers();
    void unreadableBetweenTwo();
    void deleteKeepsActiveCard_data();
    void deleteKeepsActiveCard();
    void creatorPage();
    void creatorPictureAndRightColumn();
    void creatorKeysAndUnsavedDesigner();
};

// The enum values travel as int, a type Qt Test can store in a column without a metatype
// declaration for the enum.
void TestCardLayouts::recordBound_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("bound");
    QTest::addRow("data field") << int(CREPageItem::ItDataField) << true;
    QTest::addRow("Image-List image") << int(CREPageItem::ItListImage) << true;
    QTest::addRow("barcode") << int(CREPageItem::ItBarcode) << true;
    QTest::addRow("label") << int(CREPageItem::ItLabel) << false;
    QTest::addRow("icon") << int(CREPageItem::ItIcon) << false;
    QTest::addRow("block") << int(CREPageItem::ItBlock) << false;
}

// A plain text item is placed first and must not count as bound. The item under test then joins
// it, so a true result also shows that one bound item is enough beside an unbound one. A null page
// answers false.
void TestCardLayouts::recordBound() {
    QFETCH(int, type);
    QFETCH(bool, bound);
    CREPage page(nullptr, nullptr);
    place(&page, CREPageItem::ItText, QString(), QRectF(0, 0, 10, 10), QStringLiteral("title"));
    QVERIFY(!hxreports::preparePrintReportBlock(&page));
    place(&page, type, QStringLiteral("f0"), QRectF(20, 20, 10, 10));
    QCOMPARE(hxreports::preparePrintReportBlock(&page), bound);
    QVERIFY(!hxreports::preparePrintReportBlock(nullptr));
}

void TestCardLayouts::defaultCard() {
    CardDb c;
    DF::sFormulaElement condition;
    CListWidget list(nullptr, &c.settings, c.db.get(), &condition, nullptr);
    // The first entry of viewSettings names the card in use by its position in cardSettings; -1
    // stands for the built-in card. It is set before updateThumbs, which builds the designer
    // checked below.
    c.db->doc.viewSettings = QStringList{"-1"};
    list.updateThumbs(c.db.get());
    QVERIFY(list.cardDesigner);
    CREPage* page = currentPage(list.cardDesigner.get());
    QCOMPARE(QSizeF(page->width, page->height), QSizeF(150, 150));
    QVERIFY(page->defaultCard);
    QCOMPARE(list.cardDesigner->reportName(), QStringLiteral("Cards"));
    QCOMPARE(page->items.size(), 2);
    // Field 1 on top, field 0 below it, centred.
    const CREPageItem* top = page->items.at(0)->content;
    const CREPageItem* bottom = page->items.at(1)->content;
    QCOMPARE(top->fieldId, QStringLiteral("f1"));
    QCOMPARE(top->alignment, 1);
    QCOMPARE(top->font.pointSize(), 12);
    QCOMPARE(bottom->fieldId, QStringLiteral("f0"));
    QCOMPARE(bottom->alignment, 4);
    QVERIFY(page->items.at(1)->getBoundRect().top() > page->items.at(0)->getBoundRect().top());
    QCOMPARE(list.cardWidth, 112);
    QCOMPARE(list.cardHeight, 112);
}

// A database whose field 1 is text (fields moved, or a database made
// elsewhere) still shows its record's picture on the built-in card.
void TestCardLayouts::defaultCardShowsThePictureField() {
    // The header is f0, f1, icon. Field 1 is a text here, so a card that took field 1 for its top
    // item, as in defaultCard, would miss the picture at position 2.
    CardDb c(2, 1, true);
    DF::sFormulaElement condition;
    CListWidget list(nullptr, &c.settings, c.db.get(), &condition, nullptr);
    c.db->doc.viewSettings = QStringList{"-1"};
    list.updateThumbs(c.db.get());
    CREPage* page = currentPage(list.cardDesigner.get());
    QCOMPARE(page->items.size(), 2);
    QCOMPARE(page->items.at(0)->content->fieldId, QStringLiteral("icon"));
    QCOMPARE(page->items.at(0)->content->type, int(CREPageItem::ItIcon));
    QCOMPARE(page->items.at(1)->content->fieldId, QStringLiteral("f0"));

    QImage icon(40, 40, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    QImage card(300, 300, QImage::Format_ARGB32);
    card.fill(Qt::white);
    {
        // The braces end the painter before the pixels are counted. Within them the icon is handed
        // over and the page filled and bound first, since drawing comes last and shows what those
        // steps set up.
        QPainter painter(&card);
        list.cardDesigner->setPageThumbs(0, {icon});
        list.cardDesigner->prefillPage(0, 0, 1);
        list.cardDesigner->bindFreeBlocks(0, 0, 1);
        list.cardDesigner->drawPage(0, &painter, QRectF(0, 0, 300, 300), 1.0, false, false);
    }
    int red = 0;
    for (int y = 0; y < card.height(); ++y) {
        for (int x = 0; x < card.width(); ++x) {
            red += card.pixelColor(x, y) == QColor(Qt::red) ? 1 : 0;
        }
    }
    // The icon has 40 x 40 = 1600 pixels; a quarter of them is asked for, which leaves room for
    // scaling. Pixels blended at the edges are not pure red and do not count. On failure the count
    // is printed.
    QVERIFY2(red > 400, qPrintable(QString::number(red)));
}

// Valid ids run from 0 to records - 1. With two records id 2 is the first one past the end, and
// with none id 0 already is; both give a 10 x 10 image instead of a card.
void TestCardLayouts::printReport_data() {
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("id");
    QTest::addColumn<QSize>("expected");
    QTest::addRow("record 0") << 2 << 0 << QSize(224, 224);
    QTest::addRow("no records") << 0 << 0 << QSize(10, 10);
    QTest::addRow("past the records") << 2 << 2 << QSize(10, 10);
}

void TestCardLayouts::printReport() {
    QFETCH(int, records);
    QFETCH(int, id);
    QFETCH(QSize, expected);
    CardDb c(4, records);
    auto designer = ICardDesigner::create(c.db.get(), &c.settings, nullptr, 0);
    // The layout must be loaded before the print, because slotPrintReport receives the designer
    // and no layout of its own.
    QVERIFY(designer->load(cardLayout(c.db.get(), &c.settings, QStringLiteral("A"))));
    const QImage card = CManagerThumbnailDlg::slotPrintReport(id, c.db.get(), designer.get());
    QCOMPARE(card.size(), expected);
    if (expected == QSize(10, 10)) {
        QCOMPARE(card.pixelColor(5, 5), QColor(Qt::white));
    } else {
        // The record's text is drawn on the white paper.
        bool dark = false;
        // Both loops end at the first pixel darker than half brightness; one such pixel is enough
        // to tell a drawn text from blank paper.
        for (int y = 0; y < card.height() && !dark; ++y) {
            for (int x = 0; x < card.width() && !dark; ++x) {
                dark = card.pixelColor(x, y).value() < 128;
            }
        }
        QVERIFY(dark);
    }
}

// In the layout that headerWithoutThumbnail writes, the magic takes 4 + 19 + 1 = 24 bytes and the
// version ends at byte 28. A cut at 30 therefore falls inside the name and one at 10 inside the
// magic. Version 263 is one above the version that is accepted.
void TestCardLayouts::headers_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("listed");
    QTest::addRow("version 262") << pythonFixture(QStringLiteral("v262")) << true;
    QTest::addRow("version 263") << pythonFixture(QStringLiteral("v263")) << false;
    QTest::addRow("wrong magic") << pythonFixture(QStringLiteral("damaged:magic")) << false;
    QTest::addRow("cut in the name") << pythonFixture(QStringLiteral("v262")).left(30) << false;
    QTest::addRow("cut in the magic") << pythonFixture(QStringLiteral("v262")).left(10) << false;
    QTest::addRow("empty") << QByteArray() << false;
    QTest::addRow("null thumbnail") << headerWithoutThumbnail(QStringLiteral("Old")) << true;
}

void TestCardLayouts::headers() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, listed);
    CAppSettings settings;
    sDBFile header;
    QCOMPARE(CManagerThumbnailDlg::loadDBPreview(bytes, header, &settings), listed);
    if (listed) {
        // This check also gives the comparison below its meaning: two null images would be equal,
        // so the substitute picture must really have been loaded.
        QVERIFY(!header.image.isNull());
        QVERIFY(!header.name.isEmpty());
    }
    if (QByteArray(QTest::currentDataTag()) == "null thumbnail") {
        QCOMPARE(header.image, QImage(settings.imagesPath + QStringLiteral("noimage.png")));
    }
}

void TestCardLayouts::unreadableBetweenTwo() {
    CardDb c;
    // The junk sits in the middle so that rows and positions differ: row 0 is position 0, but row
    // 1 is position 2.
    c.db->doc.cardSettings = {cardLayout(c.db.get(), &c.settings, QStringLiteral("A")), QByteArray("junk"),
                              cardLayout(c.db.get(), &c.settings, QStringLiteral("C"))};
    // The second entry holds one value for the built-in card and then one for each stored layout,
    // so layout p owns value p + 1. Deleting position 2 has to drop 130, the value at index 3.
    c.db->doc.viewSettings = QStringList{"-1", "100[,]110[,]120[,]130"};
    CCManagerThumbnailDlgWin win(c.db.get(), &c.settings, nullptr);
    CManagerThumbnailDlg& dlg = *win.content;
    QCOMPARE(rows(dlg), (QStringList{"A", "C"}));
    QCOMPARE(CManagerThumbnailDlg::getThimbSet(c.db.get()).size(), 2);
    // Row 0 is current and previewed with record 0.
    QCOMPARE(dlg.list->currentRow(), 0);
    QCOMPARE(dlg.preview->picture().size(), QSize(224, 224));

    dlg.list->setCurrentRow(1);
    // The answer is arranged before OnDelete, because the question is a modal box and the call
    // does not return until it is answered.
    hxtest::whenModal<CInfoDlgWin>([](CInfoDlgWin* box) { hxtest::buttonWithText(box, "Yes")->click(); });
    dlg.OnDelete();
    // Row 1 stood for position 2: the unreadable entry stays.
    QCOMPARE(c.db->doc.cardSettings.size(), 2);
    QCOMPARE(c.db->doc.cardSettings.at(1), QByteArray("junk"));
    QCOMPARE(c.db->doc.viewSettings.at(1), QStringLiteral("100[,]110[,]120"));
    QCOMPARE(rows(dlg), QStringList{"A"});
    QCOMPARE(dlg.list->currentRow(), 0);
    QVERIFY(dlg.changed);
    QVERIFY(c.db->localData.modified);
}

// The stored position must keep naming the same card. With card 2 active, deleting row 0 moves it
// to 1; deleting the active card falls back to -1; a deletion behind the active card changes
// nothing.
void TestCardLayouts::deleteKeepsActiveCard_data() {
    QTest::addColumn<QString>("active");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("expected");
    QTest::addRow("before the active") << "2" << 0 << "1";
    QTest::addRow("the active") << "1" << 1 << "-1";
    QTest::addRow("after the active") << "0" << 2 << "0";
    QTest::addRow("default card") << "-1" << 0 << "-1";
}

void TestCardLayouts::deleteKeepsActiveCard() {
    QFETCH(QString, active);
    QFETCH(int, row);
    QFETCH(QString, expected);
    // No records, so the manager has to open and delete with nothing to preview.
    CardDb c(4, 0);
    for (const char* name : {"A", "B", "C"}) {
        c.db->doc.cardSettings << cardLayout(c.db.get(), &c.settings, QString::fromLatin1(name));
    }
    c.db->doc.viewSettings = QStringList{active, "90[,]100[,]150[,]200"};
    CCManagerThumbnailDlgWin win(c.db.get(), &c.settings, nullptr);
    win.content->list->setCurrentRow(row);
    hxtest::whenModal<CInfoDlgWin>([](CInfoDlgWin* box) { hxtest::buttonWithText(box, "Yes")->click(); });
    win.content->OnDelete();
    QCOMPARE(c.db->doc.viewSettings.at(0), expected);
    // Four values become three whichever layout goes, and 90 stays in front because it belongs to
    // the built-in card.
    QCOMPARE(c.db->doc.viewSettings.at(1).split("[,]").size(), 3);
    QCOMPARE(c.db->doc.viewSettings.at(1).split("[,]").first(), QStringLiteral("90"));
    // The last row deleted makes the one before it current.
    QCOMPARE(win.content->list->currentRow(), row == 2 ? 1 : row);
}

void TestCardLayouts::creatorPage() {
    CardDb c(4, 1);
    CThumbnailSettingWin win(c.db.get(), &c.settings, nullptr);
    CThumbnailSetting& creator = *win.content;
    QCOMPARE(win.size(), QSize(765, 560));
    creator.viewParam.fieldsBottom = {0, 1, 2, 3};
    auto designer = ICardDesigner::create(c.db.get(), &c.settings, nullptr, 1);
    creator.buildCardPage(designer.get());
    CREPage* page = currentPage(designer.get());
    QCOMPARE(page->width, 236.0);
    QVERIFY(qAbs(page->height - 177.004) < 0.001);
    QCOMPARE(page->items.size(), 4); // no Icon field: no picture
    // Fields follow each other in steps of 20. The fourth would start at 160 and, 24 high, end at
    // 184, past the page height of about 177; it is pulled up to 177.004 - 24 - 1 = 152.004 and
    // overlaps the third.
    const double tops[] = {100, 120, 140, page->height - 24 - 1};
    for (int i = 0; i < 4; ++i) {
        const QRectF r = page->items.at(i)->getBoundRect();
        QVERIFY2(qAbs(r.top() - tops[i]) < 0.01, qPrintable(QString::number(r.top())));
        QVERIFY(qAbs(r.left()) < 0.01);
        QCOMPARE(r.width(), 208.0);
        QCOMPARE(page->items.at(i)->content->fieldId, QStringLiteral("f%1").arg(i));
    }
}

void TestCardLayouts::creatorPictureAndRightColumn() {
    CardDb c(4, 1, true);
    CThumbnailSettingWin win(c.db.get(), &c.settings, nullptr);
    CThumbnailSetting& creator = *win.content;
    // With the bottom list empty the page holds just the picture and the one field of the right
    // column, in that order.
    creator.viewParam.fieldsBottom = {};
    creator.viewParam.fieldsRight = {1};
    auto designer = ICardDesigner::create(c.db.get(), &c.settings, nullptr, 1);
    creator.buildCardPage(designer.get());
    CREPage* page = currentPage(designer.get());
    QCOMPARE(page->items.size(), 2);
    const CREPageItem* picture = page->items.at(0);
    QCOMPARE(picture->content->type, int(CREPageItem::ItIcon));
    QCOMPARE(picture->getBoundRect().size(), QSizeF(91, 91));
    QCOMPARE(picture->getBoundRect().topLeft(), QPointF(0, 0));
    // 100 + 136 + 1 passes the width 236: pulled back to 99.
    const QRectF right = page->items.at(1)->getBoundRect();
    QCOMPARE(right.width(), 136.0);
    QVERIFY2(qAbs(right.left() - 99) < 0.01, qPrintable(QString::number(right.left())));
    QVERIFY(qAbs(right.top()) < 0.01);
}

void TestCardLayouts::creatorKeysAndUnsavedDesigner() {
    CardDb c(2, 1);
    CThumbnailSettingWin win(c.db.get(), &c.settings, nullptr);
    // Shown first, since the check after Escape says nothing about a window that was never
    // visible.
    win.show();
    QTest::keyClick(&win, Qt::Key_Escape);
    QVERIFY(win.isVisible());
    // The designer closed without a save leaves the result 0.
    hxtest::whenModal<CReportCreatorWin>([](CReportCreatorWin* designer) { designer->reject(); });
    win.content->OnOk();
    QCOMPARE(win.content->result, 0);
    QVERIFY(c.db->doc.cardSettings.isEmpty());
}

HX_TEST(TestCardLayouts)
#include "tst_cardlayouts.moc"
