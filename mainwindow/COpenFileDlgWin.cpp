#include "mainwindow/COpenFileDlgWin.h"

#include "mainwindow/COpenFileDlg.h"

#include <QKeyEvent>
#include <QResizeEvent>

COpenFileDlgWin::COpenFileDlgWin(CDataFile* dataFile, CAppSettings* settings, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint) {
    content = new COpenFileDlg(dataFile, settings, this);
}

COpenFileDlgWin::~COpenFileDlgWin() {
    delete content;
    content = nullptr;
}

void COpenFileDlgWin::resize(const QSize& size) {
    QDialog::resize(size);
}

void COpenFileDlgWin::resize(int w, int h) {
    QDialog::resize(w, h);
}

void COpenFileDlgWin::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void COpenFileDlgWin::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (content) {
        content->resize(event->size());
    }
}
