// The general template: 35 fields on the pages "Main", "Item details" and
// "Add On", which every kind but stamps and books starts from.
#include "database/CDataFile.h"
#include "structure/BuiltinTemplates.h"
#include "structure/ValueLists.h"

namespace BuiltinTemplates {

namespace {

using E = CDataFile;
// Used by the "thumb" row alone, which lies on page 0 and therefore needs no place on a form. All
// four members are 0, so both packed numbers are 0 as well.
constexpr Box kNoGeneralBox{};

// Runs from best to worst and belongs to the field "condition", an etFixedCategory here. Kinds 42
// and 43 turn that field into an etString captioned "Version" and give it an empty list, so these
// words do not remain in their templates.
const QStringList& conditions() {
    // Initialised once, at the first call, and alive until the program ends, which keeps the
    // returned reference valid however long a caller holds it.
    static const QStringList list = {
        "New", "Almost New", "Slightly used", "Used", "Poor", "Broken"
    };
    // Returns the shared list itself, not a copy; it is const, so no caller can change the words
    // another one gets.
    return list;
}

} // namespace

// The variants find their fields here by id, so "title", "manufacturer", "id", "media", "type",
// "genre", "rarity", "categ", "condition" and "defects" must keep their ids, or the changes for
// them lose their target. generalPreview() depends on the ids too. Captions are free to change,
// but a variant that passes a null caption shows the one written here. On page 1 the editors of
// "Type" (33 + 14) and "Genre" (28 + 19) both end at row 47, just above the caption of "Images" at
// 48; making either more than one unit taller would run into it.
const QVector<FieldRow>& generalFields() {
    // caption, id, type, page, caption box, editor box, list column, column width, spare number,
    // column flag, preview style, values, currency
    // clang-format off
    static const QVector<FieldRow> rows = {
        {"Title", "title", E::etString, 1, {1, 1, 80, 2}, {1, 3, 80, 4}, 2, 250, 1, 1, 1, nullptr, false},
        {"Thumbnail", "thumb", E::etIcon, 0, kNoGeneralBox, kNoGeneralBox, 1, 60, 0, 0, 0, nullptr, false},
        {"Images", "images", E::etImageList, 1, {1, 48, 40, 2}, {1, 50, 80, 16}, 0, 130, 4, 2, 1, nullptr, false},
        {"Manufacturer", "manufacturer", E::etCategory, 1, {1, 8, 40, 2}, {1, 10, 40, 3}, 3, 120, 2, 1, 0, nullptr, false},
        {"Date", "date", E::etDate, 1, {43, 8, 18, 2}, {43, 10, 18, 3}, 4, 60, 2, 1, 0, nullptr, false},
        {"ID or Serial", "id", E::etString, 1, {62, 8, 18, 2}, {62, 10, 18, 3}, 0, 60, 6, 1, 0, nullptr, false},
        {"Status", "stat", E::etFixedCategory, 1, {1, 14, 18, 2}, {1, 16, 18, 3}, 5, 100, 6, 1, 0, &ValueLists::statusLong, false},
        {"BarCode", "code", E::etString, 1, {21, 14, 20, 2}, {21, 16, 20, 3}, 0, 100, 1, 1, 0, nullptr, false},
        {"Quantity", "quantity", E::etInteger, 1, {1, 20, 12, 2}, {1, 22, 12, 3}, 6, 60, 3, 1, 0, nullptr, false},
        {"Price", "price", E::etNumber, 1, {14, 20, 13, 2}, {14, 22, 13, 3}, 7, 60, 3, 1, 0, nullptr, true},
        {"Est.Value", "value", E::etNumber, 1, {28, 20, 13, 2}, {28, 22, 13, 3}, 0, 60, 3, 1, 0, nullptr, true},
        {"Rating", "rating", E::etRating, 1, {43, 14, 18, 2}, {43, 16, 18, 3}, 8, 60, 5, 1, 0, nullptr, false},
        {"My Rating", "myrating", E::etRating, 1, {62, 14, 18, 2}, {62, 16, 18, 3}, 0, 60, 5, 1, 0, nullptr, false},
        {"Media", "media", E::etCategory, 1, {1, 26, 19, 2}, {1, 28, 19, 3}, 0, 60, 6, 1, 0, nullptr, false},
        {"Type", "type", E::etTags, 1, {1, 31, 20, 2}, {1, 33, 20, 14}, 0, 60, 6, 1, 0, nullptr, false},
        {"Genre", "genre", E::etTags, 1, {22, 26, 19, 2}, {22, 28, 19, 19}, 0, 60, 6, 1, 0, nullptr, false},
        {"Rarity", "rarity", E::etRating, 1, {43, 20, 18, 2}, {43, 22, 18, 3}, 0, 60, 6, 1, 0, nullptr, false},
        {"Date Acquired", "adate", E::etDate, 1, {43, 32, 18, 2}, {43, 34, 18, 3}, 0, 60, 6, 1, 0, nullptr, false},
        {"Category", "categ", E::etCategory, 1, {43, 26, 37, 2}, {43, 28, 37, 3}, 0, 60, 6, 1, 0, nullptr, false},
        {"Condition", "condition", E::etFixedCategory, 1, {43, 37, 20, 2}, {43, 39, 20, 3}, 0, 60, 6, 1, 0, conditions, false},
        {"Defects", "defects", E::etString, 1, {43, 42, 37, 2}, {43, 44, 37, 3}, 0, 60, 6, 1, 0, nullptr, false},
        {"Description", "descr", E::etText, 2, {1, 1, 80, 2}, {1, 3, 80, 16}, 0, 60, 1, 3, 0, nullptr, false},
        {"Country", "country", E::etCategory, 2, {1, 20, 20, 2}, {1, 22, 20, 3}, 0, 60, 3, 1, 0, &ValueLists::countries, false},
        {"Address", "addr", E::etString, 2, {22, 20, 59, 2}, {22, 22, 59, 3}, 0, 60, 2, 1, 0, nullptr, false},
        {"Size", "size", E::etString, 2, {1, 26, 20, 2}, {1, 28, 20, 3}, 0, 60, 6, 1, 0, nullptr, false},
        {"Color", "color", E::etCategory, 2, {22, 26, 20, 2}, {22, 28, 20, 3}, 0, 60, 6, 1, 0, &ValueLists::colours, false},
        {"Language", "lang", E::etCategory, 2, {44, 26, 20, 2}, {44, 28, 20, 3}, 0, 60, 6, 1, 0, &ValueLists::languages, false},
        {"Notes", "notes", E::etText, 2, {1, 33, 80, 2}, {1, 35, 80, 8}, 0, 60, 1, 3, 0, nullptr, false},
        {"Comments", "comments", E::etText, 2, {1, 44, 80, 2}, {1, 46, 80, 8}, 0, 60, 1, 3, 0, nullptr, false},
        {"Links", "links", E::etText, 2, {1, 55, 80, 2}, {1, 57, 80, 8}, 0, 60, 1, 3, 0, nullptr, false},
        {"Custom field 1", "custom1", E::etString, 3, {1, 1, 80, 2}, {1, 3, 80, 3}, 0, 60, 2, 1, 0, nullptr, false},
        {"Custom field 2", "custom2", E::etString, 3, {1, 7, 80, 2}, {1, 9, 80, 3}, 0, 60, 2, 1, 0, nullptr, false},
        {"Custom field 3", "custom3", E::etString, 3, {1, 13, 80, 2}, {1, 15, 80, 3}, 0, 60, 2, 1, 0, nullptr, false},
        {"Custom field 4", "custom4", E::etString, 3, {1, 19, 80, 2}, {1, 21, 80, 3}, 0, 60, 2, 1, 0, nullptr, false},
        {"Custom field 5", "custom5", E::etText, 3, {1, 25, 80, 2}, {1, 27, 80, 16}, 0, 60, 2, 3, 0, nullptr, false},
    };
    // clang-format on
    return rows;
}

// Gives 34 of the 35 fields an order and a slot. The orders run from 0 to 37 without a repeat, but
// not in row sequence: "images" has 33, between "custom5" with 32 and "custom6" with 34, and
// "title" with 0 comes last. The rows go by id, so a field renamed by a variant keeps its place:
// "genre" stays at order 5 in slot 0, whether its caption reads "Genre", "Features" or
// "Platforms".
const QVector<PreviewRow>& generalPreview() {
    // "thumb" stands in no row; "custom6" to "custom9" name no field here.
    static const QVector<PreviewRow> rows = {
        {"manufacturer", 1, 0},
        {"date", 2, 0},
        {"categ", 3, 0},
        {"media", 4, 0},
        {"genre", 5, 0},
        {"type", 6, 0},
        {"rating", 7, 0},
        {"rarity", 8, 0},
        {"quantity", 9, 0},
        {"price", 10, 0},
        {"value", 11, 0},
        {"country", 12, 0},
        {"size", 13, 0},
        {"color", 14, 0},
        {"lang", 15, 0},
        {"id", 16, 0},
        {"code", 17, 0},
        {"myrating", 18, 1},
        {"stat", 19, 1},
        {"adate", 20, 2},
        {"condition", 21, 2},
        {"defects", 22, 2},
        {"descr", 23, 2},
        {"addr", 24, 2},
        {"notes", 25, 2},
        {"comments", 26, 2},
        {"links", 27, 2},
        {"custom1", 28, 2},
        {"custom2", 29, 2},
        {"custom3", 30, 2},
        {"custom4", 31, 2},
        {"custom5", 32, 2},
        {"custom6", 34, 2},
        {"custom7", 35, 2},
        {"custom8", 36, 2},
        {"custom9", 37, 2},
        {"images", 33, 3},
        {"title", 0, 4},
    };
    // The table lives as long as the program, so the reference stays valid after the call. It is
    // shared by every kind that starts from the general template and must stay free of anything
    // that belongs to one kind.
    return rows;
}

} // namespace BuiltinTemplates
