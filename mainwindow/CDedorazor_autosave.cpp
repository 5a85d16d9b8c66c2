// Autosave: the timer marks a save as due; while no modal dialog runs the
// save follows at once, otherwise when the dialog's command resumes autosave.
// The save itself is in CDedorazor_save.cpp.
#include "mainwindow/CDedorazor.h"

#include "mainwindow/CStatusWidget.h"
#include "preview/CItemPreview.h"
#include "settings/CAppSettings.h"
#include "settings/StaticTranslate.h"

#include <QDebug>

void CDedorazor::startTmr() {
    // The preview's inline editor works like a modal form: autosave stays
    // suspended until the preview shows its page or statistics again, whose
    // commands resume it.
    if (itemPreview && itemPreview->isFastEditActive()) {
        return;
    }
    if (!pAutoSaveTimer) {
        return;
    }
    autoSaveSuspended = false;
    disconnect(pAutoSaveTimer, &QTimer::timeout, this, &CDedorazor::OnAutoSave);
    connect(pAutoSaveTimer, &QTimer::timeout, this, &CDedorazor::OnAutoSave);
    const int minutes = settings->autoSaveMinutes;
    if (datafile && datafile->saveAfterClosing) {
        pAutoSaveTimer->stop();
        if (minutes > 0) {
            pAutoSaveTimer->start(minutes * 60000);
        }
        OnAutoSave();
    }
    if (!pAutoSaveTimer->isActive()) {
        pAutoSaveTimer->stop();
        if (minutes > 0) {
            pAutoSaveTimer->start(minutes * 60000);
        }
    }
}

void CDedorazor::stopTmr() {
    autoSaveSuspended = true;
    if (pAutoSaveTimer) {
        disconnect(pAutoSaveTimer, &QTimer::timeout, this, &CDedorazor::OnAutoSave);
    }
}

void CDedorazor::OnSaveAfterClosing() {
    datafile->saveAfterClosing = true;
}

void CDedorazor::OnAutoSave() {
    // A save is being written: the autosave follows once it is in place.
    if (m_savesPending > 0) {
        m_autoSaveDue = true;
        return;
    }
    datafile->saveAfterClosing = false;
    // Nothing changed since the last save: nothing to write, nothing to say.
    if (!datafile->localData.modified) {
        return;
    }
    const QString text = StaticTranslate::t(QStringLiteral("Auto saving..."));
    pStatusWidget->addStatus(text);
    bool saved = true;
    if (!datafile->isNewDoc()) {
        saved = saveDocument(false);
    }
    pStatusWidget->updateLastStatus(text + (saved ? QStringLiteral("done") : QStringLiteral("failed")));
    if (!saved) {
        qDebug() << "CDedorazor::OnAutoSave failed:" << m_error;
    }
    update();
}
