// The books template (kind 100): 34 fields on the pages "Main" and "Item details".
#include "database/CDataFile.h"
#include "structure/BuiltinTemplates.h"
#include "structure/ValueLists.h"

namespace BuiltinTemplates {

namespace {

using E = CDataFile;
// Box starts its four members at 0, so this one packs to position 0 and size 0. Only the "thumb"
// row uses it, whose page 0 puts the field on no form page. A row with a page from 1 needs boxes
// of its own.
constexpr Box kNoBox{};

// Offered by the field "subj". The order is by topic, not by alphabet: "Computer hardware" and its
// neighbours follow "Computers", and the branches of engineering follow "Engineering".
const QStringList& bookSubjects() {
    // Built at the first call and kept until the program ends. Being static is what allows the
    // reference to be returned; a plain local list would be destroyed on return and leave the
    // caller with a dangling one.
    static const QStringList list = {
        "Fiction", "Adventures", "Animals", "Pets", "Humanities", "Fine arts", "History", "Law", "Literature",
        "Performing arts", "Philosophy", "Religion", "Spiritual", "Social sciences", "Anthropology", "Business",
        "Economics", "Communication", "Education", "Geography", "Linguistics", "Languages", "Political science",
        "Psychology", "Sociology", "Curricula", "Professional licensing", "Examinations", "Science", "Health",
        "Lifestyle", "Agriculture", "Military", "Food", "Recreational", "Survival", "Self improvement", "Trades",
        "Transportation", "Computers", "Computer hardware", "Computer networking", "Computer programming",
        "Computer science", "Computer software", "Console game programming", "Information technology", "Internet",
        "Open source", "Mathematics", "Elementary arithmetic", "Engineering", "Biomedical engineering",
        "Chemical engineering", "Civil engineering", "Electrical engineering", "Mechanical engineering",
        "Nuclear engineering", "Systems engineering"
    };
    return list;
}

// The field table stores the address of this function, so its signature has to stay that of
// ValuesFn: no arguments, a const reference as the result.
const QStringList& series() {
    static const QStringList list = {
        "For Dummies", "For Professionals", "Series", "Classic", "Millenium", "Vintage"
    };
    return list;
}

// The sizes are plain text without a unit, fractions included, and they stand in no order of size:
// "9 x 6" comes before "8 x 10".
const QStringList& paperSizes() {
    static const QStringList list = {
        "15 x 12", "12 x 9 1/2", "9 x 6", "8 x 10", "7 3/8 x 5", "6 3/4 x 4", "6 1/2 x 4", "6 x 9",
        "3 7/8 x 2 13/16", "5 1/2 x 3 1/2", "3 x 2"
    };
    return list;
}

// Serves the field "rar", a category with words to choose from. The general template has a
// "rarity" field instead, which is a rating without a value list.
const QStringList& rarities() {
    static const QStringList list = {
        "Common", "Average", "Uncommon", "Scarce", "Rare", "Impossible"
    };
    return list;
}

// Runs from best to worst. Sorting it would break that, since "As New" would then come before
// "New".
const QStringList& bookConditions() {
    static const QStringList list = {
        "New", "As New", "Fine", "Very Good", "Good", "Fair", "Poor"
    };
    return list;
}

// Release years on "R.Year": 1900 to 2049.
const QStringList& releaseYears() {
    // Both ends are constants and do not follow the clock, so later years need a larger second
    // number here. The field "date" takes its years from a list because it is an etCategory in
    // this template, not an etDate as in the general one.
    static const QStringList list = ValueLists::years(1900, 2049);
    return list;
}

} // namespace

// The ids tie this table to booksPreview(), so a changed id has to change there too. A value list
// is stored as a function address and must be tested for null before it is called. Each editor box
// starts 2 units below its caption box, which is 2 high. "Publisher" has the editor box {1, 10,
// 40, 3}, which packs to 1 + 256 * 10 = 2561 and 40 + 256 * 3 = 808. The caption of "Images" is
// only 40 wide because the editor of "Location" occupies rows 46 to 48 from x = 43 on.
const QVector<FieldRow>& booksFields() {
    // caption, id, type, page, caption box, editor box, list column, column width, spare number,
    // column flag, preview style, values, currency
    // clang-format off
    static const QVector<FieldRow> rows = {
        {"Title", "title", E::etString, 1, {1, 1, 80, 2}, {1, 3, 80, 4}, 2, 250, 1, 1, 1, nullptr, false},
        {"Thumbnail", "thumb", E::etIcon, 0, kNoBox, kNoBox, 1, 70, 0, 0, 0, nullptr, false},
        {"Images", "images", E::etImageList, 1, {1, 48, 40, 2}, {1, 50, 80, 16}, 0, 130, 4, 3, 1, nullptr, false},
        {"Publisher", "publ", E::etCategory, 1, {1, 8, 40, 2}, {1, 10, 40, 3}, 0, 80, 2, 1, 0, nullptr, false},
        {"R.Year", "date", E::etCategory, 1, {43, 8, 18, 2}, {43, 10, 18, 3}, 4, 60, 2, 1, 0, releaseYears, false},
        {"ISBN / ID", "id", E::etString, 1, {62, 8, 19, 2}, {62, 10, 19, 3}, 0, 80, 6, 1, 32769, nullptr, false},
        {"Status", "stat", E::etFixedCategory, 1, {1, 42, 20, 2}, {1, 44, 20, 3}, 0, 100, 6, 1, 0, &ValueLists::statusShort, false},
        {"LoC", "code1", E::etString, 1, {62, 14, 19, 2}, {62, 16, 19, 3}, 0, 80, 6, 1, 0, nullptr, false},
        {"Rating", "rating", E::etRating, 1, {22, 42, 19, 2}, {22, 44, 19, 3}, 7, 65, 5, 1, 0, nullptr, false},
        {"Format", "format", E::etCategory, 1, {1, 14, 40, 2}, {1, 16, 40, 3}, 5, 80, 6, 1, 0, &ValueLists::bookFormats, false},
        {"Subject", "subj", E::etTags, 1, {66, 20, 15, 2}, {66, 22, 15, 21}, 0, 120, 6, 1, 0, bookSubjects, false},
        {"Genre", "genre", E::etTags, 1, {43, 20, 22, 2}, {43, 22, 22, 21}, 0, 100, 6, 1, 0, &ValueLists::genres, false},
        {"Series", "series", E::etCategory, 1, {1, 20, 27, 2}, {1, 22, 27, 3}, 0, 80, 6, 1, 0, series, false},
        {"Authors", "authors", E::etAuthors, 1, {1, 26, 40, 2}, {1, 28, 40, 13}, 3, 150, 6, 1, 32769, nullptr, false},
        {"Dewey", "code2", E::etString, 1, {43, 14, 18, 2}, {43, 16, 18, 3}, 0, 80, 6, 1, 0, nullptr, false},
        {"Volume", "vol", E::etString, 1, {29, 20, 12, 2}, {29, 22, 12, 3}, 0, 60, 6, 1, 0, nullptr, false},
        {"Location", "loc", E::etString, 1, {43, 44, 21, 2}, {43, 46, 21, 3}, 0, 80, 6, 1, 0, nullptr, false},
        {"Virt.Loc.", "vloc", E::etString, 1, {65, 44, 16, 2}, {65, 46, 16, 3}, 0, 80, 6, 1, 0, nullptr, false},
        {"Edition", "edition", E::etString, 2, {50, 0, 31, 2}, {50, 2, 31, 3}, 0, 80, 6, 1, 0, nullptr, false},
        {"Pages", "pages", E::etInteger, 2, {22, 0, 14, 2}, {22, 2, 14, 3}, 0, 60, 6, 1, 0, nullptr, false},
        {"Language", "lang", E::etCategory, 2, {1, 6, 29, 2}, {1, 8, 29, 3}, 0, 65, 6, 1, 0, &ValueLists::languages, false},
        {"Country", "country", E::etCategory, 2, {31, 6, 29, 2}, {31, 8, 29, 3}, 0, 80, 3, 1, 0, &ValueLists::countries, false},
        {"Plot", "plot", E::etText, 2, {1, 18, 80, 2}, {1, 20, 80, 16}, 0, 80, 1, 3, 0, nullptr, false},
        {"Notes", "notes", E::etText, 2, {1, 49, 80, 2}, {1, 51, 80, 9}, 0, 80, 6, 1, 0, nullptr, false},
        {"Links", "links", E::etText, 2, {1, 37, 80, 2}, {1, 39, 80, 9}, 0, 80, 1, 3, 0, nullptr, false},
        {"Paper Size", "psize", E::etCategory, 2, {1, 0, 20, 2}, {1, 2, 20, 3}, 0, 80, 6, 1, 0, paperSizes, false},
        {"Rarity", "rar", E::etCategory, 2, {61, 6, 20, 2}, {61, 8, 20, 3}, 0, 80, 6, 1, 0, rarities, false},
        {"Length", "length", E::etNumber, 2, {37, 0, 11, 2}, {37, 2, 11, 3}, 0, 60, 3, 1, 0, nullptr, false},
        {"Condition", "condition", E::etCategory, 2, {1, 12, 24, 2}, {1, 14, 24, 3}, 0, 80, 6, 1, 0, bookConditions, false},
        {"Price", "price", E::etNumber, 2, {27, 12, 16, 2}, {27, 14, 16, 3}, 0, 60, 3, 1, 0, nullptr, true},
        {"Est.Value", "value", E::etNumber, 2, {45, 12, 16, 2}, {45, 14, 16, 3}, 0, 80, 3, 1, 0, nullptr, true},
        {"Quantity", "quantity", E::etInteger, 2, {63, 12, 18, 2}, {63, 14, 18, 3}, 0, 80, 3, 1, 0, nullptr, false},
        {"Custom field 1", "custom1", E::etString, 2, {1, 61, 40, 2}, {1, 63, 40, 3}, 0, 80, 2, 1, 257, nullptr, false},
        {"Custom field 2", "custom2", E::etString, 2, {42, 61, 39, 2}, {42, 63, 39, 3}, 0, 80, 2, 1, 257, nullptr, false},
    };
    // clang-format on
    return rows;
}

// The order numbers are unique but the rows are not sorted by them: "title" has order 0 and stands
// after "images" with order 1. The numbers also have gaps, such as 14 and 28 to 30. Code that
// applies the table must look up each id and expect some of them to be absent from the fields. A
// new field needs a row here to get an order and a slot from this pass.
const QVector<PreviewRow>& booksPreview() {
    // "thumb" stands in no row; "custom3" to "custom9" name no field here.
    static const QVector<PreviewRow> rows = {
        {"authors", 2, 3},
        {"date", 3, 3},
        {"publ", 4, 3},
        {"code1", 5, 3},
        {"code2", 6, 3},
        {"format", 7, 3},
        {"subj", 8, 3},
        {"genre", 9, 3},
        {"series", 10, 3},
        {"vol", 11, 3},
        {"loc", 12, 3},
        {"vloc", 13, 3},
        {"id", 15, 0},
        {"rating", 16, 0},
        {"edition", 17, 0},
        {"pages", 18, 0},
        {"lang", 19, 0},
        {"country", 20, 0},
        {"psize", 21, 0},
        {"rar", 22, 0},
        {"length", 23, 0},
        {"condition", 24, 0},
        {"price", 25, 0},
        {"value", 26, 0},
        {"quantity", 27, 0},
        {"images", 1, 1},
        {"title", 0, 4},
        {"plot", 31, 2},
        {"notes", 32, 2},
        {"links", 33, 2},
        {"stat", 34, 2},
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
    // Callers share this one const table, so a change for a single database has to be made on a
    // copy.
    return rows;
}

} // namespace BuiltinTemplates
