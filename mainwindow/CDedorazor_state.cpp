// Which controls make sense in the current state: no database, or a
// database of a given kind with or without a selection.
#include "mainwindow/CDedorazor.h"

#include <QAction>
#include <QDebug>

namespace {

constexpr int kStamps = 23;
constexpr int kBooks = 100;

void enable(QAction* action, bool on) {
    if (action) {
        action->setEnabled(on);
    }
}

} // namespace

void CDedorazor::updateControlStatus(bool isSelectedGrid, bool notSetTableFocus) {
    // Focus to the grid, the ribbon's pages and groups, the left bar's Add
    // buttons, the category tree and the print button follow these rules as
    // those controls join the window.
    Q_UNUSED(isSelectedGrid);
    Q_UNUSED(notSetTableFocus);
    const bool open = !datafile->isDocEmpty();
    const int kind = open ? datafile->doc.docType : -1;
    enable(pUpdateSelectedAction, kind == kBooks);
    enable(pAmazonAction, kind == kBooks);
    enable(pSwAction, kind == kStamps);
    enable(pPhilorbAction, kind == kStamps);
}
