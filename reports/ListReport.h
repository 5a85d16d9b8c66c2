#pragma once
// The item list PDF report's table: the grid's visible columns in the order
// the user arranged them, one row per grid row given, thumbnails in the
// thumbnail column and the rating stars as entities, laid out by a
// document that paginates it when printed. Record text goes into the table
// escaped, and the document loads no resource but the thumbnails handed in.

#include <QImage>
#include <QList>
#include <QPair>
#include <QUrl>
#include <QString>
#include <functional>

class CDataFile;
class CDataGridView;
class CStorage;
class InertTextDocument;

namespace hxreports {

class ListReport {
public:
    // Called after each row with the number of rows done; false stops.
    using Progress = std::function<bool(int done)>;

    // None is owned; storage may be null (no thumbnails).
    ListReport(CDataGridView* grid, CDataFile* db, CStorage* storage);

    // Builds the table of `rows` (view rows, in output order) into the
    // document, with the thumbnails as its image resources. False when
    // progress stopped the run; the document is then left empty.
    bool build(InertTextDocument* document, const QList<int>& rows, const Progress& progress = {});
    // The table text of the last build.
    const QString& html() const { return m_html; }

    // The document's default style sheet.
    static QString styleSheet();

private:
    QString thumbCell(int row);

    CDataGridView* m_grid = nullptr;
    CDataFile* m_db = nullptr;
    CStorage* m_storage = nullptr;
    QString m_html;
    QList<QPair<QUrl, QImage>> m_resources;
};

} // namespace hxreports
