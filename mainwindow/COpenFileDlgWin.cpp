#include "mainwindow/COpenFileDlgWin.h"

#include "mainwindow/COpenFileDlg.h"

#include <QResizeEvent>

COpenFileDlgWin::COpenFileDlgWin(CDataFile* dataFile, CAppSettings* settings, QWidget* parent)
    : DialogFrameWindow(parent, Qt::Dialog | Qt::WindowTitleHint) {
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

void COpenFileDlgWin::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (content) {
        content->resize(event->size());
    }
}
