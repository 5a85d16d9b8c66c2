#include "widgets/InertText.h"

#include <QAbstractItemView>
#include <QHash>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QSet>
#include <QToolTip>
#include <QVariant>

#include <algorithm>
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Qt's document reads HTML in time that grows with its size times the depth
// of its tree, faster still with the grid of its tables (cells spanning
// 1,000 rows take it minutes) and with the number of its pictures (4,000 in
// a row take it seconds); its monospaced elements cost it a sixth of a
// millisecond each. Within these bounds it takes a small fraction of a
// second; anything else goes to the linear reader below, which gives the
// same text for ordinary markup. The size bound alone keeps the worst case
// of a text that got past the other measures under half a second.
constexpr int kDocumentMaxChars = 16 * 1024;
constexpr int kDocumentMaxDepth = 64;
constexpr int kDocumentMaxGridCells = 1000; // each table cell counts its rows times its columns
constexpr int kDocumentMaxPictures = 100;
constexpr int kDocumentMaxMonospaced = 200;

bool isNameStart(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

bool isNameChar(QChar c) {
    return isNameStart(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') ||
           c == QLatin1Char(':') || c == QLatin1Char('_');
}

bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r') ||
           c == QLatin1Char('\f');
}

// What the readers need to know of an element, by its name.
enum TagFlag {
    Void = 1, // has no content and so no end tag
    EndsItself = 2, // a following one of its kind ends it when its end tag is left out
    Block = 4, // its start and end begin a new line of the text
    Hidden = 8, // its content is not shown
    RawText = 16, // its content is not markup: it runs to its end tag
    Preformatted = 32, // keeps its blanks and line breaks
    Cell = 64, // a table cell
    LineBreak = 128,
    InHead = 256, // may stand in the head; any other element begins the body
};

int tagFlags(QStringView name) {
    static const std::unordered_map<std::string, int> flags = [] {
        std::unordered_map<std::string, int> table;
        const auto add = [&table](std::initializer_list<const char*> names, int flag) {
            for (const char* n : names) {
                table[n] |= flag;
            }
        };
        add({"br", "img", "hr", "meta", "link", "input", "col", "area", "base", "wbr", "param", "source", "embed",
             "track", "basefont", "frame", "isindex", "keygen"},
            Void);
        add({"p", "li", "dt", "dd", "option", "optgroup", "tr", "td", "th", "thead", "tbody", "tfoot", "colgroup",
             "rt", "rp"},
            EndsItself);
        add({"p",      "div",      "li",      "ul",      "ol",     "dl",      "dt",         "dd",
             "table",  "tr",       "td",      "th",      "thead",  "tbody",   "tfoot",      "caption",
             "h1",     "h2",       "h3",      "h4",      "h5",     "h6",      "pre",        "blockquote",
             "address", "center",  "hr",      "form",    "fieldset", "section", "article",  "aside",
             "header", "footer",   "nav",     "main",    "figure", "figcaption", "html",    "body",
             "xmp",    "listing",  "plaintext"},
            Block);
        add({"script", "style", "title"}, Hidden);
        add({"base", "basefont", "bgsound", "link", "meta", "title", "noscript", "noframes", "style", "script",
             "template"},
            InHead);
        add({"script", "style"}, RawText);
        add({"pre", "xmp", "listing", "plaintext"}, Preformatted);
        add({"td", "th"}, Cell);
        add({"br"}, LineBreak);
        return table;
    }();
    constexpr int kLongest = 15; // no name above is longer
    if (name.size() > kLongest) {
        return 0;
    }
    char key[kLongest];
    for (int i = 0; i < name.size(); ++i) {
        const ushort c = name[i].unicode();
        if (c > 0x7F) {
            return 0;
        }
        key[i] = char(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    }
    const auto it = flags.find(std::string(key, size_t(name.size())));
    return it == flags.end() ? 0 : it->second;
}

// One tag of the text: its name, whether it is an end tag or closes
// itself ("<br/>"), and its attributes' text.
struct Tag {
    QStringView name;
    QStringView attributes;
    int flags = 0; // TagFlag
    bool end = false;
    bool selfClosing = false;
};

// Walks HTML once, left to right: text runs go to onText(from, to), tags
// to onTag(tag). Comments, declarations and processing instructions are
// dropped; the content of script and style elements is skipped as text
// that is not markup. A "<" that starts no tag is text. The walk never
// goes back, so it takes time linear in the length of the text.
template <typename OnText, typename OnTag>
void walkMarkup(const QString& html, OnText onText, OnTag onTag) {
    const QChar* s = html.constData();
    const int n = html.size();
    int i = 0;
    int textFrom = 0;
    while (i < n) {
        if (s[i] != QLatin1Char('<') || i + 1 >= n) {
            ++i;
            continue;
        }
        const QChar next = s[i + 1];
        if (next == QLatin1Char('!') || next == QLatin1Char('?')) {
            onText(textFrom, i);
            int close = -1;
            if (next == QLatin1Char('!') && html.midRef(i, 4) == QLatin1String("<!--")) {
                close = html.indexOf(QLatin1String("-->"), i + 4);
                i = close < 0 ? n : close + 3;
            } else {
                close = html.indexOf(QLatin1Char('>'), i + 2);
                i = close < 0 ? n : close + 1;
            }
            textFrom = i;
            continue;
        }
        const bool end = next == QLatin1Char('/');
        const int nameFrom = i + (end ? 2 : 1);
        if (nameFrom >= n || !isNameStart(s[nameFrom])) {
            ++i; // a "<" that starts no tag is text
            continue;
        }
        onText(textFrom, i);
        int nameTo = nameFrom;
        while (nameTo < n && isNameChar(s[nameTo])) {
            ++nameTo;
        }
        // The tag ends at the first ">" outside a quoted attribute value.
        int j = nameTo;
        QChar quote;
        while (j < n && (!quote.isNull() || s[j] != QLatin1Char('>'))) {
            if (quote.isNull() && (s[j] == QLatin1Char('"') || s[j] == QLatin1Char('\''))) {
                quote = s[j];
            } else if (s[j] == quote) {
                quote = QChar();
            }
            ++j;
        }
        Tag tag;
        tag.name = QStringView(s + nameFrom, nameTo - nameFrom);
        tag.flags = tagFlags(tag.name);
        tag.end = end;
        tag.selfClosing = j > nameTo && s[j - 1] == QLatin1Char('/');
        tag.attributes = QStringView(s + nameTo, j - nameTo);
        onTag(tag);
        i = j < n ? j + 1 : n;
        if (!end && (tag.flags & RawText)) {
            // Their content is not markup: it runs to their end tag.
            const int close = html.indexOf(QLatin1String("</") + tag.name.toString(), i, Qt::CaseInsensitive);
            i = close < 0 ? n : close;
        }
        textFrom = i;
    }
    onText(textFrom, n);
}

// The number a cell's span attribute ("rowspan", "colspan") gives, at
// least 1 and at most `cap`.
int spanOf(QStringView attributes, QLatin1String name, int cap) {
    const int at = attributes.indexOf(name, 0, Qt::CaseInsensitive);
    if (at < 0) {
        return 1;
    }
    int i = at + name.size();
    while (i < attributes.size() && (isBlank(attributes[i]) || attributes[i] == QLatin1Char('=') ||
                                     attributes[i] == QLatin1Char('"') || attributes[i] == QLatin1Char('\''))) {
        ++i;
    }
    qint64 span = 0;
    while (i < attributes.size() && attributes[i].isDigit() && span <= cap) {
        span = span * 10 + attributes[i].digitValue();
        ++i;
    }
    return int(std::clamp<qint64>(span, 1, cap));
}

// A tag as Qt's document reads it: the name lower-cased, whether it is an
// end tag and whether a "/" before its ">" closes it. A name the walk
// cannot spell for sure (quoted, or with an entity) is not certain.
struct DocumentTag {
    QString name;
    QStringView attributes;
    bool end = false;
    bool closed = false;
    bool certain = true;
};

// Walks HTML as Qt's document tokenises it, so no spelling hides a tag from
// the measure: every "<" starts a tag, blanks may stand before its name or
// its "/", a name runs to a blank, "=", "<", ">" or "/>", attribute values
// may be quoted, a "/" anywhere before the tag's ">" closes it, "<!-" starts
// a comment that runs to "-->" and any other "<!" a declaration that runs to
// ">". Text runs go to onText(from, to), tags to onTag, which returns false
// to stop the walk. Linear in the length of the text.
template <typename OnText, typename OnTag>
void walkAsDocument(const QString& html, OnText onText, OnTag onTag) {
    const QChar* s = html.constData();
    const int n = html.size();
    const auto blanks = [&](int& i) {
        while (i < n && s[i].isSpace()) {
            ++i;
        }
    };
    // A word as the document reads one: quoted, or up to a character that
    // ends it. Sets `certain` false when entities or quotes make its
    // spelling differ from the characters.
    const auto word = [&](int& i, bool& certain) {
        if (i < n && (s[i] == QLatin1Char('"') || s[i] == QLatin1Char('\''))) {
            const QChar quote = s[i];
            const int from = ++i;
            while (i < n && s[i] != quote) {
                ++i;
            }
            const QString quoted(s + from, i - from);
            i = std::min(i + 1, n);
            certain = false;
            return quoted;
        }
        const int from = i;
        while (i < n) {
            const QChar c = s[i];
            if (c == QLatin1Char('>') || c == QLatin1Char('<') || c == QLatin1Char('=') || c.isSpace() ||
                (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('>'))) {
                break;
            }
            certain = certain && c != QLatin1Char('&');
            ++i;
        }
        return QString(s + from, i - from);
    };
    int i = 0;
    int textFrom = 0;
    while (i < n) {
        if (s[i] != QLatin1Char('<')) {
            ++i;
            continue;
        }
        onText(textFrom, i);
        ++i;
        blanks(i);
        if (i < n && s[i] == QLatin1Char('!')) {
            if (i + 1 < n && s[i + 1] == QLatin1Char('-')) {
                const int close = html.indexOf(QLatin1String("-->"), std::min(i + 3, n));
                i = close < 0 ? n : close + 3;
            } else {
                const int close = html.indexOf(QLatin1Char('>'), i);
                i = close < 0 ? n : close + 1;
            }
            textFrom = i;
            continue;
        }
        DocumentTag tag;
        tag.end = i < n && s[i] == QLatin1Char('/');
        if (tag.end) {
            ++i;
            tag.name = word(i, tag.certain).trimmed().toLower();
        } else {
            tag.name = word(i, tag.certain).toLower();
            // The attributes: names, "=" and values, a quoted value
            // running to its closing quote whatever it holds.
            const int from = i;
            for (;;) {
                blanks(i);
                if (i >= n || s[i] == QLatin1Char('>') || s[i] == QLatin1Char('/')) {
                    break;
                }
                bool ignored = true;
                if (word(i, ignored).isEmpty()) {
                    break;
                }
                blanks(i);
                if (i < n && s[i] == QLatin1Char('=')) {
                    ++i;
                    blanks(i);
                    word(i, ignored);
                }
            }
            tag.attributes = QStringView(s + from, i - from);
        }
        while (i < n && s[i] != QLatin1Char('>')) {
            tag.closed = tag.closed || s[i] == QLatin1Char('/');
            ++i;
        }
        i = std::min(i + 1, n);
        textFrom = i;
        if (!onTag(tag)) {
            return;
        }
    }
    onText(textFrom, n);
}

// The open elements of Qt's document tree as its parser builds them: an
// element goes inside the one open before it, but for the parser's own
// rules (a paragraph or list item does not nest in one of its kind, a
// table cell goes into its row, a row into its table, a definition into
// its list); an end tag closes the nearest open element of its name and all
// inside it, one that names no open element is passed over. The rules are
// followed where they shorten the tree; where the parser may do otherwise
// the count stays the larger, so the depth is never below the tree's (but
// for the table and row the parser adds around a cell that has none).
class DocumentTree {
public:
    int depth() const { return int(m_open.size()); }

    void start(const DocumentTag& tag) {
        if (tag.certain) {
            placeByRules(tag.name);
        }
        if (!tag.closed && !isEmptyElement(tag.name)) {
            m_open.push_back(tag.certain ? tag.name : QString());
            ++m_count[m_open.back()];
        }
    }

    void end(const DocumentTag& tag) {
        if (tag.certain && !tag.name.isEmpty() && m_count.value(tag.name) > 0) {
            closeThrough(tag.name);
        }
    }

    bool isOpen(const QString& name) const { return m_count.value(name) > 0; }

private:
    // Elements that never hold others in Qt's document.
    static bool isEmptyElement(const QString& name) {
        return name == QLatin1String("br") || name == QLatin1String("hr") || name == QLatin1String("img") ||
               name == QLatin1String("meta");
    }

    // Elements that cannot end a paragraph's search for its parent.
    static bool isInline(const QString& name) {
        static const QSet<QString> names = {"a",   "b",   "i",    "u",    "s",    "em",  "strong", "span",
                                            "font", "small", "big", "sub",  "sup",  "code", "tt",  "kbd",
                                            "samp", "var", "cite", "dfn",  "nobr", "strike", "q", "abbr"};
        return names.contains(name);
    }

    void placeByRules(const QString& name) {
        if (name == QLatin1String("td") || name == QLatin1String("th")) {
            closeInside({QStringLiteral("tr")});
        } else if (name == QLatin1String("tr")) {
            closeInside({QStringLiteral("table"), QStringLiteral("thead"), QStringLiteral("tbody"),
                         QStringLiteral("tfoot")});
        } else if (name == QLatin1String("thead") || name == QLatin1String("tbody") ||
                   name == QLatin1String("tfoot") || name == QLatin1String("caption")) {
            closeInside({QStringLiteral("table")});
        } else if (name == QLatin1String("dd")) {
            closeInside({QStringLiteral("dt"), QStringLiteral("dl")});
        } else if (name == QLatin1String("dt")) {
            closeInside({QStringLiteral("dl")});
        } else if (name == QLatin1String("p")) {
            // A paragraph ends the one it is in, past inline elements.
            int k = depth() - 1;
            while (k >= 0 && isInline(m_open[size_t(k)])) {
                --k;
            }
            if (k >= 0 && m_open[size_t(k)] == QLatin1String("p")) {
                closeTo(k);
            }
        } else if (name == QLatin1String("li") && !m_open.empty() && m_open.back() == name) {
            closeTo(depth() - 1);
        } else if (name == QLatin1String("body") && !m_open.empty() && m_open.back() == QLatin1String("head")) {
            closeTo(depth() - 1); // the body never goes inside the head
        }
    }

    // Closes what is open inside the nearest open element of these names.
    void closeInside(std::initializer_list<QString> names) {
        for (int k = depth() - 1; k >= 0; --k) {
            for (const QString& name : names) {
                if (m_open[size_t(k)] == name) {
                    closeTo(k + 1);
                    return;
                }
            }
        }
    }

    void closeThrough(const QString& name) {
        while (!m_open.empty()) {
            const bool last = m_open.back() == name;
            closeTo(depth() - 1);
            if (last) {
                return;
            }
        }
    }

    // Keeps the first k open elements.
    void closeTo(int k) {
        while (depth() > k) {
            --m_count[m_open.back()];
            m_open.pop_back();
        }
    }

    std::vector<QString> m_open;
    QHash<QString, int> m_count;
};

// The elements Qt's document sets in its fixed-pitch font.
bool isMonospaced(const QString& name) {
    return name == QLatin1String("tt") || name == QLatin1String("code") || name == QLatin1String("kbd") ||
           name == QLatin1String("samp") || name == QLatin1String("pre");
}

// Whether the text holds a "<" that the linear reader reads as text (one
// before a blank, a digit, a sign or the end) and Qt's document as the
// start of a tag, whose words it then drops.
bool hasBareLessThan(const QString& html) {
    const QChar* s = html.constData();
    const int n = html.size();
    for (int i = 0; i < n; ++i) {
        if (s[i] != QLatin1Char('<')) {
            continue;
        }
        const QChar next = i + 1 < n ? s[i + 1] : QChar();
        const bool tag = next == QLatin1Char('!') || next == QLatin1Char('?') || isNameStart(next) ||
                         (next == QLatin1Char('/') && i + 2 < n && isNameStart(s[i + 2]));
        if (!tag) {
            return true;
        }
    }
    return false;
}

// Whether Qt's document reads the text within its bounds: not too long,
// its tree no deeper, its table grids no larger, its pictures and
// monospaced elements no more than set above, no style sheet, no "<" that
// the two readers read apart, and no body left inside a
// head that is never closed (which the document would hide). The walk stops
// at the first bound passed, so each of its steps looks at no more than the
// depth bound.
bool withinDocumentBounds(const QString& html) {
    if (html.size() > kDocumentMaxChars || hasBareLessThan(html)) {
        return false;
    }
    DocumentTree tree;
    qint64 gridCells = 0;
    int pictures = 0;
    int monospaced = 0;
    bool within = true;
    const auto hiddenByHead = [&tree] {
        return tree.isOpen(QStringLiteral("head")) && !tree.isOpen(QStringLiteral("title")) &&
               !tree.isOpen(QStringLiteral("style")) && !tree.isOpen(QStringLiteral("script"));
    };
    walkAsDocument(
        html,
        [&](int from, int to) {
            if (within && hiddenByHead() && !QStringView(html).mid(from, to - from).trimmed().isEmpty()) {
                within = false;
            }
        },
        [&](const DocumentTag& tag) {
            if (tag.end) {
                tree.end(tag);
                return within;
            }
            if (tag.name == QLatin1String("td") || tag.name == QLatin1String("th") || !tag.certain) {
                const int cap = kDocumentMaxGridCells + 1;
                gridCells += qint64(spanOf(tag.attributes, QLatin1String("rowspan"), cap)) *
                             spanOf(tag.attributes, QLatin1String("colspan"), cap);
            }
            if (tag.name == QLatin1String("img") || !tag.certain) {
                ++pictures;
            }
            if (isMonospaced(tag.name) || !tag.certain) {
                ++monospaced;
            }
            if (hiddenByHead() && !(tagFlags(tag.name) & InHead) && tag.name != QLatin1String("body")) {
                within = false;
            }
            // A style sheet costs the document its rules times its
            // elements and their ancestors; plain text needs no styles.
            if (tag.name == QLatin1String("style") || !tag.certain) {
                within = false;
            }
            tree.start(tag);
            within = within && tree.depth() <= kDocumentMaxDepth && gridCells <= kDocumentMaxGridCells &&
                     pictures <= kDocumentMaxPictures && monospaced <= kDocumentMaxMonospaced;
            return within;
        });
    return within;
}

// The HTML 4 names of the Latin-1 characters from U+00A0 on, in order.
const char* const kLatin1Entities[] = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",   "ordf",
    "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",
    "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave",
    "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",
    "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",
    "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute",
    "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave",
    "iacute", "icirc",  "iuml",   "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide",
    "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};

struct NamedEntity {
    const char* name;
    char32_t code;
};

// The other names in use on catalogue and shop pages.
const NamedEntity kOtherEntities[] = {
    {"quot", 0x22},     {"amp", 0x26},      {"apos", 0x27},     {"lt", 0x3C},       {"gt", 0x3E},
    {"OElig", 0x152},   {"oelig", 0x153},   {"Scaron", 0x160},  {"scaron", 0x161},  {"Yuml", 0x178},
    {"fnof", 0x192},    {"circ", 0x2C6},    {"tilde", 0x2DC},   {"ensp", 0x2002},   {"emsp", 0x2003},
    {"thinsp", 0x2009}, {"zwnj", 0x200C},   {"zwj", 0x200D},    {"lrm", 0x200E},    {"rlm", 0x200F},
    {"ndash", 0x2013},  {"mdash", 0x2014},  {"lsquo", 0x2018},  {"rsquo", 0x2019},  {"sbquo", 0x201A},
    {"ldquo", 0x201C},  {"rdquo", 0x201D},  {"bdquo", 0x201E},  {"dagger", 0x2020}, {"Dagger", 0x2021},
    {"bull", 0x2022},   {"hellip", 0x2026}, {"permil", 0x2030}, {"prime", 0x2032},  {"Prime", 0x2033},
    {"lsaquo", 0x2039}, {"rsaquo", 0x203A}, {"oline", 0x203E},  {"euro", 0x20AC},   {"trade", 0x2122}};

// The character a named entity stands for; 0 for a name not known here.
char32_t namedEntity(QStringView name) {
    static const std::unordered_map<std::string, char32_t> codes = [] {
        std::unordered_map<std::string, char32_t> table;
        for (int k = 0; k < int(std::size(kLatin1Entities)); ++k) {
            table[kLatin1Entities[k]] = char32_t(0xA0 + k);
        }
        for (const NamedEntity& entity : kOtherEntities) {
            table[entity.name] = entity.code;
        }
        return table;
    }();
    const QByteArray key = name.toLatin1();
    const auto it = codes.find(std::string(key.constData(), size_t(key.size())));
    return it == codes.end() ? 0 : it->second;
}

// The character of the entity at text[i] ("&...;"), and its length in
// `length`; 0 when no entity starts there.
char32_t entityAt(QStringView text, int i, int* length) {
    constexpr int kLongest = 10; // "&#x10FFFF;", "&thetasym;"
    const int semicolon = text.mid(i, kLongest + 2).indexOf(QLatin1Char(';'));
    if (semicolon < 2) {
        return 0;
    }
    const QStringView body = text.mid(i + 1, semicolon - 1);
    *length = semicolon + 1;
    if (body.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const bool hex = body.size() > 1 && (body[1] == QLatin1Char('x') || body[1] == QLatin1Char('X'));
        const uint code = body.mid(hex ? 2 : 1).toString().toUInt(&ok, hex ? 16 : 10);
        const bool valid = ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
        return valid ? char32_t(code) : 0;
    }
    return namedEntity(body);
}

// The plain text of HTML in one pass, for text beyond the document's
// bounds: tags dropped, hidden elements' content skipped, entities
// decoded, blanks collapsed outside preformatted text, and a line break
// for "<br>" and between blocks, as Qt's document gives them.
class LinearPlainText {
public:
    QString convert(const QString& html) {
        m_out.reserve(html.size() / 2);
        walkMarkup(
            html, [&](int from, int to) { text(QStringView(html).mid(from, to - from)); },
            [&](const Tag& tag) { this->tag(tag); });
        flushSpace();
        return m_out;
    }

private:
    void tag(const Tag& tag) {
        if (tag.name.compare(QLatin1String("head"), Qt::CaseInsensitive) == 0) {
            m_head = !tag.end && !tag.selfClosing;
            return;
        }
        // As HTML reads a page, the head ends at the first element that
        // can only stand in the body, or at the body's or page's end tag.
        if (m_head && (tag.end ? (tag.flags & (Block | LineBreak)) != 0 : (tag.flags & InHead) == 0)) {
            m_head = false;
        }
        if ((tag.flags & Hidden) && !tag.selfClosing) {
            m_hidden = tag.end ? std::max(0, m_hidden - 1) : m_hidden + 1;
            return;
        }
        if (tag.flags & LineBreak) {
            if (m_hidden == 0) {
                flushSpace();
                flushBreak();
                m_out += QLatin1Char('\n');
                m_lineStart = true;
            }
            return;
        }
        if (tag.flags & Block) {
            // A blank that ends a block stays; blanks between blocks and
            // at the start of one do not.
            flushSpace();
            m_break = m_break || !m_out.isEmpty();
            m_lineStart = true;
        }
        trackPreformatted(tag);
    }

    // Preformatted text: a "pre" element or one styled "white-space: pre…",
    // kept until the end tag of its own name.
    void trackPreformatted(const Tag& tag) {
        if (tag.selfClosing || (tag.flags & Void)) {
            return;
        }
        if (!m_pre.empty() && tag.name.compare(m_pre.back().name, Qt::CaseInsensitive) == 0) {
            if (!tag.end) {
                ++m_pre.back().inner;
            } else if (m_pre.back().inner > 0) {
                --m_pre.back().inner;
            } else {
                m_pre.pop_back();
            }
            return;
        }
        if (!tag.end && keepsBlanks(tag)) {
            m_pre.push_back({tag.name.toString().toLower(), 0});
        }
    }

    static bool keepsBlanks(const Tag& tag) {
        if (tag.flags & Preformatted) {
            return true;
        }
        if (tag.attributes.isEmpty()) {
            return false;
        }
        const int at = tag.attributes.indexOf(QLatin1String("white-space"), 0, Qt::CaseInsensitive);
        if (at < 0) {
            return false;
        }
        const int colon = tag.attributes.mid(at).indexOf(QLatin1Char(':'));
        return colon > 0 && tag.attributes.mid(at + colon + 1).trimmed().startsWith(QLatin1String("pre"),
                                                                                    Qt::CaseInsensitive);
    }

    void text(QStringView run) {
        if (m_hidden > 0) {
            return;
        }
        if (m_head) {
            // Blanks stay in the head; any other character begins the body.
            if (run.trimmed().isEmpty()) {
                return;
            }
            m_head = false;
        }
        const bool pre = !m_pre.empty();
        for (int i = 0; i < run.size(); ++i) {
            const QChar c = run[i];
            if (isBlank(c)) {
                if (pre) {
                    if (c != QLatin1Char('\r')) {
                        flushBreak();
                        m_out += c == QLatin1Char('\f') ? QLatin1Char(' ') : c;
                        m_lineStart = c == QLatin1Char('\n');
                    }
                } else {
                    m_space = !m_lineStart;
                }
                continue;
            }
            // A no-break space reads as a blank, as in the document's plain text.
            if (c == QChar::Nbsp) {
                put(U' ');
                continue;
            }
            if (c == QLatin1Char('&')) {
                int length = 1;
                const char32_t decoded = entityAt(run, i, &length);
                if (decoded == 0) {
                    put(U'&');
                } else {
                    put(decoded == QChar::Nbsp ? U' ' : decoded);
                    i += length - 1;
                }
                continue;
            }
            int to = i + 1;
            while (to < run.size() && !isBlank(run[to]) && run[to] != QLatin1Char('&') && run[to] != QChar::Nbsp) {
                ++to;
            }
            startText();
            m_out.append(run.data() + i, to - i);
            i = to - 1;
        }
    }

    // Text follows: the pending line break or blank goes first.
    void startText() {
        flushBreak();
        flushSpace();
        m_lineStart = false;
    }

    void put(char32_t code) {
        startText();
        if (QChar::requiresSurrogates(code)) {
            m_out += QChar(QChar::highSurrogate(code));
            m_out += QChar(QChar::lowSurrogate(code));
        } else {
            m_out += QChar(char16_t(code));
        }
    }

    // The blank collapsed from a run of blanks, unless a line starts.
    void flushSpace() {
        if (m_space && !m_lineStart) {
            m_out += QLatin1Char(' ');
        }
        m_space = false;
    }

    void flushBreak() {
        if (m_break) {
            m_out += QLatin1Char('\n');
            m_break = false;
            m_lineStart = true;
            m_space = false;
        }
    }

    struct BlankKeeper {
        QString name;
        int inner = 0; // open elements of the same name inside it
    };
    QString m_out;
    std::vector<BlankKeeper> m_pre;
    int m_hidden = 0;
    bool m_head = false; // inside the head: its text is not shown
    bool m_break = false;
    bool m_space = false;
    bool m_lineStart = true;
};

// Shows an item view's tool tips through asTyped(); any other event
// goes on to the view.
class PlainItemToolTips : public QObject {
public:
    explicit PlainItemToolTips(QAbstractItemView* view) : QObject(view), m_view(view) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ToolTip || watched != m_view->viewport()) {
            return false;
        }
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = m_view->indexAt(help->pos());
        const QString text = index.isValid() ? index.data(Qt::ToolTipRole).toString() : QString();
        if (text.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), InertText::asTyped(text), m_view->viewport(),
                               m_view->visualRect(index));
        }
        return true;
    }

private:
    QAbstractItemView* m_view;
};

} // namespace

InertTextDocument::InertTextDocument(QObject* parent) : QTextDocument(parent) {}

InertTextDocument::~InertTextDocument() = default;

QVariant InertTextDocument::loadResource(int type, const QUrl&) {
    if (type == QTextDocument::ImageResource) {
        // Qt's image handler reads the named file itself when the document
        // has no picture for it: a blank one leaves it nothing to read.
        QImage blank(1, 1, QImage::Format_ARGB32);
        blank.fill(Qt::transparent);
        return blank;
    }
    if (type == QTextDocument::StyleSheetResource) {
        return QString();
    }
    return QVariant();
}

namespace InertText {

QString plainTextOfHtml(const QString& html) {
    if (!withinDocumentBounds(html)) {
        return LinearPlainText().convert(html);
    }
    InertTextDocument document;
    document.setHtml(html);
    return document.toPlainText();
}

QString asTyped(const QString& text) {
    // Text that does not look like HTML is shown plain already. Otherwise
    // it is escaped into a paragraph that keeps blanks and line breaks and
    // still wraps.
    if (!Qt::mightBeRichText(text)) {
        return text;
    }
    return QStringLiteral("<p style=\"white-space: pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

void makePlain(QLabel* label) {
    label->setTextFormat(Qt::PlainText);
}

void plainItemToolTips(QAbstractItemView* view) {
    view->viewport()->installEventFilter(new PlainItemToolTips(view));
}

} // namespace InertText
