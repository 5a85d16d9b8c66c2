/*
 * Draws a grid cell in two stages: the model's value becomes a cut, styled CellText, which is then
 * put on screen either directly by the painter or as rich text through a cached label. Painting,
 * the label text and the tool tip all start from that same step, so they agree on where a value is
 * cut. Text is measured at twice the cell's size, and labels are drawn at half scale, so the size
 * margins used for cutting and for drawing must change together. A cell without a bound value
 * stops early and is left undrawn.
 */
#include "views/CGridDelegate.h"

#include "views/CDataGridView.h"
#include "views/CTableWidgetItem.h"
#include "views/CellColors.h"
#include "views/CellLabelCache.h"
#include "views/PlainCellLayout.h"
#include "database/HtmlMarkup.h"
#include "views/GridRoles.h"
#include "views/iconDelegate.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QTextLayout>
#include <QToolTip>

namespace {

// Shared by both ways of drawing: the markup takes it as a string and drawPlain turns it into a
// QColor, so marks look alike in either.
const QString searchMark = QStringLiteral("#F6CA29");
// The text's left padding where it is drawn (the label's padding and margin,
// PlainCellLayout's paddingLeft) and 2 pixels to spare, at twice the scale.
constexpr int kTextPadding = 7 + 2;

// Both properties must be non-empty; the content of the first is not examined, only its presence.
bool foldingOn(const CDataFile* file) {
    const QMap<QString, QString>& properties = file->doc.docProperties;
    return !properties.value(QStringLiteral("Ignore diaeresis")).isEmpty() &&
           !properties.value(QStringLiteral("searchedString")).isEmpty();
}

// Centred needs both bits of 0x84 (horizontal and vertical centre). Right with vertical centre is
// 0x82, which masks to 0x80, fails the first test and gives 2; whatever is left over counts as
// left, 1.
int alignmentCode(int alignment) {
    if ((alignment & 0x84) == 0x84) {
        return 4;
    }
    return (alignment & Qt::AlignRight) ? 2 : 1;
}

} // namespace

CGridDelegate::CGridDelegate(CDataFile* db, CDataGridView* gridView, CDataFile::sFormulaElement* searchCondition,
                             QItemDelegate* parent)
    : QItemDelegate(parent), dataFile(db), view(gridView), condition(searchCondition),
      labels(std::make_unique<CellLabelCache>()) {}

// Defined here because the header only forward-declares CellLabelCache, and unique_ptr needs the
// complete type to delete it.
CGridDelegate::~CGridDelegate() = default;

int CGridDelegate::cutPosition(const QString& text, const QFont& font, int lineWidth, int lineSpacing, int height) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    int cut = text.size();
    int previousStart = 0;
    for (int k = 0;; ++k) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(lineWidth);
        // A line below the cell: the one above it becomes the elided last
        // line. A word wider than the cell (a long number): its own line.
        if (k > 0 && (k + 1) * lineSpacing > height) {
            // With a spacing of 30 and a height of 70, the third line would end at 90, so the cut
            // is the start of the second line. The k > 0 test lets the first line stay even in a
            // cell lower than one line.
            cut = previousStart;
            break;
        }
        if (line.naturalTextWidth() > lineWidth) {
            cut = line.textStart();
            break;
        }
        // Updated only after both checks, so it holds the start of the last line that fitted.
        previousStart = line.textStart();
    }
    layout.endLayout();
    return cut;
}

CGridDelegate::CellText CGridDelegate::cellText(const QModelIndex& index, const QSize& cellSize,
                                                const QFont& painterFont, bool* bound) const {
    CellText cell;
    *bound = false;
    if (!view || !dataFile) {
        return cell;
    }
    const bool folding = foldingOn(dataFile);
    CTableWidgetItem item = view->itemValue(index.row(), index.column());
    // Callers may rely on dataFile being set only once bound is true, which happens past this
    // check.
    if (!item.model() || item.row() < 0 || item.column() < 0) {
        return cell;
    }
    *bound = true;
    item.CTableItemBase::setDataFile(dataFile);
    cell.alignment = alignmentCode(item.data(Qt::TextAlignmentRole).toInt());
    cell.font = item.data(Qt::FontRole).value<QFont>();
    // 24 pixels at text scale 1 appear as 12 after the half-scale drawing; fractions are dropped.
    cell.font.setPixelSize(int(24 * CellColors::textScale(dataFile->settings)));
    Q_UNUSED(painterFont)

    QString text = item.data(Qt::DisplayRole).toString();
    cell.whole = text;
    QString search = text;
    if (folding) {
        item.setTextNoModified(text);
        search = item.getTextNoModified();
    }
    // Measured as the cell is drawn: at twice the cell's size, in the
    // cell's font, less the text's left padding and a little to spare.
    const QFontMetrics metrics(cell.font);
    // A cell 100 wide and 30 high gives 2 * 95 - 9 = 181 for the line and 2 * 24 = 48 for the
    // height.
    const int lineWidth = 2 * (cellSize.width() - 5) - kTextPadding;
    const int cut = cutPosition(text, cell.font, lineWidth, metrics.lineSpacing(), 2 * (cellSize.height() - 6));
    if (cut < text.size()) {
        // Everything from the cut on, not just that one line, is squeezed into a single elided
        // line.
        const QString rest = metrics.elidedText(text.mid(cut), Qt::ElideRight, lineWidth);
        text = text.left(cut) + rest;
        // The cut is an index into the original text, so the search copy must keep the same
        // character positions for its marks to fall on the right letters.
        search = folding ? search.left(cut) + rest : text;
        cell.elided = true;
    }
    cell.text = text;
    cell.search = search;

    const QString fieldId = item.data(g_nDocHeaderIDDataRole).toString();
    bool highlighted = false;
    // The index is checked first because at() requires a valid position.
    if (condition && condition->fieldIndex >= 0 && condition->fieldIndex < dataFile->doc.docHeader.size()) {
        highlighted = (!fieldId.isEmpty() && condition->fieldIds.contains(fieldId)) ||
                      fieldId == dataFile->doc.docHeader.at(condition->fieldIndex).fieldId;
    }
    const CDataFile::sFilter& quickSearch = dataFile->localData.searchFilter;
    // Only the first element of the quick search supplies the word to mark.
    if (highlighted && dataFile->localData.filterId == 1 && !quickSearch.elements.isEmpty()) {
        const CDataFile::sFormulaElement& first = quickSearch.elements.first();
        cell.mark = folding ? first.valueNoModified : first.value;
    }
    if (!folding) {
        cell.search = cell.text;
    }
    return cell;
}

QString CGridDelegate::toolTipText(const QModelIndex& index, const QSize& cellSize) const {
    bool bound = false;
    const CellText cell = cellText(index, cellSize, QFont(), &bound);
    return bound && cell.elided ? cell.whole : QString();
}

bool CGridDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* itemView, const QStyleOptionViewItem& option,
                              const QModelIndex& index) {
    if (!event || event->type() != QEvent::ToolTip) {
        return QItemDelegate::helpEvent(event, itemView, option, index);
    }
    const QString whole = toolTipText(index, option.rect.size());
    if (whole.isEmpty()) {
        // Removes a tip still showing from a cell visited before.
        QToolTip::hideText();
        return false;
    }
    QToolTip::showText(event->globalPos(), whole, itemView, option.rect);
    return true;
}

QString CGridDelegate::labelHtml(const QModelIndex& index, const QSize& cellSize, const QFont& painterFont) const {
    bool bound = false;
    const CellText cell = cellText(index, cellSize, painterFont, &bound);
    return bound ? cellHtml(cell) : QString();
}

QString CGridDelegate::cellHtml(const CellText& cell) {
    // Escaped after the cut, so the cut counts characters of the value, and
    // before the marks, which are placed on the escaped text.
    QString text = CDataFile::recordTextToHtml(cell.text);
    if (!cell.mark.isEmpty()) {
        // Escaped like the shown text, so an ampersand grows by the same length in both and later
        // positions still match.
        const QString search = CDataFile::recordTextToHtml(cell.search);
        text = CDataFile::replaceBBcodesByTags(HtmlMarkup::highlight(text, search, cell.mark, searchMark, true));
    }
    QFont font = cell.font;
    return CDataFile::styleToHtml(text, font, Qt::black, cell.alignment, false);
}

// "[b]" matches the pattern and sends the cell to a label, while "[1]" stays plain because a digit
// is excluded.
bool CGridDelegate::drawsPlain(const CellText& cell) {
    // Characters the escaping turns into entities, where the marks' matching
    // differs, and formatting codes, which only rich text shows. Underlines
    // are placed by the document's own rule.
    static const QRegularExpression markup(QStringLiteral("[&<>\"]|\\[\\D\\]"));
    return !cell.font.underline() && !cell.text.contains(markup) && !cell.search.contains(markup) &&
           !cell.mark.contains(markup);
}

void CGridDelegate::drawPlain(QPainter* painter, const QRect& cell, const CellText& text) {
    PlainCellLayout::draw(painter, cell, text.text, text.search, text.mark, text.font, text.alignment,
                          QColor(searchMark));
}

void CGridDelegate::drawLabel(QPainter* painter, const QRect& cell, const QString& html, CellLabelCache& labels) {
    // Drawn at twice the size and half the scale, so text stays sharp.
    QLabel* label = labels.label(html, QSize(2 * (cell.width() - 5), 2 * (cell.height() - 6)));
    // The painter goes on to other cells, so the shift and scale must not outlast this one.
    painter->save();
    painter->translate(cell.left(), cell.top() + 3);
    painter->scale(0.5, 0.5);
    label->render(painter, QPoint(0, 0), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    painter->restore();
}

void CGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The second column is painted as text even when a picture painter is set.
    if (picturePainter && index.column() != 1 && picturePainter->paintsColumn(index.column())) {
        picturePainter->paint(painter, option, index);
        return;
    }
    const QRect cell = option.rect;
    bool bound = false;
    const CellText text = cellText(index, cell.size(), painter->font(), &bound);
    if (!bound) {
        return;
    }
    // Filled before the text, which would otherwise be covered.
    if (option.state & QStyle::State_Selected) {
        painter->fillRect(cell, CellColors::selectionFill(dataFile->settings));
    }
    if (drawsPlain(text)) {
        drawPlain(painter, cell, text);
    } else {
        drawLabel(painter, cell, cellHtml(text), *labels);
    }
}

QSize CGridDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The height ignores the content, so rows sized by this hint come out equal; it is 0 without a
    // view.
    return {QItemDelegate::sizeHint(option, index).width(), view ? view->getRowsHeight() : 0};
}
