#include "views/PlainCellLayout.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace PlainCellLayout {

namespace {

// The font the label's markup gives: its family and size, bold, italic and
// underline taken as the markup does, the rest from the application font.
QFont labelFont(const QFont& cellFont) {
    QFont font = QGuiApplication::font();
    font.setFamily(cellFont.family());
    font.setPixelSize(cellFont.pixelSize() > 0 ? cellFont.pixelSize() : 12);
    font.setWeight(cellFont.weight() > 57 ? QFont::Bold : QFont::Normal);
    font.setItalic(cellFont.style() != QFont::StyleNormal);
    font.setUnderline(cellFont.underline());
    return font;
}

// Line ends become forced breaks within the one paragraph, as the label's
// line breaks are.
QString withLineBreaks(QString text) {
    text.replace(QStringLiteral("\r\n"), QString(QChar(QChar::LineSeparator)));
    text.replace(QLatin1Char('\n'), QChar(QChar::LineSeparator));
    text.replace(QLatin1Char('\r'), QChar(QChar::LineSeparator));
    return text;
}

// Where the label's text starts, at twice the scale: its style sheet's
// padding and its document's margin, as measured against the label.
constexpr qreal paddingLeft = 7;

} // namespace

QVector<QPair<int, int>> markRanges(const QString& compared, const QString& word) {
    QVector<QPair<int, int>> ranges;
    const int length = word.size();
    if (length == 0) {
        return ranges;
    }
    int i = 0;
    while (i + length <= compared.size()) {
        if (compared.midRef(i, length).compare(word, Qt::CaseInsensitive) == 0) {
            ranges.append({i, length});
            i += length;
        } else {
            ++i;
        }
    }
    return ranges;
}

void draw(QPainter* painter, const QRect& cell, const QString& text, const QString& search, const QString& mark,
          const QFont& font, int alignment, const QColor& markColor) {
    const QSizeF box(2 * (cell.width() - 5), 2 * (cell.height() - 6));
    const qreal width = box.width() - paddingLeft;
    const QString shown = withLineBreaks(text);

    QTextLayout layout(shown, labelFont(font));
    QTextOption option(alignment == 2 ? Qt::AlignRight : alignment == 4 ? Qt::AlignHCenter : Qt::AlignLeft);
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);

    layout.beginLayout();
    qreal height = 0;    // where the next line goes
    qreal extent = 0;    // the bottom of the last line
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(width);
        // The label's document steps by the font's line spacing, whose
        // leading may be negative, at whole pixels.
        line.setPosition(QPointF(0, height));
        extent = height + line.height();
        height += qRound(line.ascent() + line.descent() + line.leading());
        if (height > box.height() + 4096) {
            break; // far below the box: nothing more can show
        }
    }
    layout.endLayout();

    // Centred in the box's height, or from its top when taller.
    const qreal top = qMax<qreal>((box.height() - extent) / 2, 0);
    painter->save();
    painter->translate(cell.left(), cell.top() + 3);
    painter->scale(0.5, 0.5);
    painter->setClipRect(QRectF(QPointF(0, 0), box), Qt::IntersectClip);
    // The marks behind the text.
    const QVector<QPair<int, int>> marks = markRanges(search, mark);
    for (int i = 0; i < layout.lineCount() && !marks.isEmpty(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const int lineStart = line.textStart();
        const int lineEnd = lineStart + line.textLength();
        for (const auto& range : marks) {
            const int start = qMax(range.first, lineStart);
            const int end = qMin(range.first + range.second, lineEnd);
            if (start >= end) {
                continue;
            }
            const qreal x1 = line.cursorToX(start);
            const qreal x2 = line.cursorToX(end);
            // The line's height, and whole pixels outward across, as the
            // label fills a mark.
            const qreal left = std::floor(paddingLeft + qMin(x1, x2));
            const qreal right = std::ceil(paddingLeft + qMax(x1, x2));
            painter->fillRect(QRectF(left, top + line.y(), right - left, line.height()), markColor);
        }
    }
    painter->setPen(Qt::black);
    layout.draw(painter, QPointF(paddingLeft, top));
    painter->restore();
}

} // namespace PlainCellLayout
