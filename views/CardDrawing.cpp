/*
 * Steps through a designer's pages for one record, calling back to prepare and draw each page,
 * with the designer filling the page in between.
 */
#include "views/CardDrawing.h"

#include "views/ICardDesigner.h"

namespace hxcards {

void walkCardPages(ICardDesigner* designer, int record, const std::function<void(int page)>& prepare,
                   const std::function<void(int page)>& draw) {
    // A card shows one record: the walk ends once a record-bound page has
    // been drawn for it.
    constexpr int records = 1;
    constexpr int unlimited = 1000000;
    // Counts drawn pages, not layout positions: a page skipped below uses up no number.
    int pageNumber = 1;
    int done = 0;
    const int pages = designer->pageCount();
    for (int page = 0; page < pages && done < records; ++page) {
        if (prepare) {
            prepare(page);
        }
        int rounds = designer->repeatCount(page);
        if (rounds < 0) {
            continue;
        }
        // Zero sets no limit of its own; the loop still ends, after one round for an unbound page
        // or once the record is drawn.
        if (rounds == 0) {
            rounds = unlimited;
        }
        for (int round = 0; done < records && round < rounds; ++round) {
            designer->prefillPage(page, record, pageNumber);
            const bool bound = designer->pageIsRecordBound(page);
            designer->bindFreeBlocks(page, record, pageNumber);
            draw(page);
            if (bound) {
                ++done;
            }
            ++pageNumber;
            if (!bound) {
                break;
            }
        }
    }
}

} // namespace hxcards
