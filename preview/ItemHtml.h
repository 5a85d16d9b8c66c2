#pragma once
// The second stage of an item page: a page template (see PreviewTemplate.h)
// filled with one record.
//
// Every record value, caption and image name is HTML-escaped before it goes
// into the page; only the BB codes [b], [i], [s] and [u] of a value turn
// into markup, and addresses in Text values into links.

#include "database/CDataFile.h"

#include <QString>
#include <QStringList>

namespace hxpreview {

struct ItemHtmlOptions {
    bool useRealImageSize = false; // pictures show the image file, not its thumbnail
    bool useCharaterStar = false;  // stars as "&#9733;" rather than the character
    bool markSearchMatches = true; // the quick search's word gets a background
    bool hideScrollBar = false;    // the page hides its vertical scroll bar
    double textScale = 1.0;        // multiplies the picture sizes
    QString noPicture;             // shown for a picture whose file is missing
};

// Appends the page of record ld, made from pageTemplate, to htmlRes. Without
// a record or a database htmlRes stays as it is. Rebuilds the thumbnail
// cache files of the record when a thumbnail is missing.
void genItemHTML(QString& htmlRes, const QString& pageTemplate, CDataFile* data, CDataFile::slinedata* ld,
                 const ItemHtmlOptions& options);

// Removes the HTML block around piece `index` of a split page template:
// from the last "<div" at or before the piece to the first "</div>" at or
// after it. An index outside the list does nothing.
void removeHtmRow(QStringList& list, int index);

// A Text value as HTML: escapedText is the value already escaped; addresses
// of the http, https, ftp and file schemes become links (a file link shows
// the file's name in brackets), line feeds become "<br />".
QString linkifyText(const QString& escapedText);

} // namespace hxpreview
