// The frame of the online template gallery.
#include "structure/CLoadTemplateDlgWin.h"

#include "settings/StaticTranslate.h"
#include "structure/CLoadTemplateDlg.h"

#include <QCloseEvent>
#include <QResizeEvent>

CLoadTemplateDlgWin::CLoadTemplateDlgWin(CDataFile* file, QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowTitle(StaticTranslate::t(QStringLiteral("Load Template")));
    setMinimumSize(800, 570);
    resize(1000, 820);
    content = new CLoadTemplateDlg(file, this);
    // The resize() above runs while the dialog is still hidden, when Qt holds the resize event
    // back, so the content gets its first size here.
    content->resize(size());
    connectOnOpenDoc(true);
}

void CLoadTemplateDlgWin::connectOnOpenDoc(bool on) {
    if (!parentWidget()) {
        return;
    }
    // The parent is a higher layer's class: reached by its slot's name.
    if (on) {
        // Unique, so repeated calls leave one connection and OnOpenDoc() runs once.
        connect(this, SIGNAL(destroyed()), parentWidget(), SLOT(OnOpenDoc()), Qt::UniqueConnection);
    } else {
        disconnect(this, SIGNAL(destroyed()), parentWidget(), SLOT(OnOpenDoc()));
    }
}

void CLoadTemplateDlgWin::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    content->resize(event->size());
}

void CLoadTemplateDlgWin::closeEvent(QCloseEvent* event) {
    // Closing alone does not emit destroyed(): the manager returns when the frame object is
    // deleted.
    event->accept();
}
