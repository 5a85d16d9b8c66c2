/*
 * Makes the page template of a layout, without reading any record. buildPageTemplate() takes the
 * text from a template file or the built-in page, has addCustomization() turn the style markers
 * into attributes, and then puts the blocks from genTemplateField() where the "%%POSn%%" markers
 * stand. The blocks hold "%%%VAR" placeholders for a field's caption and value, to be filled per
 * record. One area number, 0 to 5, links the markers, the keys in kAreaKeys and the section of a
 * layout field.
 */
#include "preview/PreviewTemplate.h"

#include "database/HtmlMarkup.h"

#include <QDir>
#include <QFile>
#include <QFont>

namespace hxpreview {
namespace {

// Indexed by area number, so the order is fixed by the numbers in the page markers: 3 is "left",
// as in "%%POS3%%".
const char* const kAreaKeys[6] = {"center", "right", "bottom", "left", "header", "headerr"};

// The order in which the areas' settings and fields are written.
const int kAreaOrder[6] = {4, 5, 3, 0, 1, 2};

QString fontStyle(const QFont& font, const QColor& colour, double textScale) {
    // QFont gives -1 as point size when the size was set in pixels; the pixel size then takes its
    // place. Either number is scaled and written as px: 10 at a scale of 1.25 gives "12.5px".
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : double(font.pixelSize());
    return QStringLiteral("font-family: '") + HtmlMarkup::escape(font.family()) + QStringLiteral("'; font-size:") +
           QString::number(points * textScale, 'g', 6) + QStringLiteral("px; color:") + colour.name();
}

QString openingTags(const QFont& font) {
    QString tags;
    // closingTags() repeats this test, so change both together or tags stay open. A weight of
    // exactly 57 gets no tag.
    if (font.weight() > 57) {
        tags += QStringLiteral("<b>");
    }
    if (font.style() != QFont::StyleNormal) {
        tags += QStringLiteral("<i>");
    }
    if (font.underline()) {
        tags += QStringLiteral("<u>");
    }
    return tags;
}

// The same conditions and order as the opening tags.
QString closingTags(const QFont& font) {
    QString tags;
    if (font.weight() > 57) {
        tags += QStringLiteral("</b>");
    }
    if (font.style() != QFont::StyleNormal) {
        tags += QStringLiteral("</i>");
    }
    if (font.underline()) {
        tags += QStringLiteral("</u>");
    }
    return tags;
}

// One field's block: an outer value span, a title span for the caption, then a fresh value span.
// For id 7 with caption and value visible and plain fonts the placeholders are "%%%VAR7,0%%%: "
// and "%%%VAR7,1%%%"; the number after the comma tells caption from value.
QString fieldBlock(const CDataFile::sLayoutField& record, int type, double textScale) {
    const QString& id = record.fieldId;
    const QString valueStyle = fontStyle(record.valueFont, record.valueColor, textScale);
    const QString titleStyle = fontStyle(record.titleFont, record.titleColor, textScale);

    // The alignment comes from the database file: escaped so that it stays
    // inside its attribute.
    QString block = QStringLiteral("<div align=\"") + HtmlMarkup::escape(record.align) + QStringLiteral("\">");
    block += QStringLiteral("<span style=\"") + valueStyle + QStringLiteral("\">");
    block += QStringLiteral("<span style=\"") + titleStyle + QStringLiteral("\">");
    if (record.titlePos == QLatin1String("above")) {
        block += QStringLiteral("<br>\r\n");
    }
    // An icon field gets a block without any placeholder, so only its alignment, its spans and the
    // breaks for the title position remain.
    if (type != CDataFile::etIcon) {
        if (record.titleVisible) {
            block += openingTags(record.titleFont) + QStringLiteral("%%%VAR") + id;
            block += type == CDataFile::etRating ? QStringLiteral(",0%%%:  ") : QStringLiteral(",0%%%: ");
            block += closingTags(record.titleFont);
        }
        block += QStringLiteral("</span><span style=\"") + valueStyle + QStringLiteral("\">");
        if (record.valueVisible) {
            block += openingTags(record.valueFont);
            if (type == CDataFile::etImageList) {
                block += QStringLiteral("%%%VAR") + id + QStringLiteral(",1,1,200,200,,") + record.imageNamePos +
                         QStringLiteral(",<br>%%%\r\n");
                // Only this position adds a further placeholder, with the number 2, on a line
                // below the picture's.
                if (record.imageNamePos == QLatin1String("bottom")) {
                    block += QStringLiteral("<br>%%%VAR") + id + QStringLiteral(",2%%%");
                }
            } else if (type == CDataFile::etRating) {
                block += QStringLiteral("<span class=\"ratingstyle\">%%%VAR") + id + QStringLiteral(",1%%%</span>");
            } else {
                block += QStringLiteral("%%%VAR") + id + QStringLiteral(",1%%%");
            }
            block += closingTags(record.valueFont);
        }
        // With both parts hidden the line break is left out, so the block adds no blank line of
        // its own here.
        if (record.titleVisible || record.valueVisible) {
            block += QStringLiteral("<br />\r\n");
        }
    }
    if (record.titlePos == QLatin1String("below")) {
        block += QStringLiteral("<br>\r\n");
    }
    // The first value span stays open: the browser closes it at the block's
    // "</div>", and removing an empty field's block relies on the block
    // holding no other "</div>".
    block += QStringLiteral("</span></div>");
    return block;
}

// A missing file and an empty one both give an empty string; opened tells them apart.
QString readTemplateFile(const QString& path, bool* opened) {
    QFile file(path);
    *opened = file.open(QIODevice::ReadOnly);
    return *opened ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

QString areaKey(int area) {
    return area >= 0 && area < 6 ? QString::fromLatin1(kAreaKeys[area]) : QString();
}

QString itemTemplateFolder(const QString& localDataPath) {
    // The closing slash matters: buildPageTemplate() appends file names directly to its folder,
    // and a base address without it would resolve relative references one level higher.
    return localDataPath + QStringLiteral("/TavrinHX/templatePreview3") + QStringLiteral(".hx") + QLatin1Char('/');
}

// Blocks follow the order of the layout's fields. A null database or layout gives an empty string.
QString genTemplateField(const CDataFile* db, int area, const CDataFile::layoutType* layout, double textScale) {
    QString result;
    if (!db || !layout) {
        return result;
    }
    for (const CDataFile::sLayoutField& record : layout->fields) {
        const int index = db->indexByFieldID(record.fieldId);
        // A layout may name a field the database does not have; it is skipped here, before its
        // index is used to read the type.
        if (index < 0 || record.section != area) {
            continue;
        }
        result += fieldBlock(record, db->doc.docHeader.at(index).type, textScale);
    }
    return result;
}

// Replaces each occurrence of the marker by a style attribute. The attribute starts with a space
// because a marker may follow the previous attribute directly, as in the built-in page's "left"
// cell. A colour of "red" and a default width give " style="background-color: red; "".
void addCustomization(QString& page, const QString& areaSetting, const QString& marker) {
    if (!page.contains(marker)) {
        return;
    }
    const QString colour = CDataFile::getDataItemPreviewColor(areaSetting, false);
    const QString width = CDataFile::getDataItemPreviewWidth(areaSetting, false);
    const QString none = QStringLiteral("default");
    // With nothing to set the marker still has to go, as it stands inside a tag.
    if (colour == none && width == none) {
        page.replace(marker, QString());
        return;
    }
    // Both parts come from the database file: escaped so that they stay
    // inside the attribute.
    QString style = QStringLiteral(" style=\"");
    if (colour != none) {
        style += QStringLiteral("background-color: ") + HtmlMarkup::escape(colour) + QStringLiteral("; ");
    }
    if (width != none) {
        style += QStringLiteral("width: ") + HtmlMarkup::escape(width) + QStringLiteral("; ");
    }
    style += QLatin1Char('"');
    page.replace(marker, style);
}

// A null database or one without fields gives an empty template. Otherwise the order is text,
// style markers, fields.
PageTemplate buildPageTemplate(CDataFile* db, const CDataFile::layoutType& layout, const QString& templateFolder,
                               double textScale) {
    PageTemplate result;
    if (!db || db->doc.docHeader.isEmpty()) {
        return result;
    }
    if (layout.templ != QLatin1String("default")) {
        bool opened = false;
        result.text = readTemplateFile(templateFolder + layout.templ, &opened);
        if (opened) {
            result.fromFile = true;
            result.baseUrl = QUrl::fromLocalFile(templateFolder);
            // References into the template's own picture folder become
            // absolute file addresses, encoded so that any folder name works.
            const QString folder = layout.templ.left(layout.templ.size() - 5) + QLatin1Char('/');
            // For "Blue.html" the last five characters are cut and the folder is "Blue/", so
            // src="Blue/a.png" gets the absolute address. Only references that begin with the
            // folder right after the opening double quote are changed.
            const QString absolute = QUrl::fromLocalFile(templateFolder + folder).toString(QUrl::FullyEncoded);
            result.text.replace(QStringLiteral("=\"") + folder, QStringLiteral("=\"") + absolute);
        }
    }
    // Reached with no text for the "default" template, for a file that cannot be opened and for an
    // empty file.
    if (result.text.isEmpty()) {
        result.text = builtInPage();
    }
    QMap<QString, QString>* properties = &db->doc.docProperties;
    // Done before the fields go in, so text that comes with the fields is not searched for style
    // markers.
    for (int area : kAreaOrder) {
        const QString setting = CDataFile::getDataItemPreview(properties, layout.name, layout.templ, areaKey(area));
        const QString n = QString::number(area);
        addCustomization(result.text, setting, QStringLiteral("<!--POS") + n + QStringLiteral("_DIV-->"));
        addCustomization(result.text, setting, QStringLiteral("<!--POS") + n + QStringLiteral("_TAB-->"));
    }
    for (int area : kAreaOrder) {
        // An area whose marker is absent from the template does not appear in the page; a marker
        // used twice shows the area's fields twice.
        result.text.replace(QStringLiteral("%%POS") + QString::number(area) + QStringLiteral("%%"),
                            genTemplateField(db, area, &layout, textScale));
    }
    return result;
}

} // namespace hxpreview
