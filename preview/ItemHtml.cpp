/*
 * Builds the HTML of one item from a page template. The template is split at "%%%" into pieces,
 * and the filler walks them in order, replacing each placeholder piece with a field's caption or
 * formatted value; the pieces are then joined and BBcodes in the whole page turned into tags.
 * Values are escaped before any markup of the program is put around them, so linking and search
 * marking work on escaped text. A field with an empty value may take its whole surrounding div out
 * of the list, which changes neighbouring pieces but never their number.
 */
#include "preview/ItemHtml.h"

#include "database/HtmlMarkup.h"
#include "settings/TextFolding.h"
#include "widgets/LocationUrl.h"

#include <QDebug>
#include <QFileInfo>
#include <QUrl>

namespace hxpreview {
namespace {

// Background given to search matches in every kind of value that is marked.
const QString kMarkColour = QStringLiteral("#F6CA29");

QString escape(const QString& text) {
    return HtmlMarkup::escape(text);
}

// For attribute values quoted with single quotes.
QString escapeSingleQuoted(const QString& text) {
    return HtmlMarkup::escape(text).replace(QLatin1Char('\''), QStringLiteral("&#39;"));
}

// "&amp;" has to come last: the escaped text "&amp;lt;" stands for the literal "&lt;", and
// replacing the ampersand first would turn it into "<".
QString unescape(QString text) {
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text;
}

// The full encoding turns a space into %20, so a folder path with spaces stays one address when
// linkifyText, which ends addresses at white space, runs over it.
QString fileUrl(const QString& path) {
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

bool startsWithScheme(const QString& text, int p) {
    static const QLatin1String schemes[] = {QLatin1String("http://"), QLatin1String("https://"),
                                            QLatin1String("ftp://"), QLatin1String("file://")};
    const QStringRef rest = text.midRef(p, 8);
    for (const QLatin1String& scheme : schemes) {
        if (rest.startsWith(scheme, Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

// In escaped text, characters that an address cannot hold: an address
// ends before them.
bool startsEscapedDelimiter(const QString& text, int p) {
    // Six characters cover "&quot;", the longest of the three. "&amp;" is not among them, since an
    // ampersand may be part of an address.
    const QStringRef rest = text.midRef(p, 6);
    return rest.startsWith(QLatin1String("&quot;")) || rest.startsWith(QLatin1String("&lt;")) ||
           rest.startsWith(QLatin1String("&gt;"));
}

bool isLinkSpace(QChar c) {
    return c.isSpace();
}

// Both forms show the same star, as 0x2605 is 9733 in decimal. A count of zero or less gives an
// empty string.
QString ratingStars(int count, bool characterReference) {
    QString stars;
    for (int i = 0; i < count; ++i) {
        stars += characterReference ? QStringLiteral("&#9733;") : QString(QChar(0x2605));
    }
    return stars;
}

// Fills the placeholders of one page for one item. It keeps a reference to the options and plain
// pointers to the data and the line, so all three must outlive it; genItemHTML makes one on the
// stack for each page.
class ItemFiller {
public:
    ItemFiller(CDataFile* data, CDataFile::slinedata* ld, const ItemHtmlOptions& options)
        : m_data(data), m_ld(ld), m_options(options) {}

    // Replaces pieces[i] when it is a placeholder of one of the fields.
    void fill(QStringList& pieces, int i);

private:
    QString valueText(QStringList& pieces, int i, int n, const CDataFile::sdtype& def, bool* handled);
    QString textValue(QStringList& pieces, int i, int n, const QString& id, bool* removed);
    QString pictures(int n, const QString& id, const QStringList& items);
    QString plainMark(const QString& html) const;
    void rebuildThumbnails();

    bool hideEmpty() const { return m_data->hideEmptyFields; }

    CDataFile* m_data;
    CDataFile::slinedata* m_ld;
    const ItemHtmlOptions& m_options;
    // Set at the first rebuild and not reset, so a page with many missing thumbnails rebuilds them
    // once.
    bool m_thumbnailsRebuilt = false;
};

// Here the shown HTML is itself the text searched. Strings and texts that are matched in folded
// form use the overload with a separate search text instead.
QString ItemFiller::plainMark(const QString& html) const {
    return m_options.markSearchMatches ? CDataFile::addFilterSelectBackground(m_data, html, kMarkColour) : html;
}

void ItemFiller::fill(QStringList& pieces, int i) {
    const QVector<CDataFile::sdtype>& defs = m_data->doc.docHeader;
    // This refers to an element that valueText may clear or cut through removeHtmRow, so do not
    // read it after that call.
    const QString& piece = pieces.at(i);
    if (!piece.startsWith(QLatin1String("VAR"))) {
        return;
    }
    int n = -1;
    for (int k = 0; k < defs.size(); ++k) {
        // The comma ends the id, so with a field "1" the piece "VAR12,1" is not taken for it. A
        // null field is passed over, and its placeholder stays in the piece as written.
        if (!m_ld->isFieldNull(k) && piece.startsWith(QStringLiteral("VAR") + defs.at(k).fieldId + QLatin1Char(','))) {
            n = k;
            break;
        }
    }
    if (n < 0) {
        return;
    }
    const CDataFile::sdtype& def = defs.at(n);
    const QString selector = piece.split(QLatin1Char(',')).value(1);
    const int type = def.type;
    // For the types excluded here even the caption is not filled in. Authors are filled only in
    // documents of type 100.
    const bool resolved = type != CDataFile::etNone && type != CDataFile::etIcon && type != CDataFile::etType12 &&
                          (type != CDataFile::etAuthors || m_data->doc.docType == 100);
    if (!resolved) {
        return;
    }
    // The second part of a placeholder chooses the output: "VARx,0" gives the caption and "VARx,1"
    // the value. A picture list gives its pictures for anything but "0".
    if (selector == QLatin1String("0")) {
        pieces[i] = escape(def.caption);
        return;
    }
    if (selector != QLatin1String("1") && type != CDataFile::etImageList) {
        return;
    }
    bool handled = true;
    const QString text = valueText(pieces, i, n, def, &handled);
    // When valueText reports the piece as not handled, removeHtmRow may already have emptied it
    // and cut its neighbours; writing the text back would undo nothing useful, so the piece is
    // left as it is.
    if (handled) {
        pieces[i] = text;
    }
}

QString ItemFiller::valueText(QStringList& pieces, int i, int n, const CDataFile::sdtype& def, bool* handled) {
    const QString& id = def.fieldId;
    const auto type = CDataFile::EntryTypes(def.type);
    // Hides the block of an empty value when the database asks for it.
    auto hidden = [&](bool empty) {
        // The row is removed before the caller returns, and clearing the flag keeps fill from
        // writing to the piece afterwards. Without the database's setting an empty value simply
        // replaces the placeholder.
        if (empty && hideEmpty()) {
            removeHtmRow(pieces, i);
            *handled = false;
            return true;
        }
        return false;
    };
    switch (type) {
    case CDataFile::etNumber:
    case CDataFile::etInteger:
        return plainMark(escape(m_data->fieldToText(m_ld, n, true, false)));
    case CDataFile::etDate: {
        // The date is packed into one integer: the low byte, the next byte and the rest. For
        // example 0x07E8030F is passed on as 2024, 3 and 15.
        const int packed = m_ld->getIntValue(n, type, id);
        const QString text = CDataFile::dateToString(packed >> 16, (packed >> 8) & 255, packed & 255,
                                                     m_data->doc.curSettings.dateFormat);
        // An empty date is recognised by its formatted text, so this literal must stay equal to
        // what dateToString returns for one.
        return hidden(text == QLatin1String("-/-/-")) ? QString() : plainMark(escape(text));
    }
    case CDataFile::etString: {
        const QString text = m_ld->getStringValue(n, type, id);
        if (hidden(text.isEmpty())) {
            return QString();
        }
        if (!m_options.markSearchMatches) {
            return escape(text);
        }
        // The match is looked for in a folded copy of the value while the highlight goes into the
        // value as shown. Both are escaped alike.
        QString search = m_ld->getStringValueNoModified(n, type, id);
        replaceModifiedCharacters(search);
        return CDataFile::addFilterSelectBackground(escape(search), m_data, escape(text), kMarkColour);
    }
    case CDataFile::etText: {
        bool removed = false;
        const QString text = textValue(pieces, i, n, id, &removed);
        if (removed) {
            *handled = false;
        }
        return text;
    }
    case CDataFile::etImageList:
        return pictures(n, id, pieces.at(i).split(QLatin1Char(',')));
    case CDataFile::etCategory:
    case CDataFile::etFixedCategory: {
        const QString text = m_ld->getStringValue(n, type, id);
        return hidden(text.isEmpty()) ? QString() : plainMark(escape(text));
    }
    case CDataFile::etTags: {
        QString text;
        for (int tag : m_ld->getListIntValue(n, type, id)) {
            // Tags are stored as indexes into the field's list of values; an index outside the
            // list is skipped. If none is left, the field counts as empty.
            if (tag >= 0 && tag < def.values.size()) {
                text += def.values.at(tag) + QStringLiteral("; ");
            }
        }
        return hidden(text.isEmpty()) ? QString() : plainMark(escape(text));
    }
    case CDataFile::etRating:
        return ratingStars(m_ld->getIntValue(n, type, id), m_options.useCharaterStar);
    case CDataFile::etAuthors: {
        const QString text = m_data->fieldToText(m_ld, n, false, false);
        return hidden(text.isEmpty()) ? QString() : plainMark(escape(text));
    }
    case CDataFile::etFormula: {
        const QString text = m_data->fieldToText(m_ld, n, true, false);
        // A formula whose result is the text "nan" is hidden like an empty one.
        return hidden(text.isEmpty() || text == QLatin1String("nan")) ? QString() : plainMark(escape(text));
    }
    case CDataFile::etLocation: {
        const CDataFile::SDTLocation location = m_ld->getStdLocation(n, id);
        const QString link = QStringLiteral("<a href=\"") +
                             escape(genLocationURL(location.latitude, location.longitude)) + QStringLiteral("\">") +
                             escape(m_data->fieldToText(m_ld, n, false, false)) + QStringLiteral("</a>");
        return plainMark(link);
    }
    case CDataFile::etTime:
        return plainMark(escape(m_data->fieldToText(m_ld, n, false, false)));
    default:
        *handled = false;
        return QString();
    }
}

QString ItemFiller::textValue(QStringList& pieces, int i, int n, const QString& id, bool* removed) {
    QString text = escape(m_ld->getStringValue(n, CDataFile::etText, id));
    // Files copied into the database's "custom-files" folder are linked as
    // "custom-files:///name".
    const QString folder =
        CDataFile::imageFolderOf(m_data->getCFilePath() + QLatin1Char('/'), m_data->getCFileName()) +
        QStringLiteral("custom-files/");
    text.replace(QStringLiteral("custom-files:///"), escape(fileUrl(folder)));
    if (text.isEmpty() && hideEmpty()) {
        removeHtmRow(pieces, i);
        *removed = true;
        return QString();
    }
    const QString html = linkifyText(text);
    if (!m_options.markSearchMatches) {
        return html;
    }
    const QMap<QString, QString>& properties = m_data->doc.docProperties;
    const bool folding = !properties.value(QStringLiteral("Ignore diaeresis")).isEmpty() &&
                         !properties.value(QStringLiteral("searchedString")).isEmpty();
    if (!folding) {
        return plainMark(html);
    }
    // The folded search text is made from the linked HTML, so it carries the same tags and line
    // breaks as the HTML that gets the marks.
    QString search = html;
    replaceModifiedCharacters(search);
    return CDataFile::addFilterSelectBackground(search, m_data, html, kMarkColour);
}

// Hands the item's icon pictures and picture list to the storage together, so that it can write
// the missing thumbnails. It uses the storage unchecked; pictures, its caller, has returned by
// then if there is none.
void ItemFiller::rebuildThumbnails() {
    if (m_thumbnailsRebuilt) {
        return;
    }
    m_thumbnailsRebuilt = true;
    QList<QImage> iconThumbs;
    qint64 iconUid = 0;
    const int icon = m_data->indexByFieldType(CDataFile::etIcon);
    if (icon >= 0) {
        const CDataFile::SDTIcon value = m_ld->getSdtIcon(icon, m_data->doc.docHeader.at(icon).fieldId);
        iconThumbs = value.listImages;
        iconUid = value.uid;
    }
    QList<idNameImg> images;
    const int list = m_data->indexByFieldType(CDataFile::etImageList);
    if (list >= 0) {
        images = m_ld->getListIdNameImg(list, m_data->doc.docHeader.at(list).fieldId);
    }
    m_data->storage->loadThumbIcon(m_data->getIndex(m_ld->key), iconThumbs, iconUid, images, false, false, -1);
}

QString ItemFiller::pictures(int n, const QString& id, const QStringList& items) {
    const QList<idNameImg> images = m_ld->getListIdNameImg(n, id);
    IImageStore* storage = m_data->storage;
    // A picture placeholder has exactly eight parts separated by commas: the width and height are
    // the fourth and fifth, then come the HTML before, the position of the name and the HTML
    // after. A comma inside one of these changes the count, and the placeholder then gives
    // nothing.
    if (images.isEmpty() || items.size() != 8 || !storage) {
        return QString();
    }
    const QString& before = items.at(5);
    const QString& namePosition = items.at(6);
    const QString& after = items.at(7);
    // The template's size is scaled with the text: 150 at a scale of 1.25 becomes "187.5". A part
    // that is no integer counts as 0.
    const QString width = QString::number(items.at(3).toInt() * m_options.textScale, 'g', 6);
    const QString height = QString::number(items.at(4).toInt() * m_options.textScale, 'g', 6);

    QString html;
    for (const idNameImg& image : images) {
        QString full = storage->getNamebyID(image.id, false);
        QString thumb = full;
        if (!m_options.useRealImageSize) {
            thumb = storage->getNamePreviewbyID(image.id, false);
            // Only a missing thumbnail starts a rebuild. An empty one exists, so it is not tried
            // again, and the check below replaces it.
            if (!QFileInfo::exists(thumb)) {
                rebuildThumbnails();
            }
        }
        // A picture whose file is gone (a database opened without its
        // picture folder) shows the no-picture image, not a broken mark. The
        // thumbnail cache marks a picture it could not read with an empty
        // file.
        const auto present = [](const QString& path) {
            const QFileInfo info(path);
            return info.isFile() && info.size() > 0;
        };
        const bool fullExists = present(full);
        // The two files fall back separately: a missing thumbnail gives way to the full picture
        // and then to the no-picture image, while a good thumbnail is still shown when the full
        // picture is gone.
        if (!present(thumb)) {
            thumb = fullExists ? full : m_options.noPicture;
        }
        if (!fullExists) {
            full = m_options.noPicture;
        }
        const QString name = escape(image.name);
        const QString source = escape(fileUrl(thumb));
        // This attribute holds the plain path, not an address, and stands in single quotes, so an
        // apostrophe in a file name has to be escaped as well.
        const QString fullAttribute = escapeSingleQuoted(full);
        if (namePosition == QLatin1String("top")) {
            html += name + QStringLiteral("<br>");
        }
        html += before + QStringLiteral("<div class=\"thumbnail\">");
        html += before + QStringLiteral("<span><img width = 1 src=\"") + source + QStringLiteral("\" data-srcFull='") +
                fullAttribute + QStringLiteral("' data-need_top_margin_when_scroll_perview=\"\" /></span>");
        html += QStringLiteral("<img style=\"max-width: ") + width + QStringLiteral("px; max-height: ") + height +
                QStringLiteral("px;\" src=\"") + source + QStringLiteral("\"  data-srcFull='") + fullAttribute +
                QStringLiteral("' />");
        html += QStringLiteral("</div>");
        if (namePosition == QLatin1String("bottom")) {
            html += name + QStringLiteral("<br>");
        }
        html += after;
    }
    return html;
}

} // namespace

QString linkifyText(const QString& text) {
    QList<int> starts;
    QList<int> ends;
    const int size = text.size();
    for (int p = 0; p < size;) {
        // Equal counts mean that no address is open; one more start than ends means that the scan
        // is inside one.
        if (starts.size() == ends.size()) {
            // An address right after a quote is an attribute of HTML in the
            // text; it is left alone.
            if (text.midRef(p, 1) == QLatin1String("\"") && startsWithScheme(text, p + 1)) {
                p += 2;
            } else if (text.midRef(p, 6) == QLatin1String("&quot;") && startsWithScheme(text, p + 6)) {
                p += 7;
            } else if (startsWithScheme(text, p)) {
                starts << p;
                ++p;
            } else {
                ++p;
            }
            continue;
        }
        if (isLinkSpace(text.at(p)) || startsEscapedDelimiter(text, p)) {
            // The space or delimiter is not part of the address, so it ends one character earlier.
            // An address that reaches the end of the text is closed at its last character instead,
            // which keeps starts and ends paired.
            ends << p - 1;
        } else if (p == size - 1) {
            ends << p;
        }
        ++p;
    }

    QString out;
    int m = 0;
    bool fileLink = false;
    for (int p = 0; p < size; ++p) {
        const QChar c = text.at(p);
        if (m < starts.size() && m < ends.size() && p == starts.at(m)) {
            const QString address = text.mid(p, ends.at(m) - p + 1);
            out += QStringLiteral("<a href=\"") + address + QStringLiteral("\">");
            if (address.startsWith(QLatin1String("file://"), Qt::CaseInsensitive)) {
                // The address is unescaped for QUrl, and toLocalFile decodes the percent signs: a
                // link to "My%20Doc.pdf" is shown as "[My Doc.pdf]". The name is then escaped
                // again for the page.
                const QString path = QUrl(unescape(address), QUrl::TolerantMode).toLocalFile();
                out += QLatin1Char('[') + escape(QFileInfo(path).fileName()) + QLatin1Char(']');
                fileLink = true;
            } else {
                out += c;
            }
            if (p == ends.at(m)) {
                out += QStringLiteral("</a>");
                ++m;
                fileLink = false;
            }
        } else if (m < starts.size() && m < ends.size() && p == ends.at(m)) {
            // A file link has already shown its name in brackets, so the rest of its address is
            // dropped up to the closing tag.
            if (!fileLink) {
                out += c;
            }
            out += QStringLiteral("</a>");
            ++m;
            fileLink = false;
        } else if (c == QLatin1Char('\n')) {
            out += QStringLiteral("<br />");
        } else if (!fileLink) {
            out += c;
        }
    }
    return out;
}

// Cuts the div around the piece at index: back to the nearest "<div", then on to the first
// "</div>". From "a<div>", "VARx,1", "</div>b" remain "a", "" and "b". Pieces are emptied, not
// removed, so the index in genItemHTML's loop stays right, and later placeholders of the row are
// no longer filled. A div nested after the placeholder would end the cut early.
void removeHtmRow(QStringList& list, int index) {
    if (index < 0 || index >= list.size()) {
        return;
    }
    for (int k = index;; --k) {
        const int q = list.at(k).lastIndexOf(QLatin1String("<div"));
        if (q >= 0) {
            list[k].truncate(q);
            break;
        }
        // With no "<div" before it, everything back to the start of the page is cleared; the loop
        // below likewise clears to the end when no "</div>" follows.
        list[k].clear();
        if (k == 0) {
            break;
        }
    }
    for (int k = index; k < list.size(); ++k) {
        const int q = list.at(k).indexOf(QLatin1String("</div>"));
        if (q >= 0) {
            // Six is the length of "</div>", so the closing tag goes with the row.
            list[k].remove(0, q + 6);
            return;
        }
        list[k].clear();
    }
}

// Appends the page to htmlRes, keeping what is there; without an item or a database it leaves
// htmlRes untouched.
void genItemHTML(QString& htmlRes, const QString& pageTemplate, CDataFile* data, CDataFile::slinedata* ld,
                 const ItemHtmlOptions& options) {
    qDebug() << "CItemPreview::genItemHTML(QString &htmlRes, CDataFile *data, CDataFile::slinedata *ld, bool "
                "useRealImageSize, bool useCharaterStar)";
    if (!ld) {
        return;
    }
    if (!data) {
        qDebug() << "ERR 243820384 data == NULL";
        return;
    }
    QStringList pieces = pageTemplate.split(QStringLiteral("%%%"), Qt::KeepEmptyParts);
    if (!data->doc.docHeader.isEmpty()) {
        ItemFiller filler(data, ld, options);
        for (int i = 0; i < pieces.size(); ++i) {
            filler.fill(pieces, i);
        }
    }
    // Runs on the joined page, so BBcodes in field values are converted as well as those in the
    // template.
    QString page = CDataFile::replaceBBcodesByTags(pieces.join(QString()));
    if (options.hideScrollBar) {
        // The style is put in front of the html tag, and only a template that contains "<html
        // xmlns" in exactly this form gets it.
        page.replace(QStringLiteral("<html xmlns"),
                     QStringLiteral("<style media=\"screen\" type=\"text/css\">    body::-webkit-scrollbar { "
                                    "display: none;  }</style><html xmlns"));
    }
    htmlRes += page;
}

} // namespace hxpreview
