/*
 * Shows an application-modal progress box for as long as the object lives, and keeps the event
 * loop turning as the value advances.
 */
#include "images/StorageProgress.h"

#include "images/CStorage.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/StaticTranslate.h"
#include "widgets/CProgressDialog.h"

#include <QCoreApplication>

StorageProgress::StorageProgress(CAppSettings* settings, QWidget* parent) {
    // Without settings m_dialog stays empty, so the other methods test it before use.
    if (!settings) {
        return;
    }
    const QString title = StaticTranslate::t(QStringLiteral("Updating image")) + QStringLiteral("...");
    // Until setRange changes the range, a value of 100 is still one short of the maximum.
    m_dialog = std::make_unique<CProgressDialog>(title, QString(), 0, 101, parent);
    m_dialog->setWindowModality(Qt::ApplicationModal);
    if (settings->style) {
        m_dialog->setStyleSheet(settings->style->dialogSheet + settings->style->progressBarSheet);
    }
    m_dialog->hideCancelButton();
    m_dialog->setValue(0);
    m_dialog->show();
    CStorage::pause(100);
}

StorageProgress::~StorageProgress() {
    if (m_dialog) {
        m_dialog->hide();
    }
}

void StorageProgress::setRange(int minimum, int maximum) {
    if (m_dialog) {
        m_dialog->setRange(minimum, maximum);
    }
}

void StorageProgress::setValue(int value) {
    if (m_dialog) {
        m_dialog->setValue(value);
    }
    // Runs even without a box; queued events are handled before this returns, so callers can be
    // re-entered.
    QCoreApplication::processEvents();
}

bool StorageProgress::wasCanceled() const {
    return m_dialog && m_dialog->wasCanceled();
}
