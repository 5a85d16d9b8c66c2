// The reduced templates of kinds 41 ("Simple Template") and 44 ("Empty
// Template"): one form page and eleven fields, or the first three of them.
#include "database/CDataFile.h"
#include "structure/BuiltinTemplates.h"
#include "structure/ValueLists.h"

namespace BuiltinTemplates {

namespace {

using E = CDataFile;
constexpr Box kNoReducedBox{};

} // namespace

const QVector<FieldRow>& simpleFields() {
    // caption, id, type, page, caption box, editor box, list column, column width, spare number,
    // column flag, preview style, values, currency
    // clang-format off
    static const QVector<FieldRow> rows = {
        {"Item", "title", E::etString, 1, {1, 1, 80, 2}, {1, 3, 80, 4}, 1, 250, 1, 1, 0, nullptr, false},
        {"Thumbnail", "thumb", E::etIcon, 0, kNoReducedBox, kNoReducedBox, 0, 0, 0, 0, 0, nullptr, false},
        {"Images", "images", E::etImageList, 1, {1, 48, 40, 2}, {1, 50, 80, 16}, 0, 130, 4, 2, 0, nullptr, false},
        {"Made By", "manufacturer", E::etCategory, 1, {1, 8, 36, 2}, {1, 10, 36, 3}, 2, 120, 2, 1, 0, nullptr, false},
        {"Make/Model", "categ", E::etCategory, 1, {40, 8, 40, 2}, {40, 10, 40, 3}, 3, 120, 2, 1, 0, nullptr, false},
        {"ID or Serial", "id", E::etString, 1, {40, 14, 40, 2}, {40, 16, 40, 3}, 4, 80, 6, 1, 0, nullptr, false},
        {"Status", "stat", E::etFixedCategory, 1, {1, 26, 18, 2}, {1, 28, 18, 3}, 0, 100, 6, 1, 0, &ValueLists::statusShort, false},
        {"Series", "type", E::etCategory, 1, {1, 14, 36, 2}, {1, 16, 36, 3}, 6, 100, 1, 1, 0, nullptr, false},
        {"Quantity", "quantity", E::etInteger, 1, {14, 20, 13, 2}, {14, 22, 13, 3}, 7, 60, 3, 1, 0, nullptr, false},
        {"Cost", "price", E::etNumber, 1, {1, 20, 12, 2}, {1, 22, 12, 3}, 8, 60, 3, 1, 0, nullptr, true},
        {"Notes", "notes", E::etText, 1, {1, 33, 80, 2}, {1, 35, 80, 8}, 0, 60, 1, 3, 0, nullptr, false},
    };
    // clang-format on
    return rows;
}

bool hasReducedTemplate(int kind) {
    return kind == 41 || kind == 44;
}

} // namespace BuiltinTemplates
