/*
 * Turns record text into display HTML by scanning and splicing strings, with no HTML parser and no
 * state kept between calls. The marking pass moves one index through the text, and the two local
 * helpers tell it where to stop comparing and how far to jump over an entity. Text has to be
 * escaped before it is marked or wrapped, because neither step escapes the text it is handed.
 */
#include "database/HtmlMarkup.h"

#include <QColor>
#include <QFont>

namespace {

// Length of the HTML entity that starts at i ("&amp;", "&#39;", "&#x27;"),
// or 0 when none starts there.
int entityLength(const QString& text, int i) {
    if (i >= text.size() || text.at(i) != QLatin1Char('&')) {
        return 0;
    }
    int k = i + 1;
    // The limit also bounds the scan after a stray ampersand in long text.
    const int limit = qMin(text.size(), i + 34); // longest named entity is 33 letters
    if (k < limit && text.at(k) == QLatin1Char('#')) {
        ++k;
    }
    const int start = k;
    while (k < limit && text.at(k).unicode() < 128 && text.at(k).isLetterOrNumber()) {
        ++k;
    }
    // At least one letter or digit must precede the semicolon, so "&;" and "&#;" give 0, while
    // "&amp;" stops at offset 4 and gives 5.
    if (k == start || k >= text.size() || text.at(k) != QLatin1Char(';')) {
        return 0;
    }
    return k + 1 - i;
}

bool startsPausingTag(const QString& text, int i) {
    static const QLatin1String tags[] = {QLatin1String("<a href="), QLatin1String("<img "), QLatin1String("</a"),
                                         QLatin1String("<br"), QLatin1String("</br")};
    // Eight characters are enough for the longest prefix, "<a href=". The comparison is
    // case-sensitive, so "<BR" does not pause matching.
    const QStringRef next = text.midRef(i, 8);
    for (const QLatin1String& tag : tags) {
        if (next.startsWith(tag)) {
            return true;
        }
    }
    return false;
}

} // namespace

namespace HtmlMarkup {

QString escape(const QString& plain) {
    return plain.toHtmlEscaped();
}

QString highlight(QString html, QString folded, const QString& word, const QString& color, bool compareInFolded) {
    if (word.isEmpty()) {
        return html;
    }
    // Positions are counted in escaped characters: the word "a<b" becomes "a&lt;b", so length is
    // 6, not 3.
    const QString needle = escape(word);
    const QString open = QStringLiteral("<span style=\"background-color: ") + color + QStringLiteral("\">");
    const QString close = QStringLiteral("</span>");
    const int length = needle.size();
    bool inTag = false;
    int i = 0;
    while (i < html.size()) {
        const QChar c = html.at(i);
        if (c == QLatin1Char('<') && startsPausingTag(html, i)) {
            inTag = true;
        }
        if (inTag && c == QLatin1Char('>')) {
            inTag = false;
        }
        if (!inTag) {
            const QString& compared = compareInFolded ? folded : html;
            // The match is tried before the entity skip, so a search for "&" can mark a whole
            // "&amp;", while "amp" finds nothing inside it.
            if (i + length <= compared.size() &&
                compared.midRef(i, length).compare(needle, Qt::CaseInsensitive) == 0) {
                // The piece is cut from html itself, so the mark keeps the original letters even
                // when the match was found in folded.
                const QString piece = html.mid(i, length);
                html.replace(i, length, open + piece + close);
                // Both strings grow by the same amount at the same place, which keeps i valid for
                // each of them.
                if (compareInFolded) {
                    folded.replace(i, length, open + folded.mid(i, length) + close);
                }
                // Jumping past the closing tag keeps the inserted markup from being searched; a
                // word such as "span" would otherwise match inside its own mark again and again.
                i += open.size() + length + close.size();
                continue;
            }
            const int entity = entityLength(html, i);
            if (entity > 0) {
                i += entity;
                continue;
            }
        }
        ++i;
    }
    return html;
}

QString styleFragment(const QString& html, const QFont& font, const QColor& color, int alignment, bool wholePage) {
    const QChar quote = QLatin1Char('"');
    QString out;
    if (wholePage) {
        out += QStringLiteral("<html><head></head><body >");
    }
    QString align;
    if (alignment == 1) {
        align = QStringLiteral("left");
    } else if (alignment == 2) {
        align = QStringLiteral("right");
    } else if (alignment == 4) {
        align = QStringLiteral("center");
    }
    out += QStringLiteral("<div align=") + quote + align + quote + QStringLiteral(" >");
    out += QStringLiteral("<font color=") + quote + color.name() + quote + QStringLiteral(" style=") + quote;
    if (wholePage) {
        out += QStringLiteral(" ") + quote + QStringLiteral(">");
    } else {
        out += QStringLiteral("font-size: ");
        // QFont gives -1 for the point size when the size was set in pixels, and the reverse, so
        // just one unit is written.
        if (font.pointSizeF() > 0) {
            out += QString::number(font.pointSizeF()) + QStringLiteral("pt;");
        } else if (font.pixelSize() > 0) {
            out += QString::number(font.pixelSize()) + QStringLiteral("px;");
        }
        out += QStringLiteral(" font-family: '") + font.family().toHtmlEscaped() + QStringLiteral("'") + quote +
               QStringLiteral(">");
    }
    // In Qt 5 weights, Medium is 57 and DemiBold 63, so bold starts at DemiBold.
    const bool bold = font.weight() > 57;
    // Oblique fonts count as italic too.
    const bool italic = font.style() != QFont::StyleNormal;
    const bool underline = font.underline();
    if (bold) {
        out += QStringLiteral("<b>");
    }
    if (italic) {
        out += QStringLiteral("<i>");
    }
    if (underline) {
        out += QStringLiteral("<u>");
    }
    QString body = html;
    // The pair goes first; replacing the single characters before it would turn one Windows line
    // end into two breaks.
    body.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    body.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    body.replace(QLatin1Char('\r'), QStringLiteral("<br>"));
    body.replace(QChar(QChar::LineSeparator), QStringLiteral("<br>"));
    out += QStringLiteral("<div style=") + quote + QStringLiteral(" ") + quote + QStringLiteral(">") + body +
           QStringLiteral("</div>");
    // Closed in reverse order, so the markup stays well nested.
    if (underline) {
        out += QStringLiteral("</u>");
    }
    if (italic) {
        out += QStringLiteral("</i>");
    }
    if (bold) {
        out += QStringLiteral("</b>");
    }
    out += QStringLiteral("</font></div>");
    if (wholePage) {
        out += QStringLiteral("</body></html>");
    }
    return out;
}

} // namespace HtmlMarkup
