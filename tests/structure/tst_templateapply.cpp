// Applying the template editor's working copies: value conversion between
// types, the parts of a definition an existing field takes, new, re-added
// and deleted fields, and the saved file as an independent reader sees it.
#include "structure/TemplateApply.h"
#include "tests/common/HxTest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cmath>
#include <limits>
#include <memory>

namespace {

using C = CDataFile;
using Def = C::sdtype;

// Builds a definition with the id doubling as caption, enough for tests that tell fields apart by
// id and type.
Def field(const QString& id, int type) {
    Def def;
    def.fieldId = id;
    def.type = type;
    def.caption = id;
    def.page = 1;
    return def;
}

// Builds a database in memory. The definitions must be in docHeader before construcDataLine()
// runs, since it is handed only the record and needs them to create one holder per field. Slot i
// of the template record and of each record then belongs to definition i, which the tests rely on
// when they address values by slot.
std::unique_ptr<C> database(const QVector<Def>& fields, int records) {
    auto db = std::make_unique<C>(nullptr, nullptr, false);
    db->doc.docHeader = fields;
    db->construcDataLine(db->doc.defaultLine);
    for (int i = 0; i < records; ++i) {
        auto* record = new C::slinedata;
        db->construcDataLine(record);
        db->doc.records.append(record);
    }
    return db;
}

// Writes a value of the type into slot 0 from a variant (Location: a list of
// two doubles; String and Text: text, or a list of text and search copy).
void setValue(C::slinedata* r, int type, const QVariant& v) {
    // The holder's own name is passed back to the setters, so callers need not know the field's
    // id.
    const QString id = r->getFieldName(0);
    switch (type) {
    case C::etNumber:
        r->setDoubleValue(0, v.toDouble(), id);
        break;
    case C::etLocation: {
        const QVariantList pair = v.toList();
        r->setSdtLocation(0, pair.at(0).toDouble(), pair.at(1).toDouble(), id);
        break;
    }
    case C::etFormula: {
        // A formula's result is written straight into its holder, so the test decides the old
        // value without any formula being evaluated.
        auto* f = static_cast<C::SDTFormula*>(r->getField(0));
        f->value = v.toDouble();
        break;
    }
    case C::etString:
    case C::etText: {
        auto* s = static_cast<C::SDTString*>(r->getField(0));
        // value() gives an empty string for an index past the end, so a lone text is enough and
        // leaves the search copy empty.
        const QStringList parts = v.toStringList();
        s->value = parts.value(0);
        s->valueNoModified = parts.value(1);
        break;
    }
    case C::etCategory:
        r->setCategoryStringValue(0, v.toString(), id);
        break;
    // The remaining types used as a source, such as Integer, Date and Time, hold a plain int;
    // dates and times are packed as in date().
    default:
        r->setIntValue(0, v.toInt(), C::EntryTypes(type), id);
        break;
    }
}

// Reads slot 0 as the given type, in the same shape as the expected column: texts come back as
// value and search copy, locations as two doubles. The casts below hold only for a holder of that
// type.
QVariant valueOf(const C::slinedata* r, int type) {
    const C::SDT_ClassName* h = r->getFieldExt(0, C::EntryTypes(type), QString());
    // Without a holder a readable text is returned, so the comparison fails with a message instead
    // of the test crashing on a null pointer.
    if (!h) {
        return QStringLiteral("no holder");
    }
    switch (type) {
    case C::etNumber:
        return static_cast<const C::SDTNumber*>(h)->value;
    case C::etLocation: {
        const auto* loc = static_cast<const C::SDTLocation*>(h);
        return QVariantList{loc->latitude, loc->longitude};
    }
    case C::etString:
    case C::etText: {
        const auto* s = static_cast<const C::SDTString*>(h);
        return QStringList{s->value, s->valueNoModified};
    }
    case C::etCategory:
    case C::etFixedCategory:
        return static_cast<const C::SDTStringBase*>(h)->value;
    default:
        return static_cast<const C::SDTInteger*>(h)->value;
    }
}

// Packs a date the way the holders store it: year, month and day at steps of 65536, 256 and 1. 5
// March 2021 is 2021 * 65536 + 3 * 256 + 5 = 132449029. Times use the same layout with hour,
// minute and second.
int date(int y, int m, int d) {
    return y * 65536 + m * 256 + d;
}

// The two-part list that setValue() takes and valueOf() returns for String and Text. The search
// copy is empty unless given.
QStringList text(const QString& value, const QString& search = QString()) {
    return {value, search};
}

// Saves through QSaveFile, which puts the file in place only on commit(). When save() fails,
// commit() is skipped and no file appears under the name. The folder must end in a slash, as the
// name is simply appended to it.
bool saveApplied(C& db, const QString& folder, const QString& name) {
    QSaveFile file(folder + name);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    QDataStream out(&file);
    return db.save(out, folder, name, false, true) && file.commit();
}

// Searches every slot by field name, so a holder left behind is found even if it has moved to
// another slot. Empty slots are skipped.
bool holds(const C::slinedata* r, const QString& id) {
    for (const C::SDT_ClassName* h : r->fields) {
        if (h && h->fieldName == id) {
            return true;
        }
    }
    return false;
}

} // namespace

// The tests share one pattern: build a database, change a copy of its definitions, pass that copy
// to TemplateApply::apply() and look at definitions, records and template record afterwards. Old
// and new fields are matched by id.
class TestTemplateApply : public QObject {
    Q_OBJECT
private slots:
    // Each row puts the old value into a one-field database and names the type to switch to.
    // Numbers become texts with six significant digits, so 1234567 turns into "1.23457e+06". The
    // last column switches on the "Ignore diaeresis" property.
    void conversion_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<QVariant>("old");
        QTest::addColumn<int>("to");
        QTest::addColumn<QVariant>("expected");
        QTest::addColumn<bool>("ignoreDiaeresis");
        const int S = C::etString;
        // Texts to numbers.
        QTest::addRow("12.5 to Number") << S << QVariant(text("12.5")) << 0 << QVariant(12.5) << false;
        QTest::addRow("12.5 to Integer") << S << QVariant(text("12.5")) << 1 << QVariant(13) << false;
        // Halves round upwards, not away from zero: 12.5 gives 13 but -12.5 gives -12.
        QTest::addRow("-12.5 to Integer") << S << QVariant(text("-12.5")) << 1 << QVariant(-12) << false;
        // A text that is not a number gives 0 and does not stop the conversion.
        QTest::addRow("abc to Number") << S << QVariant(text("abc")) << 0 << QVariant(0.0) << false;
        QTest::addRow("blanks around") << S << QVariant(text(" 3.5 ")) << 0 << QVariant(3.5) << false;
        QTest::addRow("Category 7 to Integer") << int(C::etCategory) << QVariant(QStringLiteral("7")) << 1
                                               << QVariant(7) << false;
        // Numbers to texts.
        QTest::addRow("1234567 to String") << 0 << QVariant(1234567.0) << S
                                           << QVariant(text("1.23457e+06")) << false;
        QTest::addRow("42 to String") << 1 << QVariant(42) << S << QVariant(text("42")) << false;
        // The search copy stays empty for a converted number even with the property switched on.
        QTest::addRow("Number search copy empty") << 0 << QVariant(2.0) << S << QVariant(text("2")) << true;
        // Dates and times.
        QTest::addRow("Date to String") << 2 << QVariant(date(2021, 3, 5)) << S << QVariant(text("05.03.2021"))
                                        << false;
        QTest::addRow("String to Date") << S << QVariant(text("05.03.2021")) << 2 << QVariant(date(2021, 3, 5))
                                        << false;
        // An unreadable date becomes 0, which differs from the 1 January 2000 that a new field
        // starts with.
        QTest::addRow("abc to Date") << S << QVariant(text("abc")) << 2 << QVariant(0) << false;
        // An unreadable time has -1 for hour, minute and second, and packing these gives -65536 -
        // 256 - 1 = -65793.
        QTest::addRow("abc to Time") << S << QVariant(text("abc")) << 16 << QVariant(-65793) << false;
        // The text holds only hours and minutes, so the 30 seconds are lost; the way back in the
        // next row gives 14:05:00.
        QTest::addRow("Time to String") << 16 << QVariant(14 * 65536 + 5 * 256 + 30) << S
                                        << QVariant(text("14:05")) << false;
        QTest::addRow("String to Time") << S << QVariant(text("14:05")) << 16 << QVariant(14 * 65536 + 5 * 256)
                                        << false;
        // A number is not taken as a packed date; the result is 0 and not 5.
        QTest::addRow("Number to Date") << 0 << QVariant(5.0) << 2 << QVariant(0) << false;
        // Locations.
        QTest::addRow("Location to String") << 15 << QVariant(QVariantList{48.5, 7.25}) << S
                                            << QVariant(text("48.5 7.25")) << false;
        // A run of blanks counts as one separator and numbers after the second are ignored, so "1
        // 2 3" gives 1 and 2.
        QTest::addRow("three numbers to Location") << S << QVariant(text("1  2 3")) << 15
                                                   << QVariant(QVariantList{1.0, 2.0}) << false;
        // A location needs two numbers. With one, both parts are 0 and the 7 is not used as
        // latitude.
        QTest::addRow("one number to Location") << S << QVariant(text("7")) << 15
                                                << QVariant(QVariantList{0.0, 0.0}) << false;
        // Types that carry nothing over.
        QTest::addRow("7 to Rating") << S << QVariant(text("7")) << 10 << QVariant(1) << false;
        // Search copies.
        QTest::addRow("String to Text keeps copy") << S << QVariant(text("Äpfel", "Apfel")) << 4
                                                   << QVariant(text("Äpfel", "Apfel")) << true;
        // With the property off the old search copy "Apfel" is dropped and the new one equals the
        // text itself.
        QTest::addRow("copy is the text otherwise") << S << QVariant(text("Äpfel", "Apfel")) << 4
                                                    << QVariant(text("Äpfel", "Äpfel")) << false;
        // Formula results and numbers beyond an int.
        QTest::addRow("Formula to Integer") << 14 << QVariant(41.5) << 1 << QVariant(42) << false;
        // A formula result is rounded to a whole number before it becomes text, with halves going
        // up again: -2.5 turns into "-2".
        QTest::addRow("Formula to String") << 14 << QVariant(-2.5) << S << QVariant(text("-2")) << false;
        // NaN has no int to round to, so it is turned into 0.
        QTest::addRow("NaN to Integer") << 0 << QVariant(std::nan("")) << 1 << QVariant(0) << false;
        // 1e12 is far above the int maximum of 2147483647, so the result stops at that limit; the
        // next row does the same at the lower end.
        QTest::addRow("huge to Integer") << 0 << QVariant(1e12) << 1
                                         << QVariant(std::numeric_limits<int>::max()) << false;
        QTest::addRow("-huge to Integer") << 0 << QVariant(-1e12) << 1
                                          << QVariant(std::numeric_limits<int>::min()) << false;
    }
    void conversion() {
        QFETCH(int, from);
        QFETCH(QVariant, old);
        QFETCH(int, to);
        QFETCH(QVariant, expected);
        QFETCH(bool, ignoreDiaeresis);
        auto db = database({field(QStringLiteral("f"), from)}, 1);
        if (ignoreDiaeresis) {
            db->doc.docProperties.insert(QStringLiteral("Ignore diaeresis"), QStringLiteral("1"));
        }
        setValue(db->doc.records.first(), from, old);
        // A copy, so changing the type here leaves docHeader at the old type until apply()
        // compares the two.
        QVector<Def> working = db->doc.docHeader;
        working[0].type = to;
        TemplateApply::apply(db.get(), working, db->doc.forms);
        QCOMPARE(db->doc.docHeader.at(0).type, to);
        QCOMPARE(valueOf(db->doc.records.first(), to), expected);
        // The template record gets the new type's default, not a conversion.
        const C::SDT_ClassName* defaults = db->doc.defaultLine->getField(0);
        QVERIFY(defaults);
        QCOMPARE(defaults->type, to);
        // Still one holder: the converted one takes the old one's place and is not added beside
        // it.
        QCOMPARE(db->doc.records.first()->fieldsSize(), 1);
    }

    // Which parts an existing field takes from the working copy.
    void existingFieldTakesEditedParts() {
        // The values of a Tags field are not taken from the working copy, whereas those of a
        // Category field are. The two fields are edited alike to show the difference.
        Def tags = field(QStringLiteral("tags"), C::etTags);
        tags.values = QStringList{QStringLiteral("red"), QStringLiteral("blue")};
        Def cat = field(QStringLiteral("cat"), C::etCategory);
        cat.values = QStringList{QStringLiteral("a")};
        // listPos and spareText1 are set in the database and cleared in the working copy below;
        // the checks at the end expect the database's own values to survive.
        cat.listPos = 4;
        cat.spareText1 = QStringLiteral("list name");
        auto db = database({tags, cat}, 2);
        QVector<Def> working = db->doc.docHeader;
        working[0].values = QStringList{QStringLiteral("edited")};
        working[1].values = QStringList{QStringLiteral("b"), QStringLiteral("c")};
        working[1].caption = QStringLiteral("Kind");
        // Two numbers packed into one int, 5 + 6 * 256 = 1541, which must arrive unchanged.
        working[1].editPos = 5 + 6 * 256;
        working[1].properties.insert(QStringLiteral("Edit/Align"), QStringLiteral("left"));
        working[1].listPos = 0;
        working[1].spareText1.clear();
        TemplateApply::apply(db.get(), working, db->doc.forms);
        QCOMPARE(db->doc.docHeader.at(0).values, tags.values);
        // apply() also writes to the list it is given: the "edited" tag is replaced there by the
        // database's values, so the working copy matches the result.
        QCOMPARE(working.at(0).values, tags.values);
        const Def& after = db->doc.docHeader.at(1);
        QCOMPARE(after.values, (QStringList{QStringLiteral("b"), QStringLiteral("c")}));
        QCOMPARE(after.caption, QStringLiteral("Kind"));
        QCOMPARE(after.editPos, 5 + 6 * 256);
        QCOMPARE(after.properties.value(QStringLiteral("Edit/Align")), QStringLiteral("left"));
        QCOMPARE(after.listPos, 4);
        QCOMPARE(after.spareText1, QStringLiteral("list name"));
    }

    // A field deleted and added again with the same id before Ok is the same
    // field: its values stay, converted to the new type.
    void reAddedIdKeepsValues() {
        auto db = database({field(QStringLiteral("a"), C::etString), field(QStringLiteral("n"), C::etString)}, 1);
        C::slinedata* r = db->doc.records.first();
        r->setStringValue(1, QStringLiteral("12"), C::etString, QStringLiteral("n"));
        // The second definition is made from scratch and shares only the id with the old one. As
        // the match is by id, the text "12" is kept and becomes the Integer 12 in the same slot.
        QVector<Def> working{db->doc.docHeader.at(0), field(QStringLiteral("n"), C::etInteger)};
        TemplateApply::apply(db.get(), working, db->doc.forms);
        QCOMPARE(db->doc.docHeader.size(), 2);
        QCOMPARE(r->getIntValue(1, C::etInteger, QStringLiteral("n")), 12);
    }

    // A new field gets a default holder after the existing ones.
    void newFieldGetsDefaults() {
        auto db = database({field(QStringLiteral("a"), C::etString)}, 3);
        QVector<Def> working = db->doc.docHeader;
        // Appended at the end, so its holder is expected in slot 1, behind that of "a".
        working.append(field(QStringLiteral("when"), C::etDate));
        QVector<C::sForm> pages{{QStringLiteral("Main"), QIcon()}, {QStringLiteral("More"), QIcon()}};
        TemplateApply::apply(db.get(), working, pages);
        QCOMPARE(db->doc.docHeader.size(), 2);
        for (const C::slinedata* r : db->doc.records) {
            QCOMPARE(r->fieldsSize(), 2);
            // A new Date field starts at 1 January 2000 in every existing record.
            QCOMPARE(r->getIntValue(1, C::etDate, QStringLiteral("when")), date(2000, 1, 1));
        }
        QCOMPARE(db->doc.defaultLine->fieldsSize(), 2);
        // The database had no pages of its own set up here; after apply() it holds the two that
        // were passed in.
        QCOMPARE(db->doc.forms.size(), 2);
        QCOMPARE(db->doc.forms.at(1).name, QStringLiteral("More"));
    }

    // Two deleted fields, next to each other or apart: no holder of either
    // is left, the others keep their values, and the saved file read by the
    // independent reader holds one value per definition.
    void deletingTwoFields_data() {
        QTest::addColumn<QStringList>("deleted");
        // Neighbours are the harder case when slots are removed one by one: once slot 1 is gone,
        // "c" slides from slot 2 to 1, and a loop that moves on to slot 2 would pass over it.
        QTest::addRow("adjacent") << QStringList{QStringLiteral("b"), QStringLiteral("c")};
        QTest::addRow("apart") << QStringList{QStringLiteral("a"), QStringLiteral("c")};
    }
    void deletingTwoFields() {
        QFETCH(QStringList, deleted);
        const QStringList ids{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")};
        QVector<Def> fields;
        for (const QString& id : ids) {
            fields.append(field(id, C::etString));
        }
        auto db = database(fields, 2);
        for (C::slinedata* r : db->doc.records) {
            for (int i = 0; i < ids.size(); ++i) {
                // Each value names its field and record, such as "a0" or "d1", so a value that
                // ends up under the wrong field or record shows at once.
                r->setStringValue(i, ids.at(i) + QString::number(db->doc.records.indexOf(r)), C::etString, ids.at(i));
            }
        }
        // The working copy simply leaves the deleted definitions out; apply() learns of a deletion
        // from the id no longer being there.
        QVector<Def> working;
        QStringList kept;
        for (const Def& def : fields) {
            if (!deleted.contains(def.fieldId)) {
                working.append(def);
                kept.append(def.fieldId);
            }
        }
        TemplateApply::apply(db.get(), working, db->doc.forms);
        QCOMPARE(db->doc.docHeader.size(), 2);
        for (const C::slinedata* r : db->doc.records) {
            for (const QString& id : deleted) {
                QVERIFY2(!holds(r, id), qPrintable(id));
            }
        }
        QVERIFY(!holds(db->doc.defaultLine, deleted.first()));

        // The directory and the saved file in it are removed when dir goes out of scope, also when
        // a check ends the test early.
        QTemporaryDir dir;
        const QString folder = dir.path() + QLatin1Char('/');
        QVERIFY(saveApplied(*db, folder, QStringLiteral("applied.hx")));
        QByteArray out;
        QByteArray err;
        // The script is a reader of its own, so an error that saving and loading might share
        // inside the program would not cancel out here. An exit code of 0 is required before its
        // output is parsed.
        QCOMPARE(hxtest::runPython(QStringLiteral("../database/hxfile.py"),
                                   {QStringLiteral("dump"), folder + QStringLiteral("applied.hx")}, &out, &err),
                 0);
        // Output that is not valid JSON yields an empty object, which then fails the size checks
        // below.
        const QJsonObject dump = QJsonDocument::fromJson(out).object();
        QCOMPARE(dump.value(QStringLiteral("fields")).toArray().size(), 2);
        const QJsonArray records = dump.value(QStringLiteral("records")).toArray();
        QCOMPARE(records.size(), 2);
        for (int n = 0; n < records.size(); ++n) {
            // One value per remaining definition, in their order: with "b" and "c" deleted, record
            // 1 must read "a1", "d1". A holder left over would shift the values or add one.
            QJsonArray expected;
            for (const QString& id : kept) {
                expected.append(id + QString::number(n));
            }
            QCOMPARE(records.at(n).toObject().value(QStringLiteral("values")).toArray(), expected);
        }
    }

    // A database without records changes only its definitions, template
    // record and pages.
    void emptyDatabase() {
        auto db = database({field(QStringLiteral("a"), C::etString)}, 0);
        // One existing field changes its type and one is new, so both paths run with no record to
        // convert.
        QVector<Def> working{field(QStringLiteral("a"), C::etNumber), field(QStringLiteral("b"), C::etTags)};
        TemplateApply::apply(db.get(), working, {{QStringLiteral("P"), QIcon()}});
        QCOMPARE(db->doc.docHeader.size(), 2);
        QCOMPARE(db->doc.defaultLine->fieldsSize(), 2);
        // The template record follows the type change even though there are no records.
        QCOMPARE(db->doc.defaultLine->getField(0)->type, int(C::etNumber));
        QCOMPARE(db->doc.forms.size(), 1);
    }
};

// The moc output is included below because the class with Q_OBJECT is defined in this .cpp and not
// in a header.
HX_TEST(TestTemplateApply)
#include "tst_templateapply.moc"
