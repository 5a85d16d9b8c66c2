// The stamps template (kind 23): 28 fields on the pages "Main" and "Item details".
#include "database/CDataFile.h"
#include "structure/BuiltinTemplates.h"
#include "structure/ValueLists.h"

namespace BuiltinTemplates {

namespace {

using E = CDataFile;
// Stands for "no box" in the "thumb" row, whose page is 0. Its zero width and height would give a
// field on a form page no area at all.
constexpr Box kNoStampBox{};

// Belongs to the field "cat". The similar id "categ" is a different field, which takes its values
// from categories().
const QStringList& catalogues() {
    static const QStringList list = {
        "Brusden-White", "Edifil", "Facit", "Fischer", "Lamy", "Ma", "Michel", "Phila India-Manik", "Sacura",
        "Sassone", "Scott", "Stanley Gibbons", "Yang", "Yvert et Tellier", "Zumstein"
    };
    return list;
}

// Offered by the field "media", whose caption in this template is "Material".
const QStringList& materials() {
    static const QStringList list = {
        "Composite", "Gold", "Metallic Foil", "Paper", "Plastic", "Silver", "Wood"
    };
    return list;
}

// With two values this works like a yes/no choice, yet "wtm" is an etCategory and stores text, so
// the wording is part of the data.
const QStringList& watermarks() {
    static const QStringList list = {
        "Absent", "Present"
    };
    return list;
}

// For the field "categ". The entries are close to alphabetical but not strictly so: "Cinderellas"
// stands before "Christmas/Holidays".
const QStringList& categories() {
    static const QStringList list = {
        "Animals", "Animation/Cartoons", "Art", "Architecture", "Awards/Medals", "Cinderellas", "Christmas/Holidays",
        "Cultural Heritages", "Coins", "Europa", "Fakes/Reproductions", "Famous People", "Flags/Coats of Arms",
        "Flowers", "Fruits/Vegetables", "Geography/Places", "Health/Medicine", "Military", "Music", "Nature",
        "Organizations", "Olympics", "Religion", "Sciences", "Space", "Sports", "Stamps", "Transport", "Trees",
        "World Errors"
    };
    return list;
}

// The first twelve entries combine MH, MNH and USED with the same four endings VG, F, VF and XF,
// and the four PB codes return with "-USED" added. A further ending therefore has to be added to
// each group by hand.
const QStringList& stampConditions() {
    static const QStringList list = {
        "MH-VG", "MH-F", "MH-VF", "MH-XF", "MNH-VG", "MNH-F", "MNH-VF", "MNH-XF", "USED-VG", "USED-F", "USED-VF",
        "USED-XF", "PB-UL", "PB-UR", "PB-LL", "PB-LR", "PB-UL-USED", "PB-UR-USED", "PB-LL-USED", "PB-LR-USED",
        "MINT-SHEET", "FDC", "COVER", "MINT-LP", "USED-LP"
    };
    return list;
}

// Issue years on "Date": 1900 to 2011.
const QStringList& issueYears() {
    // The last year is a constant, so the list does not grow with time; later years need a larger
    // second number. The other date of this template, "adate", is a real etDate and has no such
    // list.
    static const QStringList list = ValueLists::years(1900, 2011);
    return list;
}

} // namespace

// This template has its own ids, such as "cat", "loct", "wtm" and "qtyi", and stampsPreview()
// refers to them. The second line of page 1 is tightly packed: "Quantity" covers x 1 to 9,
// "Condition" starts at 11, "Est.Value" at 28, "Denomination" at 37, "Date" at 50 and "Catalogue"
// at 63. One free unit separates neighbours, so widening a box means moving those to its right.
// The rows are not in that sequence, so the boxes have to be compared by their numbers. "Notes" is
// a single etString here, while the books and general templates use etText.
const QVector<FieldRow>& stampsFields() {
    // caption, id, type, page, caption box, editor box, list column, column width, spare number,
    // column flag, preview style, values, currency
    // clang-format off
    static const QVector<FieldRow> rows = {
        {"Title", "title", E::etString, 1, {1, 1, 61, 2}, {1, 3, 61, 4}, 2, 150, 1, 1, 1, nullptr, false},
        {"Thumbnail", "thumb", E::etIcon, 0, kNoStampBox, kNoStampBox, 1, 70, 0, 0, 0, nullptr, false},
        {"Images", "images", E::etImageList, 1, {1, 48, 40, 2}, {1, 50, 80, 16}, 0, 130, 4, 3, 1, nullptr, false},
        {"Country", "country", E::etCategory, 1, {1, 19, 34, 2}, {1, 21, 34, 3}, 0, 60, 3, 1, 0, &ValueLists::countries, false},
        {"Date", "date", E::etCategory, 1, {50, 8, 12, 2}, {50, 10, 12, 3}, 4, 60, 2, 1, 0, issueYears, false},
        {"Code", "id", E::etString, 1, {63, 1, 19, 2}, {63, 3, 19, 4}, 5, 120, 6, 1, 0, nullptr, false},
        {"Status", "stat", E::etFixedCategory, 1, {20, 36, 20, 2}, {20, 38, 20, 3}, 0, 100, 6, 1, 0, &ValueLists::statusShort, false},
        {"Perforations", "perfs", E::etCategory, 1, {60, 14, 10, 2}, {60, 16, 10, 3}, 0, 100, 1, 1, 0, nullptr, false},
        {"Quantity", "quantity", E::etInteger, 1, {1, 8, 9, 2}, {1, 10, 9, 3}, 6, 60, 3, 1, 0, nullptr, false},
        {"Price", "price", E::etNumber, 1, {41, 36, 10, 2}, {41, 38, 10, 3}, 0, 60, 3, 1, 0, nullptr, true},
        {"Est.Value", "value", E::etNumber, 1, {28, 8, 8, 2}, {28, 10, 8, 3}, 0, 60, 3, 1, 0, nullptr, true},
        {"Denomination", "denom", E::etString, 1, {37, 8, 12, 2}, {37, 10, 12, 3}, 7, 90, 3, 1, 0, nullptr, false},
        {"Catalogue", "cat", E::etCategory, 1, {63, 8, 19, 2}, {63, 10, 19, 3}, 8, 100, 6, 1, 0, catalogues, false},
        {"Material", "media", E::etCategory, 1, {38, 24, 21, 2}, {38, 26, 21, 3}, 0, 60, 6, 1, 0, materials, false},
        {"Shape", "shape", E::etCategory, 1, {55, 19, 16, 2}, {55, 21, 16, 3}, 0, 60, 6, 1, 0, &ValueLists::shapes, false},
        {"Location", "loct", E::etCategory, 1, {1, 30, 34, 2}, {1, 32, 34, 3}, 0, 60, 6, 1, 0, nullptr, false},
        {"Series", "series", E::etCategory, 1, {1, 24, 34, 2}, {1, 26, 34, 3}, 0, 60, 6, 1, 0, nullptr, false},
        {"Watermark", "wtm", E::etCategory, 1, {71, 14, 11, 2}, {71, 16, 11, 3}, 0, 60, 6, 1, 0, watermarks, false},
        {"Date Acquired", "adate", E::etDate, 1, {1, 36, 17, 2}, {1, 38, 17, 3}, 0, 60, 6, 1, 0, nullptr, false},
        {"Category", "categ", E::etCategory, 1, {1, 14, 34, 2}, {1, 16, 34, 3}, 4, 90, 6, 1, 0, categories, false},
        {"Condition", "condition", E::etCategory, 1, {11, 8, 16, 2}, {11, 10, 16, 3}, 5, 80, 6, 1, 0, stampConditions, false},
        {"Color", "color", E::etCategory, 1, {38, 14, 21, 2}, {38, 16, 21, 3}, 0, 60, 6, 1, 0, &ValueLists::colours, false},
        {"Size", "size", E::etString, 1, {38, 19, 16, 2}, {38, 21, 16, 3}, 0, 60, 6, 1, 0, nullptr, false},
        {"Qty Iss.", "qtyi", E::etInteger, 1, {72, 19, 10, 2}, {72, 21, 10, 3}, 0, 60, 6, 1, 0, nullptr, false},
        {"Notes", "notes", E::etString, 1, {1, 42, 80, 2}, {1, 44, 80, 3}, 0, 60, 6, 1, 0, nullptr, false},
        {"Comments", "comments", E::etText, 2, {1, 1, 80, 2}, {1, 3, 80, 16}, 0, 60, 1, 3, 0, nullptr, false},
        {"Links", "links", E::etText, 2, {1, 20, 80, 2}, {1, 22, 80, 8}, 0, 60, 1, 3, 0, nullptr, false},
        {"Custom field 1", "custom1", E::etString, 2, {1, 31, 80, 2}, {1, 33, 80, 3}, 0, 60, 2, 1, 0, nullptr, false},
    };
    // clang-format on
    return rows;
}

// The orders are unique but neither sorted nor without gaps: 12 is followed by 15, and "notes",
// "comments" and "links" continue slot 3 with 24 to 26. This is the one preview table that uses
// slot 5, for "id" at order 1, directly after "title" at order 0. An id without a matching field
// must be passed over by the code that applies the rows.
const QVector<PreviewRow>& stampsPreview() {
    // "thumb" and "denom" stand in no row; "custom2" to "custom9" name no field here.
    static const QVector<PreviewRow> rows = {
        {"cat", 2, 3},
        {"country", 3, 3},
        {"date", 4, 3},
        {"categ", 5, 3},
        {"series", 6, 3},
        {"quantity", 7, 3},
        {"price", 8, 3},
        {"value", 9, 3},
        {"condition", 10, 3},
        {"stat", 11, 3},
        {"loct", 12, 3},
        {"notes", 24, 3},
        {"comments", 25, 3},
        {"links", 26, 3},
        {"perfs", 15, 0},
        {"color", 16, 0},
        {"size", 17, 0},
        {"shape", 18, 0},
        {"wtm", 19, 0},
        {"media", 20, 0},
        {"qtyi", 21, 0},
        {"adate", 22, 0},
        {"images", 30, 1},
        {"title", 0, 4},
        {"id", 1, 5},
        {"custom1", 41, 2},
        {"custom2", 42, 2},
        {"custom3", 43, 2},
        {"custom4", 44, 2},
        {"custom5", 45, 2},
        {"custom6", 46, 2},
        {"custom7", 47, 2},
        {"custom8", 48, 2},
        {"custom9", 49, 2},
    };
    // Hands out the one static table; the order and slot values are read from it by id, so the
    // caller needs no particular row position.
    return rows;
}

} // namespace BuiltinTemplates
