// The item look-up: adding the chosen item, the manual entry, collecting
// the found values, and the detail page with its walk.
#include "online/CAddDlg.h"

#include "online/CParserSettings.h"
#include "online/OnlineLog.h"
#include "online/OnlineNet.h"
#include "online/PageWalk.h"
#include "online/Script.h"
#include "online/ScriptSandbox.h"
#include "platform/LocalAddress.h"
#include "preview/CWebPage.h"
#include "preview/WebRequestGuard.h"
#include "settings/StaticTranslate.h"
#include "widgets/AweasomeComboBox.h"
#include "widgets/AweasomeListWidget.h"
#include "widgets/CInfoDlgWin.h"

#include <QLineEdit>
#include <QWebEngineSettings>

void CAddDlg::OnAdd() {
    OnAdd(false);
}

// The row check comes out two ways: with autoAdd set, a row that is no result ends the call with
// the dialog untouched, while without it the same case becomes a manual entry. The detail step
// itself goes through webPPage for the Goodreads books and through scriptEngine for the rest.
void CAddDlg::OnAdd(bool autoAdd) {
    const int row = resultList->currentRow();
    if (autoAdd && !isResultRow(row)) {
        return;
    }
    disableUI();
    stopInputTimer();
    if (!autoAdd && !isResultRow(row)) {
        OnManual();
        return;
    }
    QString id = ahref.at(row);
    const bool pageDetail = booksKind() && giCBParser->currentText() == QLatin1String("Goodreads");
    if (pageDetail) {
        const int query = id.lastIndexOf(QLatin1Char('?'));
        if (query > 0) {
            id.truncate(query);
        }
        // The page must be new, because ppageTimeout disconnects loadFinished from the page it
        // stops and a reused one would no longer report.
        reCreateWebPPage();
        const QUrl url(id, QUrl::StrictMode);
        if (hxplatform::isWebUrl(url)) {
            webPPage->load(url);
        }
        int index = 0;
        foundValues.insert(QStringLiteral("Links"), getNameIdParse(index) + QStringLiteral(": ") + id);
    } else {
        scriptEngine->addWebId(id);
    }
    setStatusRow(StaticTranslate::t(QStringLiteral("Downloading item info ...")));
    // The running timer marks a detail step that still waits: finish and getFields() collect only
    // while it is active.
    detailTimer.start();
}

// While searchResult fills the list, the double-click is kept in pendingAdd, which searchResult
// reads after the last row is in.
void CAddDlg::OnItemDoubleClicked(QListWidgetItem*) {
    if (listFilling) {
        pendingAdd = true;
    } else if (isResultRow(resultList->currentRow())) {
        OnAdd(false);
    }
}

void CAddDlg::autoAddButtonClicked() {
    if (resultsReady) {
        OnAdd(true);
    } else {
        pendingAdd = true;
    }
}

void CAddDlg::autoManualButtonClicked() {
    if (resultsReady) {
        OnManual();
    } else {
        // searchResult tests pendingManual before pendingAdd, so with both set the manual entry is
        // made.
        pendingManual = true;
        pendingAdd = true;
    }
}

// Both timers stop before the data file is checked, so without a file the dialog stays open with
// its timers off.
void CAddDlg::OnManual() {
    stopInputTimer();
    detailTimer.stop();
    if (!dataFile) {
        return;
    }
    newRecord = new CDataFile::slinedata;
    dataFile->construcDataLine(newRecord);
    // The default line goes in first, so that a typed title or code replaces its value, while an
    // empty input leaves the default in place.
    if (dataFile->doc.defaultLine) {
        dataFile->copyDataLine(dataFile->doc.defaultLine, newRecord, nullptr);
    }
    // Any non-empty property value turns this on, even "0".
    const bool fold = !dataFile->doc.docProperties.value(QStringLiteral("Ignore diaeresis")).isEmpty();
    const QVector<CDataFile::sdtype>& fields = dataFile->doc.docHeader;
    for (int i = 0; i < fields.size(); ++i) {
        const CDataFile::sdtype& f = fields.at(i);
        QString text;
        if (f.fieldId == QLatin1String("title")) {
            text = titleEdit->text();
        } else if (f.fieldId == QLatin1String("id")) {
            text = codeEdit->text();
        }
        if (text.isEmpty()) {
            continue;
        }
        const auto type = CDataFile::EntryTypes(f.type);
        newRecord->setStringValue(i, text, type, f.fieldId);
        if (fold) {
            newRecord->setTextValueNoModified(i, text, type, f.fieldId);
        } else {
            newRecord->setStringValueNoModified(i, text, type, f.fieldId);
        }
    }
    // The outcome must be set before the window closes: 0 for a manual entry, 1 for collected
    // values, 10 for a new search.
    retCode = 0;
    if (QWidget* f = parentWidget()) {
        f->close();
    }
}

void CAddDlg::OnSearch() {
    retCode = 10;
    if (QWidget* f = parentWidget()) {
        f->close();
    }
}

// Since getFields(QString) stops detailTimer first, a second report for the same detail step does
// nothing.
void CAddDlg::finish(bool b) {
    if (!b && detailTimer.isActive()) {
        getFields(currentFieldScript());
    }
}

void CAddDlg::getFields() {
    // The last picture a script asked for came: collect, unless no detail
    // step waits (a late answer after the failure path).
    if (detailTimer.isActive()) {
        getFields(QString());
    }
}

void CAddDlg::getFields(QString str) {
    detailTimer.stop();
    retCode = 1;
    const QString source = giCBParser->currentText();
    // For the other book sources foundValues already holds the "Links" entry from OnAdd, which the
    // engine's result would overwrite.
    if (!booksKind() || source == QLatin1String("Amazon") || source == QLatin1String("Worldcat")) {
        const Script::sPres found = scriptEngine->getPres();
        foundImages = found.images;
        foundValues = found.values;
    }
    // A record from a manual entry gives way to the collected values; freeDataLine needs the
    // record, so it runs before the delete.
    if (newRecord && dataFile) {
        dataFile->freeDataLine(newRecord);
        delete newRecord;
        newRecord = nullptr;
    }
    CParserTools::getFields(str);
    if (QWidget* f = parentWidget()) {
        f->close();
    }
    emit signalNextStep();
}

void CAddDlg::reCreateWebPPage() {
    // Deleting the old page also drops its connections, so a late loadFinished from it cannot
    // reach ppageFinished.
    delete webPPage.data();
    webPPage = new CWebPage(nullptr);
    guardPage(webPPage.data());
    connect(webPPage->requestGuard(), &WebRequestGuard::requestRefused, this,
            [this](const QUrl& url, const QString& reason) { noteRefusal(url.host(), reason); });
    QWebEngineSettings* s = webPPage->settings();
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::AutoLoadImages, false);
    connect(webPPage.data(), &QWebEnginePage::loadFinished, this, &CAddDlg::ppageFinished);
}

void CAddDlg::slotLoadCollectPage(QString url) {
    const QUrl address(url, QUrl::StrictMode);
    // The old page is dropped even when the new address is no web address and nothing is loaded.
    reCreateWebPPage();
    if (hxplatform::isWebUrl(address)) {
        webPPage->load(address);
    }
}

void CAddDlg::pageFinished(bool) {
    qCDebug(lcOnline) << "qt5 not support CAddDlg::pageFinished(bool resOk)";
}

void CAddDlg::ppageFinished(bool resOk) {
    qCDebug(lcOnline) << "qt5 not support CAddDlg::ppageFinished(bool resOk)";
    checkValues.clear();
    if (resOk) {
        pexamineChildElements(webPPage);
    } else if (isVisible()) {
        failurePath();
    }
}

void CAddDlg::ppageTimeout() {
    detailTimer.stop();
    if (webPPage) {
        // Disconnected before the stop, as a stopped load can report loadFinished(false), and
        // ppageFinished would then run failurePath a second time.
        disconnect(webPPage.data(), &QWebEnginePage::loadFinished, this, &CAddDlg::ppageFinished);
        webPPage->triggerAction(QWebEnginePage::Stop);
    }
    // An outcome is already set, so there is no failure to tell.
    if (retCode >= 0) {
        return;
    }
    failurePath();
}

void CAddDlg::failurePath() {
    detailTimer.stop();
    CInfoDlgWin::showInfoMessageBox(StaticTranslate::t(QStringLiteral("Error")),
                                    StaticTranslate::t(QStringLiteral("Unable to connect and get data!")), settings,
                                    this);
    resultList->clear();
    // With the searched texts forgotten, tick takes the unchanged input as new and searches again;
    // otherwise it would skip text it had already looked up.
    searchedTitle.clear();
    searchedCode.clear();
    startInputTimer();
    enableUI();
}

void CAddDlg::pexamineChildElements(QWebEnginePage* page) {
    int index = 0;
    getNameIdParse(index);
    // A missing parser or a parser without script 2 gives an empty script here.
    const QString script = index < parserSet.parsers.size() ? parserSet.parsers.at(index).scripts.value(2) : QString();
    PageWalk walk(
        page,
        [this, &script] {
            qCDebug(lcOnline) << "void CAddDlg::pexamineChildElements(const QWebEnginePage &parentElement, "
                                 "QVector<int> parent_numbers = QVector<int>)";
            const QJSValue result = jsEngine().run(script, QStringLiteral("page step 2"));
            // A script error is logged and goes no further than this callback.
            if (result.isError()) {
                qCDebug(lcOnline).noquote() << ScriptSandbox::errorSummary(result);
            }
        },
        QStringLiteral("pexamineChildElements: failed get numberOfChilds"));
    walk.run();
}
