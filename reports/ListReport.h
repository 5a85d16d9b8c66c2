#pragma once
// The item list PDF report's table: the grid's visible columns in the order
// the user arranged them, one row per grid row given, thumbnails in the
// thumbnail column and the rating stars as entities, laid out by a
// document that paginates it when printed. Record text goes into the table
// escaped, and the document loads no resource but the thumbnails handed in.

#include <QImage>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QVector>
#include <functional>

class CDataFile;
class CDataGridView;
class CStorage;
class QPaintDevice;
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
    // Fits the table of the last build to the page of `device` (its page
    // layout set) and lays the document out again: column widths follow
    // their contents (an empty column is narrow, and while the columns with
    // values need more room than the page has, no wider than its header cut
    // to a mark), text wraps only at blanks, a word longer than its column
    // is elided with a mark, and a number stays on one line, whole or
    // elided.
    void fitToPage(InertTextDocument* document, QPaintDevice* device);
    // The table text of the last build or fit.
    const QString& html() const { return m_html; }

    // The document's default style sheet.
    static QString styleSheet();

private:
    // One cell of the table: its text, or for a thumbnail cell its markup
    // and the width its pictures take (CSS pixels).
    struct Cell {
        QString text;
        QString markup;
        double pictureWidth = -1; // -1: a text cell
    };

    QString thumbCell(int row, double* width);
    // The table text of the cells, with the column widths (CSS pixels, none
    // when empty) and each cell's text made by `shown`.
    QString tableHtml(const QVector<double>& widths, const std::function<QString(int row, int column)>& shown) const;
    void setDocument(InertTextDocument* document);

    CDataGridView* m_grid = nullptr;
    CDataFile* m_db = nullptr;
    CStorage* m_storage = nullptr;
    QString m_html;
    QList<QPair<QUrl, QImage>> m_resources;
    QVector<QVector<Cell>> m_cells; // the header row, then the body rows
};

} // namespace hxreports
