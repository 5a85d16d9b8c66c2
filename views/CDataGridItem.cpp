/*
 * Resolves a stored position to model data on each call instead of keeping a copy. The model's row
 * and reset signals lead to invalidate(), which drops the position but keeps the model pointer.
 */
#include "views/CDataGridItem.h"

#include "views/DataGridModel.h"

CDataGridItem::CDataGridItem(DataGridModel* model, int row, int column, QObject* parent)
    : QObject(parent), m_row(row), m_column(column) {
    if (model) {
        setSourceModel(model);
    }
}

void CDataGridItem::setSourceModel(DataGridModel* model) {
    if (m_model) {
        // The old connections go first, so that binding the same model again does not connect it
        // twice.
        disconnect(m_model, &QAbstractItemModel::rowsInserted, this, &CDataGridItem::invalidate);
        disconnect(m_model, &QAbstractItemModel::rowsRemoved, this, &CDataGridItem::invalidate);
        disconnect(m_model, &QAbstractItemModel::modelReset, this, &CDataGridItem::invalidate);
    }
    m_model = model;
    if (m_model) {
        connect(m_model, &QAbstractItemModel::rowsInserted, this, &CDataGridItem::invalidate);
        connect(m_model, &QAbstractItemModel::rowsRemoved, this, &CDataGridItem::invalidate);
        connect(m_model, &QAbstractItemModel::modelReset, this, &CDataGridItem::invalidate);
    }
}

void CDataGridItem::invalidate() {
    m_row = -1;
    m_column = -1;
}

QVariant CDataGridItem::data(int role) const {
    // The model pointer turns null by itself when the model is destroyed. Header handles also need
    // both numbers to be zero or more, although only one of them is used.
    if (!m_model || m_row < 0 || m_column < 0) {
        return {};
    }
    switch (m_location) {
    case Cell:
        return m_model->data(m_model->index(m_row, m_column), role);
    case VerticalHeader:
        return m_model->headerData(m_row, Qt::Vertical, role);
    case HorizontalHeader:
        return m_model->headerData(m_column, Qt::Horizontal, role);
    }
    return {};
}

DataGridModel* CDataGridItem::model() const {
    return m_model;
}
