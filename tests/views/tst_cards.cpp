// The card list: the active layout and scales of a database, the card
// descriptor, card sizes and painting, and the walk over a layout's pages,
// all against a recording card designer.
#include "tests/common/HxTest.h"
#include "tests/views/GridFixture.h"
#include "settings/CAppSettings.h"
#include "views/CListView.h"
#include "views/CListWidget.h"
#include "views/CardDrawing.h"
#include "views/GridRoles.h"
#include "views/ICardDesigner.h"
#include "views/viewItemDelegate.h"

#include <QPainter>
#include <QSlider>
#include <QStyleOptionViewItem>

using DF = CDataFile;

namespace {

// A designer that records what the card views ask of it. Each page has a
// repeat count and says whether it shows record data; drawing fills the
// page's colour into the rectangle.
class RecordingDesigner : public ICardDesigner {
public:
    // The defaults describe a page that shows record data and is drawn once, so a fresh designer,
    // with its list of one such page, stands for the simplest card.
    struct Page {
        int repeat = 1;
        bool bound = true;
        QColor color = Qt::blue;
    };
    QList<Page> pages{Page()};
    QSizeF size{840, 1188};
    bool current = true;
    bool defaultCard = false;
    QString name;
    QList<CardFieldItem> fields;
    QStringList log;
    QByteArray loaded;
    bool loadResult = true;

    int exec() override { return 0; }
    void setCardIndex(int) override {}
    int unsavedMarker() const override { return -1; }
    void init() override {}
    // Keeps the bytes so that storedCard can tell which layout was passed in. It leaves pages and
    // size alone, so a loaded card still has the 840 x 1188 page set above.
    bool load(const QByteArray& bytes) override {
        loaded = bytes;
        return loadResult;
    }
    void setFileName(const QString&) override {}
    void setReportName(const QString& n) override { name = n; }
    QString reportName() const override { return name; }
    // A fixed origin other than zero, so that field positions which leave it out show up in
    // defaultCard: the point (12, 22) there is this origin plus (2, 2).
    QPointF docViewTranslate() const override { return QPointF(10, 20); }
    bool hasCurrentPage() const override { return current; }
    QSizeF pageSize() const override { return size; }
    void setPageSize(QSizeF s) override { size = s; }
    void setPageBackground(const QImage&) override {}
    void setDefaultCard(bool on) override { defaultCard = on; }
    void addField(const CardFieldItem& item) override { fields << item; }
    int pageCount() const override { return pages.size(); }
    void setPageSearch(int, DF::sFormulaElement*) override {}
    void setPageThumbs(int, const QList<QImage>&) override {}
    // The index goes straight to QList::at, here as in pageIsRecordBound and drawPage, so a caller
    // must stay below pageCount().
    int repeatCount(int page) const override { return pages.at(page).repeat; }
    // Logs the page, the record row and the running page number; pageWalk compares these lines
    // word for word, so the format is part of the test.
    void prefillPage(int page, int record, int number) override {
        log << QStringLiteral("prefill %1 r%2 p%3").arg(page).arg(record).arg(number);
    }
    bool pageIsRecordBound(int page) const override { return pages.at(page).bound; }
    void bindFreeBlocks(int, int, int) override {}
    // Logs the target size and the scale after the page number. pageWalk cuts the line down to
    // "draw" and the page for the order check, then reads the size from the end of the last line.
    void drawPage(int page, QPainter* painter, QRectF rect, double scale, bool, bool) override {
        log << QStringLiteral("draw %1 %2x%3 s%4").arg(page).arg(rect.width()).arg(rect.height()).arg(scale);
        painter->fillRect(rect, pages.at(page).color);
    }
};

// The container over three records, with a recording designer factory.
struct Cards {
    // The list is given pointers to the settings, the database and the condition. Members are
    // destroyed in reverse order, so these must stay declared above the list to outlive it.
    GridFixture fx;
    CAppSettings settings;
    DF::sFormulaElement condition;
    // Not owned here: the list's cardDesigner holds the object. Each updateThumbs makes a new one,
    // so changes to a designer must follow that call and the pointer must be read afresh after it.
    RecordingDesigner* designer = nullptr; // the last one made
    int made = 0;
    std::unique_ptr<CListWidget> list;
    Cards() {
        // The order of these calls fixes the field indexes: name is 0 and country is 1. The
        // records get a text in field 0 alone, so country stays empty.
        fx.addColumn(DF::etString, "name");
        fx.addColumn(DF::etString, "country");
        fx.finish();
        fx.df->settings = &settings;
        for (const char* name : {"pear", "apple", "leek"}) {
            fx.setText(fx.addRecord(), 0, name);
        }
        // The factory is static and this lambda captures the fixture, so two Cards must not be
        // alive together: the second would take over the factory, and the first to go would clear
        // it.
        ICardDesigner::setFactory([this](DF*, CAppSettings*, QWidget*, int) {
            // The local hides the counter of the same name, hence this-> on the increment. The
            // plain pointer is taken before the return hands the ownership over.
            auto made = std::make_unique<RecordingDesigner>();
            designer = made.get();
            ++this->made;
            return made;
        });
        list = std::make_unique<CListWidget>(nullptr, &settings, fx.df.get(), &condition, nullptr);
        list->resize(400, 300);
    }
    // The body runs before the members go, so the factory no longer refers to this fixture by the
    // time it is torn down.
    ~Cards() { ICardDesigner::setFactory(nullptr); }
    QModelIndex card(int row) const { return list->cardList->model()->index(row, 0); }
};

QColor pixel(const QImage& image, int x, int y) {
    return image.pixelColor(x, y);
}

} // namespace

// QTest needs QList<Page> as a metatype for the pages column, which Qt provides once Page itself
// is declared. The macro specialises a Qt template, so it has to stand outside the unnamed
// namespace.
Q_DECLARE_METATYPE(RecordingDesigner::Page)

class TestCards : public QObject {
    Q_OBJECT
private slots:
    void activeCard_data();
    void activeCard();
    void getScaled_data();
    void getScaled();
    void saveScaled_data();
    void saveScaled();
    void defaultCard();
    void storedCard();
    void cardSizes_data();
    void cardSizes();
    void descriptor();
    void selectionVeil_data();
    void selectionVeil();
    void pageWalk_data();
    void pageWalk();
    void nothingToDraw_data();
    void nothingToDraw();
};

// The test stores two layouts, so 0 and 1 are real indexes. The result -1 means the default card
// and -2 means that there are no view settings at all.
void TestCards::activeCard_data() {
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<int>("expected");
    QTest::addRow("no settings") << QStringList() << -2;
    QTest::addRow("default card") << QStringList{"-1"} << -1;
    QTest::addRow("second layout") << QStringList{"1", "100[,]100[,]100"} << 1;
    QTest::addRow("below -1") << QStringList{"-5"} << -1;
    QTest::addRow("not a number") << QStringList{"x"} << -1;
    QTest::addRow("past the layouts") << QStringList{"7"} << -1;
    // The text must be a whole number: "0.5" falls back to the default card instead of being cut
    // to layout 0.
    QTest::addRow("fraction") << QStringList{"0.5"} << -1;
}

void TestCards::activeCard() {
    QFETCH(QStringList, settings);
    QFETCH(int, expected);
    GridFixture fx;
    fx.df->doc.cardSettings = {QByteArray("a"), QByteArray("b")};
    fx.df->doc.viewSettings = settings;
    QCOMPARE(CListWidget::activeCardIndex(fx.df.get()), expected);
}

// The scale of a card is part card + 1 of the second setting, because part 0 belongs to the
// default card. With "80[,]150", card -1 reads 80, card 0 reads 150, and card 1 finds no part and
// gets 100.
void TestCards::getScaled_data() {
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<int>("card");
    QTest::addColumn<int>("expected");
    QTest::addRow("no settings") << QStringList() << -1 << 100;
    QTest::addRow("no scales") << QStringList{"0"} << 0 << 100;
    QTest::addRow("default card") << QStringList{"-1", "80[,]150"} << -1 << 80;
    QTest::addRow("layout 0") << QStringList{"0", "80[,]150"} << 0 << 150;
    QTest::addRow("past the scales") << QStringList{"1", "80[,]150"} << 1 << 100;
    QTest::addRow("not a number") << QStringList{"0", "80[,]x"} << 0 << 100;
    QTest::addRow("empty part") << QStringList{"0", "[,]150"} << -1 << 100;
    // Card -2 would need part -1, so it gets 100 although a scale is stored.
    QTest::addRow("no settings, -2") << QStringList{"-1", "80"} << -2 << 100;
}

void TestCards::getScaled() {
    QFETCH(QStringList, settings);
    QFETCH(int, card);
    QFETCH(int, expected);
    GridFixture fx;
    fx.df->doc.viewSettings = settings;
    QCOMPARE(CListWidget::getScaled(card, fx.df.get()), expected);
}

// Every case saves the scale 150. The stored list has one part for the default card and one for
// each of the two layouts, three in all.
void TestCards::saveScaled_data() {
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<int>("card");
    QTest::addColumn<QStringList>("expected");
    // Two card layouts in every case.
    QTest::addRow("empty list, -2") << QStringList() << -2 << QStringList{"-1", "100[,]100[,]100"};
    // The missing list is first filled with 100 for each card, then part 0 + 1 takes the 150.
    QTest::addRow("no scales yet") << QStringList{"0"} << 0 << QStringList{"0", "100[,]150[,]100"};
    QTest::addRow("first layout") << QStringList{"0", "100[,]100[,]100"} << 0
                                  << QStringList{"0", "100[,]150[,]100"};
    // The stored 90 is kept, the gap for layout 0 is filled with 100, and layout 1 gets its 150 in
    // part 2.
    QTest::addRow("too few scales") << QStringList{"1", "90"} << 1 << QStringList{"1", "90[,]100[,]150"};
    QTest::addRow("default card") << QStringList{"-1", "100[,]100[,]100"} << -1
                                  << QStringList{"-1", "150[,]100[,]100"};
    // Card 5 would be part 6 of three, so the save leaves the list as it was instead of growing
    // it.
    QTest::addRow("past the cards") << QStringList{"-1", "100[,]100[,]100"} << 5
                                    << QStringList{"-1", "100[,]100[,]100"};
}

void TestCards::saveScaled() {
    QFETCH(QStringList, settings);
    QFETCH(int, card);
    QFETCH(QStringList, expected);
    GridFixture fx;
    fx.df->doc.cardSettings = {QByteArray("a"), QByteArray("b")};
    fx.df->doc.viewSettings = settings;
    CListWidget::saveScaled(card, 150, fx.df.get());
    QCOMPARE(fx.df->doc.viewSettings, expected);
}

void TestCards::defaultCard() {
    Cards c;
    // "x" is not a number and so means the default card, whose scale is the first part, 80.
    c.fx.df->doc.viewSettings = QStringList{"x", "80"};
    c.list->updateThumbs(c.fx.df.get());
    // The pointer is null until updateThumbs has run the factory; stopping here keeps the checks
    // below from reading through null.
    QVERIFY(c.designer);
    QCOMPARE(c.list->cardDesigner.get(), c.designer);
    QCOMPARE(c.designer->size, QSizeF(150, 150));
    QCOMPARE(c.designer->name, QStringLiteral("Cards"));
    QVERIFY(c.designer->defaultCard);
    QVERIFY(c.designer->loaded.isEmpty());
    // Field 1 above field 0, from the view origin (10, 20).
    QCOMPARE(c.designer->fields.size(), 2);
    const CardFieldItem& top = c.designer->fields.at(0);
    const CardFieldItem& bottom = c.designer->fields.at(1);
    QCOMPARE(top.viewPoint, QPoint(12, 22));
    QCOMPARE(top.size, QSize(144, 75));
    QCOMPARE(top.caption, QStringLiteral("country"));
    QCOMPARE(top.alignment, 1);
    // The lower field starts 60 below the view origin, 20 + 60. The upper one reaches from 22 to
    // 97, so the two areas overlap between 80 and 97.
    QCOMPARE(bottom.viewPoint, QPoint(12, 80));
    QCOMPARE(bottom.size, QSize(144, 60));
    QCOMPARE(bottom.fieldId, QStringLiteral("name"));
    QCOMPARE(bottom.alignment, 4);
    // The pixel width is the page width divided by 1.334 and cut to a whole number: 150 / 1.334 =
    // 112.4 gives 112. The scale of 80 is not part of it; it goes to the slider.
    QCOMPARE(c.list->cardWidth, 112);
    QCOMPARE(c.list->cardHeight, 112);
    QCOMPARE(c.list->cardScaleSlider->value(), 80);
    QCOMPARE(c.list->cardViewParam.fieldsBottom, QList<int>{0});
}

void TestCards::storedCard() {
    Cards c;
    c.fx.df->doc.cardSettings = {QByteArray("first"), QByteArray("second")};
    // Layout 1 takes the third part, 250, since the first belongs to the default card. The three
    // parts differ where it matters, so reading a neighbour would give 100.
    c.fx.df->doc.viewSettings = QStringList{"1", "100[,]100[,]250"};
    c.list->updateThumbs(c.fx.df.get());
    QCOMPARE(c.designer->loaded, QByteArray("second"));
    QVERIFY(!c.designer->defaultCard);
    QCOMPARE(c.list->cardScaleSlider->value(), 250);
    // The stored card keeps the designer's own page width of 840 instead of the 150 square that
    // the default card sets.
    QCOMPARE(c.list->cardWidth, int(840 / 1.334));
    // Each run replaces the designer.
    c.list->updateThumbs(c.fx.df.get());
    // Two updates make two designers, which also shows that building the list makes none by
    // itself.
    QCOMPARE(c.made, 2);
    QCOMPARE(c.list->cardDesigner.get(), c.designer);
}

// The size is 112 times the card scale times the text scale: 112 x 2 x 1.5 = 336, and 112 x 0.25 x
// 2 = 56.
void TestCards::cardSizes_data() {
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("textScale");
    QTest::addColumn<QSize>("expected");
    QTest::addRow("100 %, text 1") << 1.0 << 1.0 << QSize(112, 112);
    QTest::addRow("200 %, text 1.5") << 2.0 << 1.5 << QSize(336, 336);
    QTest::addRow("25 %, text 2") << 0.25 << 2.0 << QSize(56, 56);
}

void TestCards::cardSizes() {
    QFETCH(double, scale);
    QFETCH(double, textScale);
    QFETCH(QSize, expected);
    Cards c;
    // The text scale is set before updateThumbs, while the card scale is changed after it.
    c.settings.uiScale = textScale;
    c.list->updateThumbs(c.fx.df.get());
    // The descriptors point at the container's scale: no rebuild needed.
    c.list->cardScale = scale;
    QCOMPARE(c.list->cardDelegate->sizeHint(QStyleOptionViewItem(), c.card(1)), expected);
}

void TestCards::descriptor() {
    Cards c;
    c.list->updateThumbs(c.fx.df.get());
    // The descriptor travels through the model as a QVariant under its own role. Row 1 is "apple",
    // the second record added, so the rows follow the record order and not the titles.
    const itemView view = itemView::fromVariant(c.card(1).data(g_nListItemViewRole));
    QCOMPARE(view.row, 1);
    QCOMPARE(view.key, c.fx.df->doc.records.at(1)->key);
    QCOMPARE(view.dataFile, c.fx.df.get());
    QCOMPARE(view.fieldTexts, QStringList{"apple"});
    QVERIFY(view.fieldTexts2.isEmpty());
    QCOMPARE(view.viewParam, 70);
    QCOMPARE(view.cardDesigner, c.list->cardDesigner.get());
    // Compares addresses, not contents: the descriptor must point at the very condition that was
    // handed to the list.
    QCOMPARE(view.searchCondition, &c.condition);
    QCOMPARE(view.cardWidth, &c.list->cardWidth);
    // Any other value gives a default descriptor, which sizes as a plain item.
    QVERIFY(!itemView::fromVariant(QVariant(5)).dataFile);
    // The pointers of a default descriptor are null, so code that takes one from a foreign variant
    // has to test them before use.
    QVERIFY(!itemView::fromVariant(QVariant()).cardScale);
}

void TestCards::selectionVeil_data() {
    QTest::addColumn<bool>("selected");
    QTest::addRow("selected") << true;
    QTest::addRow("not selected") << false;
}

void TestCards::selectionVeil() {
    QFETCH(bool, selected);
    Cards c;
    c.list->updateThumbs(c.fx.df.get());
    // Without pages the designer paints nothing, so what remains is the card's own white ground.
    // The image starts black, which proves that the ground was really filled.
    c.designer->pages.clear(); // a white card
    QImage image(112, 112, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 112, 112);
    option.state = selected ? QStyle::State_Selected : QStyle::State_None;
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&image);
        c.list->cardDelegate->paint(&painter, option, c.card(0));
    }
    const QColor border = selected ? QColor(150, 150, 150) : QColor(Qt::white);
    // The veil: RGB (100, 100, 100) at alpha 20 over white.
    const QColor inside = selected ? QColor(243, 243, 243) : QColor(Qt::white);
    // The border runs round the card's last pixels.
    QCOMPARE(pixel(image, 0, 0), border);
    QCOMPARE(pixel(image, 111, 111), border);
    // The veil over white gives 255 - 155 x 20 / 255 = 242.8, so one step either way is allowed
    // for the rounding in the blend.
    QVERIFY(qAbs(pixel(image, 50, 50).red() - inside.red()) <= 1);
    // One pixel in from the corner already shows the inside colour, so the border is one pixel
    // wide.
    QVERIFY(qAbs(pixel(image, 110, 110).red() - inside.red()) <= 1);
}

// The walk draws pages without record data as a background and stops after the first drawn page
// that has some. The p number counts drawn pages from 1, not page positions.
void TestCards::pageWalk_data() {
    using Page = RecordingDesigner::Page;
    QTest::addColumn<QList<Page>>("pages");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QColor>("top");
    QTest::addRow("background then data, both drawn")
        << QList<Page>{{1, false, Qt::red}, {1, true, Qt::blue}}
        << QStringList{"prefill 0 r1 p1", "draw 0", "prefill 1 r1 p2", "draw 1"} << QColor(Qt::blue);
    QTest::addRow("repeat 0 draws once") << QList<Page>{{0, true, Qt::blue}}
                                         << QStringList{"prefill 0 r1 p1", "draw 0"} << QColor(Qt::blue);
    QTest::addRow("data page ends the card") << QList<Page>{{1, true, Qt::blue}, {1, false, Qt::red}}
                                             << QStringList{"prefill 0 r1 p1", "draw 0"} << QColor(Qt::blue);
    // The skipped page does not use up a number: page 1 is still p1. Its repeat count of 3 also
    // leads to one drawing, as the card shows a single record.
    QTest::addRow("negative count skipped") << QList<Page>{{-1, true, Qt::red}, {3, true, Qt::green}}
                                            << QStringList{"prefill 1 r1 p1", "draw 1"} << QColor(Qt::green);
    QTest::addRow("unbound page with repeat 5 once")
        << QList<Page>{{5, false, Qt::red}} << QStringList{"prefill 0 r1 p1", "draw 0"} << QColor(Qt::red);
}

void TestCards::pageWalk() {
    QFETCH(QList<RecordingDesigner::Page>, pages);
    QFETCH(QStringList, expected);
    QFETCH(QColor, top);
    Cards c;
    c.list->updateThumbs(c.fx.df.get());
    // The pages are set after updateThumbs, since that call makes the designer they belong to.
    c.designer->pages = pages;
    // Twice the 112 pixel card each way, to hold the doubled size that the drawing is expected to
    // use.
    QImage image(224, 224, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    c.list->cardDelegate->widget->drawThumbImage(&painter, 1, c.fx.df.get(), c.designer, 1.0, true, nullptr);
    painter.end();
    QStringList calls;
    // Drops the size and scale from the draw lines so that the rows above can list pages alone;
    // prefill lines stay whole.
    for (const QString& line : c.designer->log) {
        calls << (line.startsWith("draw") ? line.section(' ', 0, 1) : line);
    }
    QCOMPARE(calls, expected);
    // The last page drawn lies on top, over twice the card's pixel size.
    QCOMPARE(pixel(image, 200, 200), top);
    QVERIFY(c.designer->log.last().endsWith("224x224 s1"));
}

void TestCards::nothingToDraw_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("current");
    // The fixture has three records in rows 0 to 2, so 3 is the first row past the end.
    QTest::addRow("row past the records") << 3 << true;
    QTest::addRow("negative row") << -1 << true;
    QTest::addRow("no current page") << 0 << false;
}

void TestCards::nothingToDraw() {
    QFETCH(int, row);
    QFETCH(bool, current);
    Cards c;
    c.list->updateThumbs(c.fx.df.get());
    c.designer->current = current;
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    c.list->cardDelegate->widget->drawThumbImage(&painter, row, c.fx.df.get(), c.designer, 1.0, true, nullptr);
    painter.end();
    // An empty log means that the call returned before it prefilled or drew a page.
    QVERIFY(c.designer->log.isEmpty());
    QCOMPARE(pixel(image, 10, 10), QColor(Qt::white));
}

HX_TEST(TestCards)
#include "tst_cards.moc"
