/*
 * Pairs the pages of a designed report with the records to print. run() goes through the groups,
 * printRepeated() prints one page as often as its setting and the records allow, and fillBlocks()
 * hands further records to that page's blocks. run() and printRepeated() share m_pos, the position
 * of the next record, which moves on between printings of a page.
 */
#include "reports/DesignPrint.h"

#include "reports/CCustomReport.h"
#include "reports/CREPage.h"
#include "reports/CREPageItem.h"

#include <algorithm>

namespace hxreports {

namespace {

constexpr int kAllPages = 1000000;

} // namespace

DesignPagePrinter::DesignPagePrinter(QList<int> records) : m_records(std::move(records)) {}

void DesignPagePrinter::run(const QVector<QVector<CREPage*>*>& groups, const Output& output) {
    for (const QVector<CREPage*>* group : groups) {
        for (CREPage* page : *group) {
            if (m_pos >= m_records.size()) {
                return;
            }
            if (page->repeatCount >= 0) {
                printRepeated(page, output);
            }
        }
    }
}

void DesignPagePrinter::printRepeated(CREPage* page, const Output& output) {
    const int count = m_records.size();
    const int limit = page->repeatCount == 0 ? kAllPages : page->repeatCount;
    for (int times = 1; m_pos < count; ++times) {
        page->recordIndex = m_records.at(m_pos);
        page->pageNumber = m_p;
        page->prefillData();
        int next = CCustomReport::preparePrintReportBlock(page) ? m_pos + 1 : m_pos;
        next = fillBlocks(page, next);
        if (output(page, m_p, next)) {
            next = count;
        }
        ++m_p;
        // A page that used no record ends after one printing, since it would repeat with the same
        // one up to its limit.
        if (next == m_pos || times >= limit) {
            return;
        }
        m_pos = next;
    }
}

int DesignPagePrinter::fillBlocks(CREPage* page, int next) {
    QList<CREPageItem*> bound;
    const int first = m_records.value(0, -1);
    for (CREPageItem* frame : qAsConst(page->items)) {
        CREPageItem* c = frame ? frame->content : nullptr;
        if (!c || c->type != CREPageItem::ItBlock || !c->block) {
            continue;
        }
        // The index is kept at first sight only: a later printing may have set it to -1.
        if (!m_indexes.contains(c)) {
            m_indexes.insert(c, c->index);
        }
        if (CCustomReport::preparePrintReportBlock(c->block)) {
            bound.append(c);
        } else {
            c->index = m_indexes.value(c);
            c->recordIndex = first;
            c->pageNumber = m_p;
        }
    }
    // Equal ordinals keep their order on the page. With next at 3, five records and three bound
    // blocks, the first two take positions 3 and 4 and the third gets index -1.
    std::stable_sort(bound.begin(), bound.end(),
                     [](const CREPageItem* a, const CREPageItem* b) { return a->blockOrdinal < b->blockOrdinal; });
    for (CREPageItem* c : qAsConst(bound)) {
        if (next < m_records.size()) {
            c->index = m_indexes.value(c);
            c->recordIndex = m_records.at(next++);
        } else {
            c->index = -1;
            c->recordIndex = first;
        }
        c->pageNumber = m_p;
    }
    return next;
}

} // namespace hxreports
