#include "reports/ListReport.h"

#include "database/CDataFile.h"
#include "images/CStorage.h"
#include "reports/ReportGrid.h"
#include "views/CDataGridView.h"
#include "widgets/InertText.h"

#include <QUrl>

namespace hxreports {

namespace {

const QLatin1String listCrlf("\r\n");

QString tableHead() {
    return QLatin1String("<head><style type=\"text/css\">") + listCrlf + QLatin1String("td {") + listCrlf +
           QLatin1String("padding: 4px 4px 4px 4px; }") + listCrlf + QLatin1String("th {") + listCrlf +
           QLatin1String("padding: 4px 4px 4px 4px; } </style>") +
           QLatin1String(" </head> <body> <table rules=\"all\" border=\"1\"> <thead>");
}

// Outside text as table content: escaped first, then the stars and the
// blank of an empty cell.
QString cellContent(const QString& text) {
    return text.isEmpty() ? QStringLiteral("&nbsp;") : starsToEntity(CDataFile::recordTextToHtml(text));
}

} // namespace

ListReport::ListReport(CDataGridView* grid, CDataFile* db, CStorage* storage)
    : m_grid(grid), m_db(db), m_storage(storage) {}

QString ListReport::styleSheet() {
    return QLatin1String("* {font-size: 8pt; } td {") + listCrlf + QLatin1String("padding: 4px 4px 4px 4px; }") + listCrlf +
           QLatin1String("th {") + listCrlf + QLatin1String("padding: 4px 4px 4px 4px; } ");
}

QString ListReport::thumbCell(int row) {
    const int position = rowPosition(m_grid, m_db, row);
    if (position < 0 || !m_storage) {
        return QString();
    }
    QString cell;
    const QList<QImage> thumbs = m_storage->getThumbImage(position);
    for (int n = 0; n < thumbs.size(); ++n) {
        const QImage scaled = thumbs.at(n).scaled(80, 80, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        const QString address = QStringLiteral("mydata://i") + QString::number(position) + QString::number(n) +
                                QStringLiteral(".jpg");
        m_resources.append({QUrl(address), scaled});
        cell += QStringLiteral("<img border=\"1\" width=\"") + QString::number(scaled.width() / 2) +
                QStringLiteral("\" height=\"") + QString::number(scaled.height() / 2) + QStringLiteral("\" src=\"") +
                address + QStringLiteral("\" />");
    }
    return cell;
}

bool ListReport::build(InertTextDocument* document, const QList<int>& rows, const Progress& progress) {
    const GridColumns columns = visibleColumns(m_grid, m_db);
    m_resources.clear();
    m_html = tableHead();
    m_html += QLatin1String("<tr>");
    for (const int c : columns.logical) {
        m_html += QLatin1String("<th>") + starsToEntity(CDataFile::recordTextToHtml(headerText(m_grid, c))) +
                  QLatin1String("</th>");
    }
    m_html += QLatin1String("</tr></thead><tbody>");
    for (int i = 0; i < rows.size(); ++i) {
        const int row = rows.at(i);
        m_html += QLatin1String("<tr>");
        for (const int c : columns.logical) {
            m_html += QLatin1String("<td>");
            bool valid = false;
            const QString text = cellText(m_grid, row, c, &valid);
            if (!valid) {
                m_html += QLatin1String("&nbsp;");
            } else if (c == columns.thumbColumn) {
                if (columns.thumbIsIcon) {
                    m_html += thumbCell(row);
                }
            } else {
                m_html += cellContent(text);
            }
            m_html += QLatin1String("</td>");
        }
        m_html += QLatin1String("</tr>");
        if (progress && !progress(i + 1)) {
            document->clear();
            return false;
        }
    }
    m_html += QLatin1String("</tbody></table>");
    document->setDefaultStyleSheet(styleSheet());
    document->setHtml(m_html);
    // Registered after setHtml, which starts the document afresh.
    for (const auto& resource : m_resources) {
        document->addResource(QTextDocument::ImageResource, resource.first, resource.second);
    }
    m_resources.clear();
    return true;
}

} // namespace hxreports
