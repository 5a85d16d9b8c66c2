#include "reports/PageFlow.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>

namespace hxreports {

QString pageSeparator() {
    return QStringLiteral("</div><div style=\"page-break-before:always; \"></div>");
}

void appendItemPage(QString& text, const QString& page, bool keepOneViewport) {
    if (!text.isEmpty()) {
        text += pageSeparator();
        if (keepOneViewport) {
            // The item pages write the element in XHTML form (" />").
            static const QRegularExpression viewport(QStringLiteral("<meta name=\"viewport\"[^>]*>"));
            text.remove(viewport);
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

QString printPageFile() {
    // The cache folder, not the temporary folder's path with the name glued
    // on, which would put the file beside that folder.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    QDir().mkpath(folder);
    return folder + QStringLiteral("/.hoardex123131231231231.html");
}

} // namespace hxreports
