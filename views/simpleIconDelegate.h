#pragma once
// Paints the picture column of a side dialog's item table (CDataGrid) as
// the main grid's picture column is painted, from the table's own items.

#include <QItemDelegate>

#include <memory>

class CDataFile;
class CDataGrid;
class CStorage;
class iconDelegate;

class simpleIconDelegate : public QItemDelegate {
    Q_OBJECT
public:
    // Nothing is owned; `parent` becomes the QObject parent.
    simpleIconDelegate(CDataFile* db, CDataGrid* view, CStorage* storage, QItemDelegate* parent = nullptr);
    ~simpleIconDelegate() override;

    // Nothing is painted when column 0 or 1 of the row has no item.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    CDataFile* dataFile = nullptr;
    CDataGrid* view = nullptr;
    CStorage* storage = nullptr;

private:
    std::unique_ptr<iconDelegate> pictures; // the grid painter's picture choice
};
