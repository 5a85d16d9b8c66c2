#pragma once
// The page loop of a designed report's print: which page is printed with
// which record, how often, and which records its blocks show.
//
// Pages are taken group by group in order. A page is given the record at
// the current position and the next page number; a record-bound page (see
// CCustomReport::preparePrintReportBlock) uses that record, and each of its
// record-bound blocks takes one more, in the order of their ordinals. A page
// is printed again with the following records as long as it used any and
// its "Pages" setting (repeatCount: 0 all, n up to n times, negative never)
// allows. A block that gets no record is left out: its index becomes -1;
// one that does gets back the index it had.

#include <QHash>
#include <QList>
#include <QVector>
#include <functional>

class CREPage;
class CREPageItem;

namespace hxreports {

class DesignPagePrinter {
public:
    // Prints one prepared page; `next` is the position after the records it
    // used. Returns true when the print was stopped (nothing after this
    // page is printed).
    using Output = std::function<bool(CREPage* page, int pageNumber, int next)>;

    // records: the record positions to print, in order.
    explicit DesignPagePrinter(QList<int> records);

    void run(const QVector<QVector<CREPage*>*>& groups, const Output& output);

    int pagesPrinted() const { return m_p - 1; }

private:
    void printRepeated(CREPage* page, const Output& output);
    int fillBlocks(CREPage* page, int next);

    QList<int> m_records;
    QHash<CREPageItem*, int> m_indexes; // the index each block item was loaded with
    int m_pos = 0;
    int m_p = 1;
};

} // namespace hxreports
