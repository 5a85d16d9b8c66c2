// The page built into the program: a header table with the header areas, a
// middle table with the left, center and right areas and the bottom area
// below them. One line of text; its parts are separated by spaces only.
#include "preview/PreviewTemplate.h"

#include <QStringList>

namespace hxpreview {
namespace {

// Everything up to the opening body tag, so kBody starts inside the body. Neighbouring literals
// without a comma between them form one part. The "@media" block has to stay behind the general
// rules: its selectors weigh the same as theirs, so the later one wins, and on a screen up to
// 500px wide a hovered thumbnail's picture is 250px instead of 350px and the table cells stack at
// full width.
const char* const kHead[] = {
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
    "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">",
    "<html xmlns=\"http://www.w3.org/1999/xhtml\">",
    "<head>",
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0; maximum-scale=4.0;\" />",
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />",
    "<style type=\"text/css\">",
    "body { font-family: Arial, Helvetica, sans-serif; font-size: 14px; color: #222222; "
    "background-color: #FFFFFF; margin: 0; padding: 8px; }",
    "h2 { font-size: 24px; line-height: 20px; color: #111122; margin-left: 16px; }",
    ".ratingstyle { Arial Unicode MS color: #337711; }",
    ".thumbnail { position: relative; z-index: 0; }",
    ".thumbnail:hover { background-color: transparent;z-index: 10; }",
    ".thumbnail span { position: absolute; background-color: #F0F0F0; padding: 1px; border: 1px dashed gray; "
    "visibility: hidden; color: black; text-decoration: none; }",
    ".thumbnail span img { border-width: 0; padding: 1px; }",
    ".thumbnail:hover span img { width: 350px; }",
    ".thumbnail:hover span { position: fixed; visibility: visible; top: 1%; left: 250px; }",
    "img { border: 0; max-width: 100%; }",
    "#banner { margin: 10px; }",
    "table#top { padding-bottom: 20px; border-bottom: 2px solid #a8a8a8; }",
    "#content { word-wrap: break-word; }",
    "table#middle td { vertical-align: top; }",
    ".ourwork, .testimonials, .projects { overflow: hidden; padding: 10px; }",
    "#div_pos4 { padding: 10px; }",
    "#div_pos5 { padding: 10px; text-align: right; overflow: hidden; }",
    ".content_item { margin: 0 10px; padding: 10px; }",
    "@media only screen and (max-width: 500px) {",
    "table#top td {width: 100%; float: left;}",
    "table#middle {display: block;}",
    "table#middle td {width: 100%; float: left; margin-bottom: 10px;}",
    "table#middle td:last-child {margin-bottom: 0;}",
    ".projects {text-align: center;}",
    ".thumbnail:hover span img{ width: 250px; }",
    ".thumbnail:hover span{ position: fixed; visibility: visible; top: 1%; left: 1%; }",
    "#div_pos4, #div_pos5 {text-align: center;}",
    "}",
    "</style></head><body >",
};

// The ids and classes here are the ones the style rules in kHead select, so rename them in both
// places. A "POSn_DIV" comment stands inside a tag, and the second ">" after it is the tag's own.
// The page is proper HTML only after buildPageTemplate() has replaced these comments: "<td
// <!--POS3_DIV-->>" becomes "<td >", or "<td  style="width: 30%; ">" for a width of 30%. The
// middle row runs 3, 0, 1, which is left, center, right.
const char* const kBody[] = {
    "<!-- WKSTYLE -->", "<div id=\"main\">", "<div id=\"header\">", "<div id=\"banner\">",
    "<table id=\"top\" width=\"100%\" cellpadding=\"0\" cellspacing=\"0\">", "<tr>",
    "<td id=\"left\"<!--POS4_DIV-->>", "<div id=\"div_pos4\">%%POS4%%</div>", "</td>",
    "<td id=\"right\" <!--POS5_DIV-->>", "<div id=\"div_pos5\" >%%POS5%%</div>", "</td>",
    "</tr>", "</table>", "</div>", "<!--close banner-->", "</div>", "<!--close header-->",
    "<div id=\"site_content\">", "<div id=\"inner_site_content\">",
    "<table id=\"middle\" cellpadding=\"0\" cellspacing=\"10\" width=\"100%\">", "<tr>",
    "<td <!--POS3_DIV-->>", "<div class=\"ourwork\">", "%%POS3%%", "</div>", "<!--close ourwork-->", "</td>",
    "<td <!--POS0_DIV-->>", "<div class=\"testimonials\">", "%%POS0%%", "</div>", "<!--close testimonials-->", "</td>",
    "<td <!--POS1_DIV-->>", "<div class=\"projects\">", "%%POS1%%", "</div>", "<!--close projects-->", "</td>",
    "</tr>", "</table>", "</div>", "<!--close inner_site_content-->",
    "<div id=\"content\">", "<div class=\"content_item\" <!--POS2_DIV-->> %%POS2%%", "</div>",
    "<!--close content_item-->", "</div>", "<!--close content-->", "</div>", "<!--close site_content-->", "</div>",
    "<!--close main--></body></html>",
};

} // namespace

// Joined once, on the first call, and kept. Callers get a QString that shares the text until they
// change it, so the replacements in buildPageTemplate() leave the kept page as it was.
QString builtInPage() {
    static const QString page = [] {
        QStringList parts;
        for (const char* part : kHead) {
            // Each byte is read as one Latin-1 character, so the parts should stay plain ASCII; a
            // UTF-8 letter in a literal would come out as two characters.
            parts << QString::fromLatin1(part);
        }
        // The body follows the head without a space.
        QString text = parts.join(QStringLiteral("  "));
        // Cleared for the second round, or the head would appear twice in the page.
        parts.clear();
        for (const char* part : kBody) {
            parts << QString::fromLatin1(part);
        }
        return text + parts.join(QStringLiteral("  "));
    }();
    return page;
}

} // namespace hxpreview
