#pragma once
// The walk over a card layout's pages that draws one record's card: pages
// in drawing order, each page without record data drawn once, until the
// first page with record data has been drawn; that page ends the card.

#include <functional>

class ICardDesigner;

namespace hxcards {

// Layout units per screen pixel.
constexpr double kUnitsPerPixel = 1.334;

// For each page of the designer: prepare(page) first (may be empty), then,
// unless its repeat count is negative, the page is prefilled for `record`
// and drawn by draw(page) as the walk says.
void walkCardPages(ICardDesigner* designer, int record, const std::function<void(int page)>& prepare,
                   const std::function<void(int page)>& draw);

} // namespace hxcards
