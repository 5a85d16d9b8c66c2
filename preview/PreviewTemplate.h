#pragma once
// The first stage of an item page: the page template of a preview layout, in
// which every field caption and value is still a placeholder.
//
// Placeholder form: "%%%" "VAR" field id "," selector ["," item ...] "%%%".
// Selector "0" is the caption, "1" the value. The value placeholder of an
// Image List field carries eight items: "VAR" + id, "1", "1", largest width,
// largest height, text before each picture, image-name position, text after
// each picture.
//
// A page has six areas (0 center, 1 right, 2 bottom, 3 left, 4 header,
// 5 headerr); area n has the slot "%%POSn%%" and the markers
// "<!--POSn_DIV-->" and "<!--POSn_TAB-->" inside HTML start tags, which the
// area's settings (colour, width) replace.

#include "database/CDataFile.h"

#include <QString>
#include <QUrl>

namespace hxpreview {

// The key of an area in the area settings of the property map.
QString areaKey(int area);

// The page built into the program (layouts whose template name is "default").
QString builtInPage();

// The item template folder below the local data folder:
// localDataPath + "/TavrinHX/templatePreview3.hx/".
QString itemTemplateFolder(const QString& localDataPath);

// The HTML of the fields of one area of a layout, for the area's slot: one
// block (a "<div" ... "</div>") per field record whose field exists.
// textScale multiplies the font sizes. A null layout gives an empty text.
QString genTemplateField(const CDataFile* db, int area, const CDataFile::layoutType* layout, double textScale);

// Writes one area setting into the page at every occurrence of the marker:
// a style attribute with the colour and width it names, or nothing when it
// names neither.
void addCustomization(QString& page, const QString& areaSetting, const QString& marker);

struct PageTemplate {
    QString text; // empty when the database has no field definitions
    QUrl baseUrl; // the item template folder for a template file, else empty
    bool fromFile = false;
};

// Builds the page template of a layout: the layout's template file from
// templateFolder (the built-in page when the name is "default" or the file
// is missing, unreadable or empty), the area settings of the database's
// property map at the markers and the fields of the layout in the slots.
PageTemplate buildPageTemplate(CDataFile* db, const CDataFile::layoutType& layout, const QString& templateFolder,
                               double textScale);

} // namespace hxpreview
