// The book updater's run: record after record, by source, each wait bounded.
#include "online/CBookUpdateDlg.h"

#include "images/CStorage.h"
#include "online/FoundValues.h"
#include "online/OnlineLog.h"
#include "online/OnlineNet.h"
#include "online/PageWalk.h"
#include "online/ParserMapping.h"
#include "online/Script.h"
#include "online/ScriptSandbox.h"
#include "platform/LocalAddress.h"
#include "platform/NetworkAccess.h"
#include "preview/CWebPage.h"
#include "settings/StaticTranslate.h"
#include "views/CDataGrid.h"
#include "widgets/AweasomeCheckBox.h"
#include "widgets/AweasomeComboBox.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

// Blocks the caller but not the window: a local event loop runs until the signal arrives or the
// bound expires, so clicks, replies and page events are still handled, and a Stop click re-enters
// OnOk from in here. Returning says nothing about success; callers look at running (stopped?) and
// rowStatus (3 after a timeout). Only a signal emitted after the connects ends the wait, so one
// that has already fired costs the full bound.
template <typename Signal>
void CBookUpdateDlg::waitFor(const typename QtPrivate::FunctionPointer<Signal>::Object* sender, Signal signal) {
    QEventLoop loop;
    QTimer bound;
    bound.setSingleShot(true);
    const auto a = connect(sender, signal, &loop, &QEventLoop::quit);
    const auto b = connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    const auto c = connect(&bound, &QTimer::timeout, this, &CBookUpdateDlg::slotTimeOut);
    // Tells OnOk and stopParse, which may run inside the loop below, that the run's own call is
    // still on the stack.
    m_waiting = true;
    {
        ScriptSandbox::WaitScope notScriptTime(&loop);
        bound.start(notScriptTime.limit(m_waitMs));
        loop.exec();
    }
    m_waiting = false;
    bound.stop();
    disconnect(a);
    disconnect(b);
    disconnect(c);
}

// The start button stays enabled because it becomes the Stop button. The other controls are locked
// since the waits let clicks through, and a changed list or source would alter the rows still to
// come.
void CBookUpdateDlg::startParse() {
    for (QWidget* w : std::initializer_list<QWidget*>{itemList, closeBut, autoSourceCheck, giCBParser, giCBLang}) {
        w->setEnabled(false);
    }
    running = true;
    progressBar->setValue(0);
    startBut->setText(StaticTranslate::t(QStringLiteral("Stop")));
}

// Can run twice for one stop: first from the click inside a wait, where the start button ends up
// disabled, then again once the wait has returned, which enables it.
void CBookUpdateDlg::stopParse() {
    for (QWidget* w : std::initializer_list<QWidget*>{itemList, closeBut, autoSourceCheck, giCBParser, giCBLang}) {
        w->setEnabled(true);
    }
    running = false;
    itemList->clearSelection();
    startBut->setText(StaticTranslate::t(QStringLiteral("Start")));
    // A stop pressed during a wait takes effect when the wait returns; until
    // then a new run cannot start.
    startBut->setEnabled(!m_waiting);
}

// Serves as both Start and Stop. A Stop click arrives through a wait's event loop while the call
// that started the run is still inside its row loop, so it only resets the state and leaves; the
// outer call then notices that running is false.
void CBookUpdateDlg::OnOk() {
    if (running) {
        stopParse();
        ScriptSandbox::stopRuns(); // a row's script stops at its wait
        return;
    }
    if (m_waiting) {
        return;
    }
    startParse();
    retCode = 1;
    // Kept as a double and cut to int only for display: with 8 rows the step is 12.5 and the bar
    // shows 12, 25, 37 and so on.
    const double step = itemList->rowCount() > 0 ? 100.0 / itemList->rowCount() : 100.0;
    double progress = 0.0;
    for (int r = 0; r < itemList->rowCount(); ++r) {
        if (!running) {
            stopParse();
            return;
        }
        foundImages.clear();
        foundValues.clear();
        rowStatus = 0;
        itemList->selectRow(r);
        QTableWidgetItem* cell = itemList->item(r, 0);
        bool ok = false;
        // The row holds the record's key, not its position. The position is looked up again for
        // each row because curRecord indexes the record list directly. A row without a usable key
        // ends the run, not just that row.
        const int key = cell ? cell->data(256).toInt(&ok) : 0;
        const int pos = ok ? dataFile->getIndex(key) : -1;
        if (pos < 0 || pos >= dataFile->doc.records.size()) {
            break;
        }
        curRecord = pos;
        curLinkName.clear();
        renewImageManager();
        processRow(r);
        // Only a row broken off midway (-1) leaves here. A row that got its result despite a Stop
        // still moves the bar, and the check at the top of the loop, or the loop's end, then
        // closes the run.
        if (!running && rowStatus < 0) {
            stopParse();
            return;
        }
        progress += step;
        progressBar->setValue(int(progress));
    }
    progressBar->setValue(100);
    stopParse();
}

void CBookUpdateDlg::renewImageManager() {
    if (imgManager) {
        // Cut off first: deleteLater keeps the old manager alive until an event loop deletes it,
        // and a reply finishing before then would be written into the record curRecord names by
        // that time.
        disconnect(imgManager, nullptr, this, nullptr);
        // Its fetches belong to the row that ended and go with it.
        dropPictureFetches(imgManager);
        imgManager->deleteLater();
    }
    imgManager = new hxplatform::NetworkAccess(hxplatform::ReplyKind::Picture, this);
    connect(imgManager, &QNetworkAccessManager::finished, this, &CBookUpdateDlg::imreplyFinished);
}

// rowStatus -1 marks a run that ended inside the record (no colour, no
// progress).
void CBookUpdateDlg::processRow(int r) {
    CDataFile::slinedata* record = dataFile->doc.records.at(curRecord);
    QString source = giCBParser->currentText();
    QString lang = giCBLang->currentText();
    const int linksAt = dataFile->indexByFieldID(QStringLiteral("links"));
    // With the box checked, the record's own link names the source: "Amazon(de): ..." gives
    // curLinkName "Amazon(de)", then "Amazon[#]de", so source is "Amazon" and lang "de". A text
    // that does not split into two non-empty parts leaves the choice of the two combo boxes in
    // force.
    if (autoSourceCheck->isChecked() && linksAt >= 0) {
        const int type = dataFile->doc.docHeader.at(linksAt).type;
        const QString links = type == CDataFile::etString || type == CDataFile::etText
                                  ? record->getStringValue(linksAt, CDataFile::EntryTypes(type), QStringLiteral("links"))
                                  : QString();
        curLinkName = links.section(QLatin1Char(':'), 0, 0);
        QString copy = curLinkName;
        copy.replace(QLatin1Char('('), QStringLiteral("[#]"));
        copy.remove(QLatin1Char(')'));
        const QStringList parts = copy.split(QStringLiteral("[#]"));
        if (parts.size() == 2 && !parts.at(0).isEmpty() && !parts.at(1).isEmpty()) {
            source = parts.at(0);
            lang = parts.at(1);
        }
    }
    if (source != QLatin1String("Amazon") && source != QLatin1String("Goodreads")) {
        return;
    }
    const int idAt = dataFile->indexByFieldID(QStringLiteral("id"));
    // Without an id field no row could be looked up, so the whole run ends; an empty id further
    // down costs only its own row.
    if (idAt < 0) {
        stopParse();
        rowStatus = -1;
        return;
    }
    const int idType = dataFile->doc.docHeader.at(idAt).type;
    const QString id = idType == CDataFile::etString || idType == CDataFile::etText
                           ? record->getStringValue(idAt, CDataFile::EntryTypes(idType), QStringLiteral("id"))
                           : QString();
    if (id.isEmpty()) {
        rowStatus = 2;
    } else if (source == QLatin1String("Goodreads")) {
        // Step 0 of the first parser entry is not run as a script here but serves as the address
        // the id is appended to; steps 1 and 2 are run on the pages.
        const QString prefix = bookParserSet.parsers.isEmpty() ? QString() : bookParserSet.parsers.at(0).scripts.value(0);
        loadAndWait(QUrl(prefix + id));
        if (!running) {
            rowStatus = -1;
            return;
        }
        if (rowStatus == 0) {
            pageFinished();
        }
        webPage->load(QUrl(QStringLiteral("about:blank")));
        if (!running) {
            rowStatus = -1;
            return;
        }
    } else {
        scriptEngine->setTypeOperation(source);
        scriptEngine->setLang(lang);
        scriptEngine->editBooks(id);
        waitFor(scriptEngine, &Script::fieldsClose);
        const Script::sPres found = scriptEngine->getPres();
        // After a timeout rowStatus is 3, and whatever the host has gathered by then is kept out
        // of the record.
        if (rowStatus == 0 && !found.values.isEmpty()) {
            foundImages = found.images;
            foundValues = found.values;
            scriptEngine->getParserSel(source);
            getFieldsUpdate();
        } else if (rowStatus == 0) {
            rowStatus = 1; // nothing came: not painted as updated
        }
    }
    if (rowStatus == 0) {
        UpdateListRow(r, curRecord);
    }
    const QColor colour = statusColor(rowStatus);
    for (int c = 0; c < itemList->columnCount(); ++c) {
        if (QTableWidgetItem* cell = itemList->item(r, c)) {
            cell->setBackground(colour);
        }
    }
}

// The success flag of loadFinished is not looked at: a failed load ends the wait like a finished
// one, and the page step decides by what it finds.
void CBookUpdateDlg::loadAndWait(const QUrl& url) {
    if (!hxplatform::isWebUrl(url)) {
        return; // nothing loads; the page step then finds no link
    }
    webPage->load(url);
    waitFor(webPage, &QWebEnginePage::loadFinished);
}

// Called directly by processRow once the first page is in. Step 1 gathers links, the first of them
// is opened, and step 2 reads that page; a picture reply then writes the record through
// getFieldsUpdate. The lists are emptied first, as a link left from an earlier row would be taken
// for this one's.
void CBookUpdateDlg::pageFinished() {
    checkValues.clear();
    ahref.clear();
    ahreftext.clear();
    ahrefi.clear();
    ahrefpx.clear();
    examineChildElements(webPage, 1);
    if (ahref.isEmpty()) {
        rowStatus = 1;
        return;
    }
    const QString link = ahref.at(0);
    int pos = 0;
    const QString name = curLinkName.isEmpty() ? getNameIdParse(pos) : curLinkName;
    // Stored as name, colon, link, so that a later run can cut the name off at the first colon.
    foundValues.insert(QStringLiteral("Links"), name + QStringLiteral(": ") + link);
    loadAndWait(QUrl(link));
    if (!running) {
        stopParse();
        return;
    }
    if (rowStatus != 0) {
        return;
    }
    // A picture answered while the page was walked has updated the record
    // already; only then is there nothing to wait for.
    const int updates = m_fieldUpdates;
    examineChildElements(webPage, 2);
    if (m_fieldUpdates == updates) {
        waitFor(this, &CBookUpdateDlg::signalFieldUpdated);
    }
    webPage->load(QUrl(QStringLiteral("about:blank")));
    if (!running) {
        stopParse();
    }
}

// Must finish before it returns: the callback holds script by reference, and pageFinished reads
// the results straight afterwards. An index or step the parser set lacks gives an empty script.
void CBookUpdateDlg::examineChildElements(QWebEnginePage* page, int step) {
    int pos = 0;
    getNameIdParse(pos);
    const QString script = bookParserSet.parsers.value(pos).scripts.value(step);
    PageWalk walk(
        page,
        [this, &script, step] {
            jsEngine().run(script, QStringLiteral("updater page step ") + QString::number(step));
        },
        QStringLiteral("examineChildElements: failed get numberOfChilds"));
    walk.run();
}

// Writes the found values into the current record and announces it. Without a record it returns
// before the signal, so a waiting pageFinished runs into its bound.
void CBookUpdateDlg::getFieldsUpdate() {
    CDataFile::slinedata* record = dataFile->doc.records.value(curRecord);
    if (!record) {
        return;
    }
    ParserMapping mapping(dataFile, QString(), true);
    const QVector<CDataFile::sdtype>& fields = dataFile->doc.docHeader;
    for (int i = 0; i < fields.size(); ++i) {
        const int type = fields.at(i).type;
        for (const ParserRow& row : mapping.rows()) {
            if (row.fieldId != fields.at(i).fieldId) {
                continue;
            }
            // An Image List keeps its pictures when none were found.
            if (type == CDataFile::etImageList && foundImages.isEmpty()) {
                continue;
            }
            FoundValues::store(dataFile, record, i, foundValues.value(row.label), foundImages, storage);
        }
    }
    mapping.writeBack();
    dataFile->localData.modified = true;
    // The thumbnail is rebuilt after the values are stored, so that it sees the new pictures. It
    // uses the first icon field and the first image list, and needs both.
    int iconAt = -1;
    int imagesAt = -1;
    for (int i = 0; i < fields.size(); ++i) {
        if (iconAt < 0 && fields.at(i).type == CDataFile::etIcon) {
            iconAt = i;
        }
        if (imagesAt < 0 && fields.at(i).type == CDataFile::etImageList) {
            imagesAt = i;
        }
    }
    if (storage && iconAt >= 0 && imagesAt >= 0) {
        const QString iconId = fields.at(iconAt).fieldId;
        const CDataFile::SDTIcon icon = record->getSdtIcon(iconAt, iconId);
        storage->loadThumbIcon(curRecord, icon.listImages, icon.uid,
                               record->getListIdNameImg(imagesAt, fields.at(imagesAt).fieldId), true, false, -1);
    }
    // Counted before the signal goes out, so an update that happens while nobody is waiting can
    // still be noticed.
    ++m_fieldUpdates;
    emit signalFieldUpdated();
}

void CBookUpdateDlg::imreplyFinished(QNetworkReply* reply) {
    if (!reply) {
        return; // no answer to take: the row waits on, as for a reply not yet come
    }
    // The picture is taken first, since getFieldsUpdate stores what has been found so far. With
    // several pictures the record is written again after each reply, and the first write already
    // ends pageFinished's wait.
    imageAnswered(reply); // the picture, and the next waiting fetch sent
    getFieldsUpdate();
}

// Connected only while a wait runs. The steps after a wait go on only with rowStatus 0, so this
// value makes them skip the rest of the row.
void CBookUpdateDlg::slotTimeOut() {
    rowStatus = 3;
}
