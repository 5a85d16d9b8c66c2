#include "reports/PageFlow.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>

namespace hxreports {

QString pageSeparator() {
    return QStringLiteral("</div><div style=\"page-break-before:always; \"></div>");
}

namespace {

// The item pages write the element in XHTML form (" />").
const QRegularExpression& viewportElement() {
    static const QRegularExpression viewport(QStringLiteral("<meta name=\"viewport\"[^>]*>"));
    return viewport;
}

} // namespace

void appendItemPage(QString& text, const QString& page, bool keepOneViewport) {
    if (!text.isEmpty()) {
        text += pageSeparator();
        if (keepOneViewport) {
            text.remove(viewportElement());
        }
    }
    text += page;
}

QString printOnLoad(QString html) {
    html.replace(QStringLiteral("<body"),
                 QStringLiteral("<body onload=\" setTimeout( function() { window.print(); }, 300);\""));
    html.replace(QStringLiteral("</head>"),
                 QStringLiteral("<style type=\"text/css\">@page {margin: 0mm;}</style></head>"));
    return html;
}

FullReportFile::FullReportFile(const QString& path) : m_file(path) {}

bool FullReportFile::open() {
    return m_file.open();
}

bool FullReportFile::addPage(const QString& page, bool last) {
    // The page breaks and the rewrites of printOnLoad lie within one page
    // and its separator, so the pages are rewritten one at a time.
    QString text = m_empty ? QString() : pageSeparator();
    text += page;
    if (!last) {
        text.remove(viewportElement());
    }
    m_empty = false;
    return m_file.write(printOnLoad(text).toUtf8());
}

void FullReportFile::catchUp(const std::function<bool()>& stopped) {
    while (m_file.behind() && !stopped()) {
        m_file.turnEvents();
    }
}

bool FullReportFile::commit(const std::function<bool()>& stopped) {
    m_file.finish();
    while (!m_file.finished()) {
        if (stopped() && m_file.drop()) {
            return false;
        }
        m_file.turnEvents();
    }
    return m_file.placed();
}

QString printPageFile() {
    // The cache folder, not the temporary folder's path with the name glued
    // on, which would put the file beside that folder.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    QDir().mkpath(folder);
    return folder + QStringLiteral("/.hoardex123131231231231.html");
}

} // namespace hxreports
