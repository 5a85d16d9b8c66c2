// The item look-up's search cycle: the input watch, starting a search by
// kind and source, the result list and its status rows.
#include "online/CAddDlg.h"

#include "online/OnlineLog.h"
#include "online/OnlineNet.h"
#include "online/Script.h"
#include "online/ScriptSandbox.h"
#include "platform/LocalAddress.h"
#include "platform/NetworkAccess.h"
#include "preview/CWebPage.h"
#include "preview/PictureFetcher.h"
#include "settings/CAppSettings.h"
#include "settings/StaticTranslate.h"
#include "widgets/AweasomeComboBox.h"
#include "widgets/AweasomeListWidget.h"
#include "widgets/AweasomePushButton.h"

#include <QHideEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTimerEvent>

namespace {

QString searchingText() {
    return StaticTranslate::t(QStringLiteral("Searching online ..."));
}

// The decimal digits of a code, ASCII and other scripts alike.
QString digitsOf(const QString& code) {
    QString digits;
    for (const QChar c : code) {
        if (c.isDigit()) {
            digits += c;
        }
    }
    return digits;
}

QString cleanSpaces(const QString& text) {
    return text.simplified();
}

} // namespace

void CAddDlg::startInputTimer() {
    if (timerId < 0) {
        timerId = startTimer(200, Qt::CoarseTimer);
    }
}

void CAddDlg::stopInputTimer() {
    if (timerId >= 0) {
        killTimer(timerId);
        timerId = -1;
    }
}

void CAddDlg::timerEvent(QTimerEvent* event) {
    if (event->timerId() == timerId) {
        tick();
    }
}

void CAddDlg::tick() {
    if (!giCBParser->isEnabled()) {
        return;
    }
    const QString title = titleEdit->text();
    QString code = codeEdit->text();
    clearTitleBut->setVisible(!title.isEmpty());
    clearCodeBut->setVisible(!code.isEmpty());
    if (title.isEmpty() && code.isEmpty() && !listFilling) {
        resultList->clear();
    }
    if (booksKind()) {
        code = digitsOf(code);
        if (code.size() != 10 && code.size() != 13) {
            code.clear();
        }
    }
    if (title == lastTitle && code == lastCode) {
        if (unchangedTicks <= 999) {
            ++unchangedTicks;
            if (unchangedTicks < 4) {
                return;
            }
        }
    } else {
        unchangedTicks = 0;
        lastTitle = title;
        lastCode = code;
        return;
    }
    if (title == searchedTitle && code == searchedCode) {
        return;
    }
    searchedTitle = title;
    searchedCode = code;
    searchPending = true;
    m_refusals.clear(); // a new look-up tells its own
    if (title.size() >= 2 || code.size() >= 2) {
        if (!listFilling) {
            setStatusRow(searchingText());
        }
        checkOnCurenParser(searchedTitle, searchedCode);
    }
}

void CAddDlg::checkOnCurenParser(const QString& title, const QString& code) {
    setInputTitle(title);
    setInputCode(code);
    const QString source = giCBParser->currentText();
    const QString lang = giCBLang->currentText();
    if (stampsKind()) {
        scriptEngine->setNameAndCode(title, code, QStringLiteral("Colnect"), QStringLiteral("Stamps"), lang);
    } else if (booksKind()) {
        if (source.contains(QLatin1String("Amazon")) || source.contains(QLatin1String("Worldcat"))) {
            scriptEngine->setNameAndCode(title, code, source, QStringLiteral("Books"), lang);
        } else {
            pageSearch(title, code);
        }
    } else {
        scriptEngine->setNameAndCode(title, code, source, giCBSearchIndex ? giCBSearchIndex->currentText() : QString(),
                                     lang);
    }
}

void CAddDlg::pageSearch(const QString& title, const QString& code) {
    if (!giCBParser->isEnabled()) {
        return;
    }
    QString query = cleanSpaces(title + QLatin1Char(' ') + code);
    query.replace(QLatin1Char(','), QLatin1Char(' '));
    query = cleanSpaces(query);
    const QStringList words = query.split(QLatin1Char(' '));
    ahref.clear();
    ahrefi.clear();
    ahreftext.clear();
    ahrefpx.clear();
    // The parser of the page search: named by the choices' item data, which
    // the choices do not carry, so in effect the first parser.
    const QString key = giCBParser->currentData().toString() + QStringLiteral("[#]") + giCBLang->currentData().toString();
    int at = 0;
    for (int i = 0; i < parserSet.parsers.size(); ++i) {
        if (parserSet.parsers.at(i).name == key) {
            at = i;
            break;
        }
    }
    if (at >= parserSet.parsers.size()) {
        return;
    }
    const QString text = parserSet.parsers.at(at).scripts.value(0);
    QString address;
    if (text.contains(QLatin1Char('\n'))) {
        recName = title;
        recCode = code;
        const QJSValue result = jsEngine().run(text, QStringLiteral("page search"));
        if (result.isError()) {
            qCDebug(lcOnline).noquote() << ScriptSandbox::errorSummary(result);
        }
        urlScr.replace(QLatin1Char(' '), QLatin1Char('+'));
        address = urlScr;
    } else {
        address = text + QString::fromLatin1(QUrl::toPercentEncoding(words.value(0)));
        for (int i = 1; i < words.size(); ++i) {
            if (!words.at(i).isEmpty()) {
                address += QLatin1Char('+') + QString::fromLatin1(QUrl::toPercentEncoding(words.at(i)));
            }
        }
    }
    const QUrl url(address, QUrl::TolerantMode);
    if (!address.isEmpty() && hxplatform::isWebUrl(url)) {
        webPage->load(url);
    }
}

QImage CAddDlg::noPictureImage() const {
    if (dataFile && !dataFile->noImage.isNull()) {
        return dataFile->noImage;
    }
    return settings ? QImage(settings->imagesPath + QStringLiteral("noimage.png")) : QImage();
}

bool CAddDlg::isResultRow(int row) const {
    return row >= 0 && row < ahref.size();
}

void CAddDlg::setStatusRow(const QString& text) {
    resultList->clear();
    resultList->addItem(text);
    addRefusalRows();
}

void CAddDlg::noteRefusal(const QString& host, const QString& reason) {
    // Only what this computer's rule refused is the user's to know; names
    // that were not found fail as on any web page.
    if (host.isEmpty() || reason != hxplatform::localAddressRefusal(host)) {
        return;
    }
    const QString text = StaticTranslate::t(reason);
    if (m_refusals.contains(text)) {
        return;
    }
    m_refusals << text;
    if (!listFilling) {
        resultList->addItem(refusalRow(text));
    }
}

QListWidgetItem* CAddDlg::refusalRow(const QString& text) {
    auto* row = new QListWidgetItem(text);
    row->setFlags(Qt::ItemIsEnabled); // not a result: never chosen
    return row;
}

void CAddDlg::addRefusalRows() {
    for (const QString& text : qAsConst(m_refusals)) {
        resultList->addItem(refusalRow(text));
    }
}

namespace {

// The fill of the list a result row belongs to.
constexpr int kFillRole = Qt::UserRole + 41;

} // namespace

void CAddDlg::searchResult(QStringList images, QStringList names, QStringList ids) {
    // Parallel lists by contract; rows beyond the shortest have no picture or
    // name to show.
    const int rows = qMin(ids.size(), qMin(images.size(), names.size()));
    ids = ids.mid(0, rows);
    images = images.mid(0, rows);
    names = names.mid(0, rows);
    stopRowPictures();
    const int generation = ++m_fillGeneration;
    resultsReady = false;
    searchPending = false;
    ahref = ids;
    ahrefi = images;
    ahreftext = names;
    ahrefpx.clear();
    resultList->clear();
    listFilling = true;
    pendingAdd = false;
    // The rows come at once, with the no-picture image; their pictures are
    // fetched and decoded meanwhile, within one budget for the list, at the
    // size the list shows them, and each row is filled as its answer comes.
    if (!m_pictureNetwork) {
        m_pictureNetwork = std::make_unique<hxplatform::NetworkAccess>(hxplatform::ReplyKind::Picture);
    }
    const QSize shown = resultList->iconSize() * resultList->devicePixelRatioF();
    m_rowPictures = std::make_unique<hxpreview::ListPictures>(
        m_pictureNetwork.get(), [this](const QUrl& url) { return fetchRefusal(url); }, shown, nullptr);
    connect(m_rowPictures.get(), &hxpreview::ListPictures::picture, this,
            [this, generation](int row, const QImage& image, const QString& why) {
                rowPicture(generation, row, image, why);
            });
    connect(m_rowPictures.get(), &hxpreview::ListPictures::drained, this, &CAddDlg::resultPicturesDone);
    const QIcon noPicture(QPixmap::fromImage(noPictureImage()));
    bool anyPicture = false;
    for (int i = 0; i < ahref.size(); ++i) {
        ahreftext[i].remove(QLatin1Char('\\'));
        auto* row = new QListWidgetItem(ahreftext.at(i));
        row->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        row->setData(kFillRole, generation);
        row->setSizeHint(QSize(480, 68));
        QString text = ahrefi.at(i);
        if (text.startsWith(QLatin1String("file://"))) {
            text.remove(QStringLiteral("file://"));
        }
        const QUrl address = OnlineNet::urlFromText(text);
        if (hxpreview::isFetchablePictureUrl(address)) {
            qCDebug(lcOnline).noquote() << "result picture from" << address.host();
            row->setIcon(noPicture);
            resultList->addItem(row);
            m_rowPictures->add(i, address);
            anyPicture = true;
        } else {
            resultList->addItem(row);
        }
    }
    listFilling = false;
    addRefusalRows();
    if (!anyPicture) {
        m_rowPictures.reset();
        emit resultPicturesDone();
    }
    if (pendingManual) {
        OnManual();
    } else if (pendingAdd && isResultRow(resultList->currentRow())) {
        OnAdd(false);
    }
    resultsReady = true;
}

void CAddDlg::rowPicture(int generation, int row, const QImage& image, const QString& why) {
    QListWidgetItem* item = generation == m_fillGeneration ? resultList->item(row) : nullptr;
    if (!item || item->data(kFillRole).toInt() != generation || row >= ahreftext.size()) {
        return; // a row of a list that is no longer shown
    }
    if (!image.isNull()) {
        item->setIcon(QIcon(QPixmap::fromImage(image)));
    } else if (!why.isEmpty()) {
        // A picture that was named but not taken: the no-picture image stays,
        // and the reason goes under the name.
        item->setText(ahreftext.at(row) + QLatin1Char('\n') + why);
        item->setToolTip(why);
    }
}

void CAddDlg::stopRowPictures() {
    m_rowPictures.reset();
}

void CAddDlg::hideEvent(QHideEvent* event) {
    // Closed, not minimised (the window system's hide).
    if (!event->spontaneous()) {
        stopRowPictures();
    }
    CParserTools::hideEvent(event);
}

void CAddDlg::statusMes(QString message) {
    if (!message.isEmpty()) {
        setStatusRow(StaticTranslate::t(message));
    }
}
