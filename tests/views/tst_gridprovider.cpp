// The grid's cells as the database gives them: texts, sort values, roles,
// the row filter and the order of two cells.
#include "tests/common/HxTest.h"
#include "tests/views/GridFixture.h"
#include "views/DataFileGridDataProvider.h"
#include "views/DataGridModel.h"
#include "views/GridRoles.h"
#include "views/itemView.h"

#include <QGuiApplication>
#include <QPalette>
#include <cmath>
#include <limits>

using DF = CDataFile;

namespace {

// One record with one column of the given type, the value set by `fill`.
struct OneCell {
    // Members are destroyed in reverse order, so the database made here outlives the model in
    // `owner`, whose provider holds a raw pointer to it.
    GridFixture fx;
    DataGridModel* model = nullptr;
    DataFileGridDataProvider* provider = nullptr;
    std::unique_ptr<DataGridModel> owner;

    // The column has to be declared and finish() called before the provider is built on the file.
    // Records come later through add(), so the tests count on the model looking rows up at the
    // time of the call and not at construction.
    OneCell(DF::EntryTypes type, const QStringList& values = {}) {
        fx.addColumn(type, QStringLiteral("f"), values);
        fx.finish();
        provider = new DataFileGridDataProvider(fx.df.get());
        owner = std::make_unique<DataGridModel>(provider, true);
        model = owner.get();
    }
    // The new record takes the next row: the first call fills row 0, the second row 1. The tests
    // address cells by that order.
    DF::slinedata* add() { return fx.addRecord(); }
    // The column is fixed at 0 because the database has a single field.
    QVariant at(int row, int role) const { return model->data(model->index(row, 0), role); }
    // Asks the provider directly and not through a sorting proxy, so the result is the bare
    // comparison of the two cells.
    bool less(int a, int b) const { return provider->lessThan(model->index(a, 0), model->index(b, 0)); }
};

// Has to equal the id given to the column in OneCell, as the record setters take it next to field
// index 0.
const QString kId = QStringLiteral("f");

} // namespace

// Qt Test runs a slot once for each row of the slot with the same name and the suffix _data. The
// data slots hold the cases, and the slots beside them build a fresh database for each case, so no
// state passes from one row to the next.
class TestGridProvider : public QObject {
    Q_OBJECT
private slots:
    // `stored` is what goes into the record, `display` the text shown, and `sortValue` the value
    // that the sort role hands out. An invalid QVariant as sortValue means that the cell must give
    // none.
    void displayAndSortValue_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QVariant>("sortValue");
        const QStringList abc{"a", "b", "c"};
        QTest::addRow("number") << int(DF::etNumber) << QStringList() << QVariant(2.5) << "2.5" << QVariant(2.5);
        QTest::addRow("integer") << int(DF::etInteger) << QStringList() << QVariant(-7) << "-7" << QVariant(-7);
        // A date is one int with the year from bit 16 up, the month in bits 8 to 15 and the day in
        // the low byte. The sort value stays that int, whatever the display format does.
        QTest::addRow("date") << int(DF::etDate) << QStringList() << QVariant((2021 << 16) | (3 << 8) | 9)
                              << "03/09/2021" << QVariant((2021 << 16) | (3 << 8) | 9);
        // A low byte of 0 stands for an unknown day. The text then has a dash in the place of the
        // day, and the sort value keeps the 0, which puts such a date before the first day of its
        // month.
        QTest::addRow("date with unknown day") << int(DF::etDate) << QStringList() << QVariant((1999 << 16) | (12 << 8))
                                               << "12/-/1999" << QVariant((1999 << 16) | (12 << 8));
        // Text that looks like markup has to come back character for character, neither escaped
        // nor stripped.
        QTest::addRow("string") << int(DF::etString) << QStringList() << QVariant("<b>x</b>") << "<b>x</b>"
                                << QVariant("<b>x</b>");
        QTest::addRow("text") << int(DF::etText) << QStringList() << QVariant("a < b") << "a < b" << QVariant("a < b");
        QTest::addRow("category") << int(DF::etCategory) << QStringList() << QVariant("Coins") << "Coins"
                                  << QVariant("Coins");
        // Tags are stored as positions in the column's value list, so 0 and 2 give "a" and "c".
        // Each name is followed by "; ", the last one too, and the sort value is the same text.
        QTest::addRow("tags 0 and 2") << int(DF::etTags) << abc << QVariant(QVariantList{0, 2}) << "a; c; "
                                      << QVariant("a; c; ");
        // The list has positions 0 to 2. Both -1 and 3 fall outside it and are dropped without a
        // placeholder, which leaves the tag at position 1.
        QTest::addRow("tags out of range skipped") << int(DF::etTags) << abc << QVariant(QVariantList{-1, 1, 3})
                                                   << "b; " << QVariant("b; ");
        // The text repeats the star character U+2605 once per point, while sorting works on the
        // number.
        QTest::addRow("rating 3") << int(DF::etRating) << QStringList() << QVariant(3) << QString(3, QChar(0x2605))
                                  << QVariant(3);
        // Zero and negative ratings show no star, yet their sort values stay 0 and -2, so the two
        // still differ in order.
        QTest::addRow("rating 0") << int(DF::etRating) << QStringList() << QVariant(0) << "" << QVariant(0);
        QTest::addRow("rating negative") << int(DF::etRating) << QStringList() << QVariant(-2) << "" << QVariant(-2);
        // A time is packed like a date: the hour from bit 16 up, then the minute in bits 8 to 15.
        // The low byte is 0 here and the text shows hour and minute.
        QTest::addRow("time") << int(DF::etTime) << QStringList() << QVariant((13 << 16) | (5 << 8))
                              << "13:05" << QVariant((13 << 16) | (5 << 8));
        // A record without authors sorts by a list holding one blank, not by an empty list. The
        // blank comes before letters, which the "authors empty first" case of lessThanOrder relies
        // on.
        QTest::addRow("authors none") << int(DF::etAuthors) << QStringList() << QVariant(QStringList())
                                      << "" << QVariant(QStringList{" "});
        // The sort value is the last word followed by the first, so "A B C" becomes "C A" and the
        // middle word takes no part. The display keeps the name whole.
        QTest::addRow("authors three words") << int(DF::etAuthors) << QStringList()
                                             << QVariant(QStringList{"A B C"}) << "A B C"
                                             << QVariant(QStringList{"C A"});
        // Two rules meet here. The display collapses the run of blanks inside a name and drops the
        // leading one, with a blank left before the semicolon. The sort value comes from the first
        // author alone, so "X Y" does not appear in it.
        QTest::addRow("authors two words") << int(DF::etAuthors) << QStringList()
                                           << QVariant(QStringList{" Jane   Doe ", "X Y"}) << "Jane Doe ; X Y"
                                           << QVariant(QStringList{"Doe Jane"});
        // A single word has nothing to turn round, so it is its own sort value.
        QTest::addRow("authors one word") << int(DF::etAuthors) << QStringList() << QVariant(QStringList{"Homer"})
                                          << "Homer" << QVariant(QStringList{"Homer"});
        QTest::addRow("fixed category") << int(DF::etFixedCategory) << QStringList{"Gold", "Silver"}
                                        << QVariant("Silver") << "Silver" << QVariant("Silver");
        // The sort value is the joined text, not the pair of numbers, so locations are ordered as
        // strings.
        QTest::addRow("location") << int(DF::etLocation) << QStringList() << QVariant(QVariantList{48.8584, 2.29448})
                                  << "48.8584; 2.29448" << QVariant("48.8584; 2.29448");
        // An icon gives a valid but empty string to sort by, whereas the image list in the next
        // case gives an invalid value. The test tells the two apart.
        QTest::addRow("icon") << int(DF::etIcon) << QStringList() << QVariant() << "" << QVariant(QString(""));
        QTest::addRow("image list") << int(DF::etImageList) << QStringList() << QVariant() << "" << QVariant();
    }
    // Stores the value with the setter of its type, then reads the cell back through the model in
    // two roles.
    void displayAndSortValue() {
        QFETCH(int, type);
        QFETCH(QStringList, values);
        QFETCH(QVariant, stored);
        QFETCH(QString, display);
        QFETCH(QVariant, sortValue);
        OneCell c{DF::EntryTypes(type), values};
        // Fixes the format, since the date cases expect month, day and year in this order.
        c.fx.df->doc.curSettings.dateFormat = QStringLiteral("MM/dd/yyyy");
        DF::slinedata* r = c.add();
        // Icons and image lists have no setter here. They fall to the default branch and are read
        // as the new record left them.
        switch (type) {
        case DF::etNumber: r->setDoubleValue(0, stored.toDouble(), kId); break;
        case DF::etInteger: r->setIntValue(0, stored.toInt(), DF::etInteger, kId); break;
        case DF::etDate: r->setDateIntValue(0, stored.toInt(), kId); break;
        case DF::etTime: r->setTimeIntValue(0, stored.toInt(), kId); break;
        case DF::etRating: r->setRatingIntValue(0, stored.toInt(), kId); break;
        case DF::etString:
        case DF::etText:
        case DF::etCategory: c.fx.setText(r, 0, stored.toString()); break;
        case DF::etTags: {
            // QVariant carries the positions as a list of variants, while the setter takes plain
            // ints.
            QList<int> ids;
            for (const QVariant& v : stored.toList()) {
                ids.append(v.toInt());
            }
            r->setListIntValue(0, ids, kId);
            break;
        }
        case DF::etAuthors: r->setListStringValue(0, stored.toStringList(), kId); break;
        case DF::etFixedCategory: r->setFixedCategoryStringValue(0, stored.toString(), kId); break;
        case DF::etLocation:
            // at() needs both entries to exist, so a location case has to store exactly the two
            // numbers in the order in which they are shown.
            r->setSdtLocation(0, stored.toList().at(0).toDouble(), stored.toList().at(1).toDouble(), kId);
            break;
        default: break;
        }
        QCOMPARE(c.at(0, Qt::DisplayRole).toString(), display);
        const QVariant sv = c.at(0, g_nItemStrValueDataRole);
        // Validity is compared first, so that a case expecting no sort value ends here and the
        // type check below runs on real values.
        QCOMPARE(sv.isValid(), sortValue.isValid());
        if (sortValue.isValid()) {
            // QVariant treats numbers of different types as equal, so 3 and 3.0 would pass the
            // next comparison. Checking the type as well catches a rating that comes back as a
            // double.
            QCOMPARE(sv.userType(), sortValue.userType());
            QCOMPARE(sv, sortValue);
        }
    }

    // With the property set, a name of three or more words is shown as its third word followed by
    // the first two. "A B C D" therefore gives "C A B", without the fourth word. Two words swap
    // places, and a single word such as "Plato" stays as it is.
    void authorsReversedDisplay_data() {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("display");
        QTest::addRow("set, three words") << "true" << QStringList{"A B C"} << "C A B";
        QTest::addRow("set, four words") << "true" << QStringList{"A B C D"} << "C A B";
        QTest::addRow("set, two names") << "true" << QStringList{"John Smith", "Plato"} << "Smith John; Plato";
        // The property counts as set for the exact text "true". The comparison is case-sensitive,
        // so "TRUE" leaves the names in their stored order.
        QTest::addRow("other value is not set") << "TRUE" << QStringList{"A B C"} << "A B C";
    }
    void authorsReversedDisplay() {
        QFETCH(QString, property);
        QFETCH(QStringList, names);
        QFETCH(QString, display);
        OneCell c(DF::etAuthors);
        // The property belongs to the database and not to the column. It is set after the provider
        // was built, so it has to be looked up when the cell is read.
        c.fx.df->doc.docProperties.insert(QStringLiteral("rew_author_name"), property);
        c.add()->setListStringValue(0, names, kId);
        QCOMPARE(c.at(0, Qt::DisplayRole).toString(), display);
    }

    // A formula result can be a number or a text. The sort value is the text where there is one
    // and the number otherwise: the first record has 4.5 and an empty text and gives 4.5, the
    // second has 0 and "big" and gives "big".
    void formulaSortValue() {
        OneCell c(DF::etFormula);
        DF::slinedata* number = c.add();
        DF::slinedata* text = c.add();
        number->setSdtFormula(0, DF::SDTFormula(4.5, QString(), QString(), QString(), 0, QString(), kId), kId);
        text->setSdtFormula(0, DF::SDTFormula(0, QStringLiteral("big"), QString(), QString(), 0, QString(), kId), kId);
        QCOMPARE(c.at(0, g_nItemStrValueDataRole), QVariant(4.5));
        QCOMPARE(c.at(1, g_nItemStrValueDataRole), QVariant(QStringLiteral("big")));
        QCOMPARE(c.at(1, Qt::DisplayRole).toString(), QStringLiteral("big"));
    }

    // The expected numbers are Qt alignment flags: 0x80 is vertical centring, combined with 0x01
    // for left, 0x04 for horizontal centring or 0x02 for right. A setting outside 0 to 2 gives an
    // invalid value, which leaves the alignment to the view.
    void alignment_data() {
        QTest::addColumn<int>("align");
        QTest::addColumn<QVariant>("expected");
        QTest::addRow("left") << 0 << QVariant(0x81);
        QTest::addRow("centre") << 1 << QVariant(0x84);
        QTest::addRow("right") << 2 << QVariant(0x82);
        QTest::addRow("unknown") << 3 << QVariant();
        QTest::addRow("negative") << -1 << QVariant();
    }
    void alignment() {
        QFETCH(int, align);
        QFETCH(QVariant, expected);
        GridFixture fx;
        fx.addColumn(DF::etString, "s", {}, align);
        fx.finish();
        fx.addRecord();
        DataGridModel model(new DataFileGridDataProvider(fx.df.get()), true);
        const QVariant v = model.data(model.index(0, 0), Qt::TextAlignmentRole);
        // An invalid QVariant converts to 0, so validity is checked by itself before the flags are
        // compared as ints.
        QCOMPARE(v.isValid(), expected.isValid());
        if (expected.isValid()) {
            QCOMPARE(v.toInt(), expected.toInt());
        }
    }

    // Grid columns and database fields are numbered separately. The field "notInGrid" lies between
    // the two columns, so grid column 1 has to be traced back to its field by the index that
    // addColumn() returned.
    void cellAndHeaderRoles() {
        GridFixture fx;
        fx.addColumn(DF::etString, "title");
        fx.addField(DF::etString, "notInGrid");
        const int price = fx.addColumn(DF::etNumber, "price");
        fx.df->doc.docHeader[price].caption = QStringLiteral("Price");
        fx.df->doc.docHeader[price].colWidth = 140;
        // Position 0 in the list means that the column is hidden, which columnHidden(1) confirms
        // further down.
        fx.df->doc.docHeader[price].listPos = 0;
        fx.finish();
        DF::slinedata* r0 = fx.addRecord();
        fx.addRecord();
        DataGridModel model(new DataFileGridDataProvider(fx.df.get()), true);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.columnCount(), 2);
        const QModelIndex c00 = model.index(0, 0);
        const QModelIndex c01 = model.index(0, 1);
        // The cell hands out the record's key, not its row, and getIndex() turns the key back into
        // the row. The first column alone carries the key: the same role on column 1 is invalid.
        QCOMPARE(model.data(c00, g_nDocLineIDDataRole), QVariant(r0->key));
        QCOMPARE(fx.df->getIndex(model.data(c00, g_nDocLineIDDataRole).toInt()), 0);
        QVERIFY(!model.data(c01, g_nDocLineIDDataRole).isValid());
        QCOMPARE(model.data(c01, g_nDocHeaderIDDataRole), QVariant(QStringLiteral("price")));
        QCOMPARE(model.data(c00, Qt::FontRole).value<QFont>(), QGuiApplication::font());
        const QPalette pal = QGuiApplication::palette();
        // The brush depends on the palette's current colour group, so the expected value is taken
        // from the same group and not from a fixed one.
        QCOMPARE(model.data(c00, Qt::BackgroundRole).value<QBrush>(), pal.brush(pal.currentColorGroup(), QPalette::Base));
        QVERIFY(!model.data(c00, Qt::ToolTipRole).isValid());
        // The card descriptor of the row; without a container, no card state.
        const itemView card = itemView::fromVariant(model.data(c01, g_nListItemViewRole));
        // The card was asked for through column 1 and still names the record of row 0, so a caller
        // need not go to the first column for it.
        QCOMPARE(card.dataFile, fx.df.get());
        QCOMPARE(card.key, r0->key);
        QVERIFY(!card.cardScale);

        QCOMPARE(model.headerData(1, Qt::Horizontal), QVariant(QStringLiteral("Price")));
        QCOMPARE(model.headerData(1, Qt::Horizontal, g_nColnamesfIdxRole), QVariant(price));
        QCOMPARE(model.headerData(1, Qt::Horizontal, g_nColumnListPriorityRole), QVariant(0));
        QCOMPARE(model.headerData(0, Qt::Horizontal, g_nColumnListPriorityRole), QVariant(100));
        QCOMPARE(model.columnWidth(1), 140);
        QVERIFY(model.columnHidden(1));
        QVERIFY(!model.columnHidden(0));

        // A provider without a model shows what it answers by itself. Vertical headers and
        // sections outside 0 and 1 give an invalid value, so with two columns both 2 and -1 are
        // refused.
        DataFileGridDataProvider provider(fx.df.get());
        QVERIFY(!provider.headerData(0, Qt::Vertical, Qt::DisplayRole).isValid());
        QVERIFY(!provider.headerData(2, Qt::Horizontal, Qt::DisplayRole).isValid());
        QVERIFY(!provider.headerData(-1, Qt::Horizontal, Qt::DisplayRole).isValid());
        // The model shows an empty header text where the provider has none.
        QCOMPARE(model.headerData(0, Qt::Vertical), QVariant(QString()));
    }

    // A record can hold fewer values than the database has fields. A cell past its end must give
    // an invalid value in the roles tried here, not read beyond the list.
    void shortRecordGivesInvalidCells() {
        GridFixture fx;
        fx.addColumn(DF::etString, "a");
        fx.addColumn(DF::etString, "b");
        fx.finish();
        DF::slinedata* r = fx.addRecord();
        // takeLast() only removes the pointer from the list, so the test has to delete the holder
        // itself. The cast gives delete the concrete type, which has to match the type of column
        // "b".
        delete static_cast<DF::SDTString*>(r->fields.takeLast()); // the String holder of "b"
        DataGridModel model(new DataFileGridDataProvider(fx.df.get()), true);
        for (int role : {int(Qt::DisplayRole), g_nItemStrValueDataRole, int(Qt::TextAlignmentRole),
                         g_nDocHeaderIDDataRole, int(Qt::FontRole), int(Qt::BackgroundRole)}) {
            // The role number becomes the failure message, since the loop would otherwise not show
            // which role failed.
            QVERIFY2(!model.data(model.index(0, 1), role).isValid(), qPrintable(QString::number(role)));
        }
        // The counter-check: the first cell of the same record still answers, so the invalid
        // values come from the missing field and not from the row.
        QVERIFY(model.data(model.index(0, 0), Qt::FontRole).isValid());
    }

    // `hidden` has one entry per record, in the order in which categoryFilter() adds them, so its
    // length also tells how many records there are.
    void categoryFilter_data() {
        QTest::addColumn<bool>("tags");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QList<bool>>("hidden");
        // Category records: "Art", "Artist", "" ; Tags records: {Art}, {Artist}, {}, {Art, Artist}
        QTest::addRow("category value") << false << "Art" << QList<bool>{false, true, true};
        // An empty value selects the records that have no category, so the two with a text are
        // hidden.
        QTest::addRow("category uncategorized") << false << "" << QList<bool>{true, true, false};
        // "Art" is also the beginning of "Artist". The record tagged with "Artist" alone is hidden
        // all the same, because the tag is looked up and its position compared, not the text
        // searched.
        QTest::addRow("tag by id, not substring") << true << "Art" << QList<bool>{false, true, true, false};
        QTest::addRow("tag other") << true << "Artist" << QList<bool>{true, false, true, false};
        // An empty value keeps the record whose tag list is empty and hides those with at least
        // one tag.
        QTest::addRow("tags uncategorized") << true << "" << QList<bool>{true, true, false, true};
    }
    void categoryFilter() {
        QFETCH(bool, tags);
        QFETCH(QString, value);
        QFETCH(QList<bool>, hidden);
        GridFixture fx;
        const int f = tags ? fx.addColumn(DF::etTags, "t", {"Art", "Artist"}) : fx.addColumn(DF::etCategory, "c");
        fx.finish();
        if (tags) {
            // The last record stores its tags as 1, 0, against the order of the value list. It has
            // to pass for either tag, wherever the tag stands in the record.
            for (const QList<int>& ids : {QList<int>{0}, QList<int>{1}, QList<int>{}, QList<int>{1, 0}}) {
                fx.addRecord()->setListIntValue(f, ids, "t");
            }
        } else {
            for (const char* text : {"Art", "Artist", ""}) {
                fx.setText(fx.addRecord(), f, QString::fromUtf8(text));
            }
        }
        FixedCategoryChoice choice;
        // The provider gets the address of `choice`, not a copy. The fields set further down
        // therefore act on the provider already built, and `choice` has to outlive it.
        DataFileGridDataProvider provider(fx.df.get(), &choice);
        for (int i = 0; i < hidden.size(); ++i) {
            // A choice as it is constructed hides no row, so the first loop shows that later
            // hiding comes from the filter.
            QVERIFY(!provider.rowHidden(i)); // "All"
        }
        choice.field = f;
        choice.value = value;
        for (int i = 0; i < hidden.size(); ++i) {
            QVERIFY2(provider.rowHidden(i) == hidden.at(i), qPrintable(QString::number(i)));
        }
        // A row outside the records counts as hidden. With three category records that is row 3,
        // the first one past the end, and also -1.
        QVERIFY(provider.rowHidden(hidden.size()));
        QVERIFY(provider.rowHidden(-1));
    }

    // No category choice is passed to the provider here, so the database's own filter is what
    // hides the second row.
    void databaseFilterHidesRows() {
        GridFixture fx;
        const int f = fx.addColumn(DF::etString, "s");
        fx.finish();
        fx.setText(fx.addRecord(), f, "keep");
        fx.setText(fx.addRecord(), f, "drop");
        DF::sFormulaElement cond;
        cond.op = DF::foEqual;
        cond.fieldIndex = f;
        // Both texts get the same value, so the condition means the same whichever of them is
        // compared.
        cond.value = cond.valueNoModified = QStringLiteral("keep");
        cond.caseSensitive = true;
        DF::sFilter filter;
        filter.elements.append(cond);
        fx.df->doc.filters.append(filter);
        // Makes the filter just appended the active one. Without it the filter would merely be in
        // the list.
        fx.df->localData.filterId = 2;
        DataFileGridDataProvider provider(fx.df.get());
        QVERIFY(!provider.rowHidden(0));
        QVERIFY(provider.rowHidden(1));
    }

    // Each pair is compared in both directions. One true and one false gives an order, two false
    // mean that the cells are equal, and two true would not be an order at all.
    void lessThanOrder_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("a");
        QTest::addColumn<QVariant>("b");
        QTest::addColumn<bool>("aLess");
        QTest::addColumn<bool>("bLess");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::addRow("numbers") << int(DF::etNumber) << QVariant(2.0) << QVariant(10.0) << true << false;
        QTest::addRow("equal numbers") << int(DF::etNumber) << QVariant(1.0) << QVariant(1.0) << false << false;
        // The plain < is false both ways when NaN takes part, which would make NaN equal to every
        // number and break the strict order that sorting needs. NaN is therefore placed after all
        // numbers, even after -1e300, and two NaN are equal.
        QTest::addRow("NaN sorts last") << int(DF::etNumber) << QVariant(nan) << QVariant(-1e300) << false << true;
        QTest::addRow("NaN equals NaN") << int(DF::etNumber) << QVariant(nan) << QVariant(nan) << false << false;
        QTest::addRow("integers") << int(DF::etInteger) << QVariant(-3) << QVariant(2) << true << false;
        // The comparison goes by character code and knows no language or case: "Z" is 0x5A and "a"
        // is 0x61, so "Z" comes first.
        QTest::addRow("strings by code unit") << int(DF::etString) << QVariant("Z") << QVariant("a") << true << false;
        // Digits in a string are compared one by one. "1" is less than "9", which puts "10" before
        // "9".
        QTest::addRow("no natural order") << int(DF::etString) << QVariant("10") << QVariant("9") << true << false;
        // The year is in the high bits, so comparing the packed ints gives the order in time: the
        // last day of 2020 is less than the first day of 2021 although its month and day are
        // greater.
        QTest::addRow("dates") << int(DF::etDate) << QVariant((2020 << 16) | (12 << 8) | 31)
                               << QVariant((2021 << 16) | (1 << 8) | 1) << true << false;
        QTest::addRow("ratings") << int(DF::etRating) << QVariant(0) << QVariant(3) << true << false;
        // The sort values are "Adams Zed" and "Brown Amy". By the displayed names the order would
        // be the opposite.
        QTest::addRow("authors by surname") << int(DF::etAuthors) << QVariant(QStringList{"Zed Adams"})
                                            << QVariant(QStringList{"Amy Brown"}) << true << false;
        QTest::addRow("authors empty first") << int(DF::etAuthors) << QVariant(QStringList())
                                             << QVariant(QStringList{"Amy"}) << true << false;
        // Image lists and icons hold nothing to compare, so neither record may come before the
        // other.
        QTest::addRow("image lists equal") << int(DF::etImageList) << QVariant() << QVariant() << false << false;
        QTest::addRow("icons equal") << int(DF::etIcon) << QVariant() << QVariant() << false << false;
    }
    void lessThanOrder() {
        QFETCH(int, type);
        QFETCH(QVariant, a);
        QFETCH(QVariant, b);
        QFETCH(bool, aLess);
        QFETCH(bool, bLess);
        OneCell c{DF::EntryTypes(type)};
        // The order of the list matters: `a` becomes row 0 and `b` row 1, which the two
        // comparisons at the end rely on.
        for (const QVariant& v : {a, b}) {
            DF::slinedata* r = c.add();
            switch (type) {
            case DF::etNumber: r->setDoubleValue(0, v.toDouble(), kId); break;
            case DF::etInteger: r->setIntValue(0, v.toInt(), DF::etInteger, kId); break;
            case DF::etDate: r->setDateIntValue(0, v.toInt(), kId); break;
            case DF::etRating: r->setRatingIntValue(0, v.toInt(), kId); break;
            case DF::etString: c.fx.setText(r, 0, v.toString()); break;
            case DF::etAuthors: r->setListStringValue(0, v.toStringList(), kId); break;
            default: break;
            }
        }
        QCOMPARE(c.less(0, 1), aLess);
        QCOMPARE(c.less(1, 0), bLess);
    }

    // The result tells whether the provider went over to another database. A null pointer and the
    // database already in use both give false and leave it where it was.
    void internalModelChange() {
        GridFixture one;
        one.addColumn(DF::etString, "s");
        one.finish();
        // This database gets one record and the other none, so the row count of 0 at the end can
        // only come from the new database.
        one.addRecord();
        GridFixture two;
        two.addColumn(DF::etString, "s");
        two.finish();
        DataFileGridDataProvider provider(one.df.get());
        QVERIFY(!provider.internalModelChange(nullptr));
        QVERIFY(!provider.internalModelChange(one.df.get()));
        QCOMPARE(provider.dataFile(), one.df.get());
        QVERIFY(provider.internalModelChange(two.df.get()));
        QCOMPARE(provider.dataFile(), two.df.get());
        QCOMPARE(provider.rowCount(QModelIndex()), 0);
    }
};
HX_TEST(TestGridProvider)
#include "tst_gridprovider.moc"
