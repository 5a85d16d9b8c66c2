/*
 * Looks through the page's frames in order and answers true at the first whose content has one of
 * three record-bound types.
 */
#include "reports/PrintReportBlock.h"

#include "reports/CREPage.h"
#include "reports/CREPageItem.h"

namespace hxreports {

bool preparePrintReportBlock(const CREPage* page) {
    if (!page) {
        return false;
    }
    for (const CREPageItem* frame : page->items) {
        // A null frame and a frame without content are both skipped.
        const CREPageItem* content = frame ? frame->content : nullptr;
        if (!content) {
            continue;
        }
        switch (content->type) {
        case CREPageItem::ItDataField:
        case CREPageItem::ItListImage:
        case CREPageItem::ItBarcode:
            return true;
        default:
            break;
        }
    }
    return false;
}

} // namespace hxreports
