// Autosave: the timer marks a save as due; while no modal dialog runs the
// save follows at once, otherwise when the dialog's command resumes autosave.
#include "mainwindow/CDedorazor.h"

#include "mainwindow/CStatusWidget.h"
#include "settings/CAppSettings.h"
#include "settings/StaticTranslate.h"

#include <QDataStream>
#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

void CDedorazor::startTmr() {
    // The preview's inline editor works like a modal form: autosave stays
    // suspended until the editor's command resumes it.
    // (The preview's inline editing joins with the preview library.)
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

bool CDedorazor::saveDocument(bool isTemplate) {
    m_error.clear();
    if (datafile->isDocEmpty()) {
        m_error = StaticTranslate::t(QStringLiteral("No database is open"));
        return false;
    }
    const QString folder = datafile->getCFilePath() + QLatin1Char('/');
    const QString path = folder + datafile->getCFileName();
    const QString temporary = path + QStringLiteral(".tmp");
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_error = temporary + QStringLiteral(": ") + file.errorString();
        return false;
    }
    QDataStream out(&file);
    bool written = datafile->save(out, folder, datafile->getCFileName(), isTemplate, false);
    written = written && file.flush() && ::fsync(file.handle()) == 0;
    if (!written) {
        m_error = path + QStringLiteral(": ") +
                  (datafile->errorString().isEmpty() ? file.errorString() : datafile->errorString());
    }
    file.close();
    // rename(2) replaces the database in one step; the old file stays
    // untouched whenever anything before failed.
    if (written && std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0) {
        m_error = path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
        written = false;
    }
    if (!written) {
        QFile::remove(temporary);
        return false;
    }
    datafile->localData.modified = false;
    return true;
}
