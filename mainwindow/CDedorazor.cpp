#include "mainwindow/CDedorazor.h"

#include "database/CDataFile.h"
#include "mainwindow/CStatusWidget.h"
#include "mainwindow/CTab.h"
#include "settings/CAppSettings.h"
#include "settings/Folders.h"
#include "settings/StaticTranslate.h"

#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QMoveEvent>
#include <QUrl>
#include <QVBoxLayout>

#include <cstdlib>

CDedorazor* CDedorazor::pDedorazor = nullptr;

CDedorazor::CDedorazor(QWidget* parent) : QWidget(parent) {
    pDedorazor = this;
    std::srand(uint(QDateTime::currentMSecsSinceEpoch()));

    settings = new CAppSettings(this);
    const bool settingsRead = settings->loadSettings();
    clearTmpFolder();

    datafile = new CDataFile(nullptr, settings, false);
    datafile->noImage.load(settings->imagesPath + QStringLiteral("noimage.png"));

    pStatusWidget = new CStatusWidget(this);
    pStatusWidget->resize(220, 44);
    pStatusWidget->setStyleSheet(QStringLiteral("QWidget { background: transparent; border: none; }"));
    startTmr();

    updateHxTitle();
    updateHxTitle();

    // The first start writes the settings file, so the next start (and the
    // agreement check right after construction) finds it.
    if (!settingsRead && !QFileInfo::exists(settings->settingsFilePath())) {
        if (!settings->saveSettings()) {
            qDebug() << "CDedorazor: cannot write the settings file:" << settings->errorString();
        }
    }
    pStatusWidget->addStatus(StaticTranslate::t(QStringLiteral("Starting Tavrin Hoardex...")));
    buildFrame();
}

CDedorazor::~CDedorazor() {
    if (QWidget* window = this->window(); window && window != this) {
        if (window->isMaximized()) {
            settings->windowWidth = -5;
        } else if (window->isFullScreen()) {
            settings->windowWidth = -7;
        } else {
            settings->windowWidth = window->width();
        }
        settings->windowHeight = window->height();
        settings->windowX = window->x();
        settings->windowY = window->y();
    }
    if (!settings->saveSettings()) {
        qDebug() << "CDedorazor: cannot write the settings file:" << settings->errorString();
    }
    delete datafile;
    datafile = nullptr;
    if (pDedorazor == this) {
        pDedorazor = nullptr;
    }
}

void CDedorazor::buildFrame() {
    pMainLayout = new QHBoxLayout(this);
    pMainLayout->setContentsMargins(0, 0, 0, 0);
    pMainLayout->setSpacing(0);

    pLeftBar = new QWidget(this);
    pLeftBar->setStyleSheet(QStringLiteral("background: black;"));
    pLeftBar->setFixedWidth(50);
    pLeftBarLayout = new QVBoxLayout(pLeftBar);
    pLeftBarLayout->setAlignment(Qt::AlignTop);
    pLeftBarLayout->setContentsMargins(0, 0, 0, 0);
    pLeftBarLayout->setSpacing(0);
    pMainLayout->addWidget(pLeftBar);
    initMainMenu_leftBar();

    pRightColumn = new QWidget(this);
    pRightColumn->setStyleSheet(QStringLiteral("background: white;"));
    pRightLayout = new QVBoxLayout(pRightColumn);
    pRightLayout->setContentsMargins(0, 0, 0, 0);
    pRightLayout->setSpacing(0);
    pTab = new CTab(datafile, this);
    pTab->setStyleSheet(QStringLiteral("background-color: white"));
    pTab->setMinimumHeight(topBarHeight);
    pTab->setMaximumHeight(topBarHeight);
    pRightLayout->addWidget(pTab);
    pContentHost = new QWidget(pRightColumn);
    pContentHost->setStyleSheet(QStringLiteral("background: gray"));
    pContentLayout = new QHBoxLayout(pContentHost);
    pContentLayout->setContentsMargins(0, 0, 0, 0);
    pContentLayout->setSpacing(0);
    pRightLayout->addWidget(pContentHost, 1);
    pMainLayout->addWidget(pRightColumn, 1);

    pStatusWidget->raise();
    placeStatusLine();
    // The program starts with the database manager's bar in place of the ribbon.
    showDatabaseManagerTopBar();
}

void CDedorazor::placeStatusLine() {
    // Bottom left of the content, above everything else.
    const int left = pLeftBar ? pLeftBar->width() : 0;
    pStatusWidget->move(left + 8, height() - pStatusWidget->height() - 4);
    pStatusWidget->raise();
}

void CDedorazor::updateHxTitle() {
    appTitle = QStringLiteral("Hoardex");
    if (QWidget* window = this->window()) {
        window->setWindowTitle(appTitle);
    }
}

void CDedorazor::leaveEvent(QEvent* event) {
    if (pTab) {
        pTab->leaveEvent();
    }
    QWidget::leaveEvent(event);
}

void CDedorazor::listenUPDParam(QString text) {
    if (autoSaveSuspended) {
        return;
    }
    // Desktop URLs are percent-encoded; plain paths are taken as they are.
    QString path = text.startsWith(QLatin1String("file:")) ? QUrl(text).toLocalFile() : text;
    if (!path.isEmpty()) {
        // A package folder My.hx holding a file My.hx stands for that file.
        const QFileInfo info(path);
        const QString candidate = path + QLatin1Char('/') + info.fileName();
        if (info.fileName() != QFileInfo(info.path()).fileName() && QFileInfo::exists(candidate)) {
            path = candidate;
        }
    }
    if (!text.endsWith(QLatin1String(".hx")) || path.isEmpty()) {
        return;
    }
    const bool open = !datafile->isDocEmpty();
    if (open && datafile->localData.modified &&
        ask(StaticTranslate::t(QStringLiteral("Would you like to save changes?")),
            StaticTranslate::t(QStringLiteral("Warning"))) == 0) {
        OnSaveDoc();
    }
    const QFileInfo info(path);
    settings->addDatabase(info.absoluteFilePath(), true);
    // An open database keeps its own file name: pointing it at the other
    // file would make the next save write this database over that one.
    if (!open) {
        datafile->setCFileName(info.fileName());
        datafile->setCFilePath(info.absolutePath());
    }
}

void CDedorazor::OnSendLogs(bool silent) {
    qDebug() << "OnSendLogs()";
    qDebug() << "Save LOGS to file";
    if (!m_logSender) {
        return;
    }
    m_logSender([this, silent](bool sent) {
        if (!silent && sent) {
            QMessageBox::information(this, StaticTranslate::t(QStringLiteral("Message")),
                                     StaticTranslate::t(QStringLiteral("Log sent")));
        }
    });
}

void CDedorazor::OnExit() {}

void CDedorazor::OnSaveDoc() {}

void CDedorazor::startTmr() {
    autoSaveSuspended = false;
}

void CDedorazor::stopTmr() {
    autoSaveSuspended = true;
}

void CDedorazor::resize(const QSize& size) {
    QWidget::resize(size);
}

void CDedorazor::resize(int w, int h) {
    QWidget::resize(w, h);
}

void CDedorazor::resizeEvent(QResizeEvent* event) {
    qDebug() << "void CDedorazor::resizeEvent(QResizeEvent * event)  h = " << event->size().height();
    QWidget::resizeEvent(event);
    placeLeftBarBottomButtons(event->size().height());
    placeStatusLine();
}

void CDedorazor::moveEvent(QMoveEvent* event) {
    qDebug() << "CDedorazor::moveEvent ( QMoveEvent * event )";
    QWidget::moveEvent(event);
}

int CDedorazor::ask(const QString& text, const QString& title) {
    if (m_ask) {
        return m_ask(text, title);
    }
    return QMessageBox::question(this, title, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes ? 0 : -1;
}
