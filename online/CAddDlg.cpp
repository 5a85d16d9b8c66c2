// The item look-up: construction, style, the parser choice and its storage.
#include "online/CAddDlg.h"

#include "online/CParserSettings.h"
#include "online/OnlineLog.h"
#include "online/ParserToolsScript.h"
#include "online/ScriptSandbox.h"
#include "online/Script.h"
#include "platform/ConnectionGate.h"
#include "platform/NetworkAccess.h"
#include "preview/CWebPage.h"
#include "preview/PictureFetcher.h"
#include "preview/WebRequestGuard.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/StaticTranslate.h"
#include "settings/StyleHooks.h"
#include "widgets/AweasomeComboBox.h"
#include "widgets/AweasomeListWidget.h"
#include "widgets/AweasomePushButton.h"
#include "widgets/IconEngine.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QToolButton>
#include <QWebEngineSettings>
#include "settings/ProgramText.h"

namespace {

const QString kClass = QStringLiteral("CAddDlg");
const QString kSep = QStringLiteral("[#]");
// The docProperties key of the stored choice. slotParserSave writes it and restoreChoice reads it,
// so the two must agree on the form: "source[#]language" for books, "Colnect[#]Stamps[#]language"
// for stamps, "source[#]index[#]language" for the other kinds.
const QString kChoiceKey = QStringLiteral("parsersName");

} // namespace

CAddDlgWin::CAddDlgWin(CDataFile* db, CAppSettings* settings, QWidget* parent) : QDialog(parent) {
    ASCreateWindow(this);
    addDlg = new CAddDlg(db, settings, this);
    // A visible QDialog that is closed or left with Escape is rejected, so this one connection
    // covers both ways out.
    connect(this, &QDialog::rejected, addDlg, &CAddDlg::stopLookUp);
}

// The steps build on each other: the controls must exist before they are styled, and the engine,
// the controls and the script tools are in place before loadScripts fills the boxes.
CAddDlg::CAddDlg(CDataFile* file, CAppSettings* appSettings, QWidget* parent)
    : CParserTools(parent), settings(appSettings) {
    scriptEngine = new Script(file, nullptr);
    dataFile = file;
    setMouseTracking(true);
    detailTimer.setSingleShot(true);
    detailTimer.setInterval(20000);
    connect(&detailTimer, &QTimer::timeout, this, &CAddDlg::ppageTimeout);
    buildControls();
    // Must come before placeControls: it sets the height to 410, and the bottom row is measured up
    // from height(), which puts the big buttons at y = 350.
    initStyle();
    placeControls();
    connect(scriptEngine, &Script::searchResult, this, &CAddDlg::searchResult);
    connect(scriptEngine, &Script::statusMes, this, &CAddDlg::statusMes);
    connect(scriptEngine, &Script::blockInterface, this, &CAddDlg::finish);
    // What the look-up's pages were refused, from the page's guard or the
    // gate that every connection of the web engine passes.
    connect(scriptEngine, &Script::pageRefused, this,
            [this](const QUrl& url, const QString& reason) { noteRefusal(url.host(), reason); });
    connect(&hxplatform::ConnectionGate::instance(), &hxplatform::ConnectionGate::refused, this,
            &CAddDlg::noteRefusal);
    connect(this, &CParserTools::loadedImage, this, qOverload<>(&CAddDlg::getFields));
    // Two managers, because each has its own finished handler; the manager that a request goes
    // through decides which handler gets the reply.
    imgManager = new hxplatform::NetworkAccess(hxplatform::ReplyKind::Picture, this);
    imgManager2 = new hxplatform::NetworkAccess(hxplatform::ReplyKind::Picture, this);
    connect(imgManager, &QNetworkAccessManager::finished, this, &CParserTools::imreplyFinished);
    connect(imgManager2, &QNetworkAccessManager::finished, this, &CParserTools::imreplyFinished2);
    publishScriptTools(std::make_unique<AddDlgScript>(this)); // what its own scripts reach as "PTools"
    loadScripts();
    startInputTimer();
    if (QWidget* f = parentWidget()) {
        // CustomizeWindowHint drops the default title bar buttons, so just the title and the close
        // button named here remain.
        f->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    }
}

// The row pictures and the input timer stop first, so that neither works on pages or an engine
// that are being deleted. webPPage is a QPointer: if its page is already gone it reads as null,
// and deleting null does nothing.
CAddDlg::~CAddDlg() {
    stopRowPictures();
    stopInputTimer();
    delete webPage;
    webPage = nullptr;
    delete webPPage.data();
    delete scriptEngine;
}

// False without a data file, as is stampsKind, so a dialog without one gets the wide layout with
// the search index.
bool CAddDlg::booksKind() const {
    return dataFile && dataFile->doc.docType == 100;
}

bool CAddDlg::stampsKind() const {
    return dataFile && dataFile->doc.docType == 23;
}

QDialog* CAddDlg::frame() const {
    return qobject_cast<QDialog*>(parentWidget());
}

void CAddDlg::buildControls() {
    auto bigButton = [this](const char* text) {
        auto* b = new AweasomePushButton(this, fa::plus, Qt::white, 0.5, false, true);
        b->setTextColor(Qt::white);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setText(t(text));
        b->resize(120, 44);
        return b;
    };
    autoAddBut = bigButton("Auto-Add");
    connect(autoAddBut, &QPushButton::clicked, this, &CAddDlg::autoAddButtonClicked);
    manualBut = bigButton("Manual");
    connect(manualBut, &QPushButton::clicked, this, &CAddDlg::autoManualButtonClicked);
    prsSettingBut = new QToolButton(this);
    prsSettingBut->setText(IconEngine::text(fa::cog));
    prsSettingBut->resize(30, 25);
    prsSettingBut->setToolTip(t("Settings"));
    connect(prsSettingBut, &QToolButton::clicked, this, &CAddDlg::slotOpenParserSet);
    searchDiscBut = new QToolButton(this);
    searchDiscBut->setText(t("Search on disc"));
    searchDiscBut->resize(120, 44);
    searchDiscBut->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    searchDiscBut->setIconSize(QSize(24, 24));
    if (settings) {
        searchDiscBut->setIcon(QIcon(settings->resourcesPath + QStringLiteral("images/badd.png")));
    }
    connect(searchDiscBut, &QToolButton::clicked, this, &CAddDlg::OnSearch);
    // Starts hidden: placeControls puts it at x = 270 with a width of 120, where the source label
    // and box also stand (x = 275).
    searchDiscBut->hide();
    titleLabel = new QLabel(booksKind() ? t("Title") + QStringLiteral(", ") + t("Author") : t("Title"), this);
    codeLabel = new QLabel(booksKind() ? t("ISBN / Barcode") : t("Code"), this);
    // Books and stamps get no search index, so searchIndexLabel and giCBSearchIndex stay null for
    // them. Code that touches either must test for null first.
    if (!booksKind() && !stampsKind()) {
        searchIndexLabel = new QLabel(t("Search Index"), this);
        searchIndexLabel->resize(120, 24);
        giCBSearchIndex = new AweasomeComboBox(false, kClass, settings, this);
        giCBSearchIndex->resize(170, 25);
        giCBSearchIndex->setEnablePopupFix(true);
        giCBSearchIndex->setPopupFixOption(6);
    }
    titleLabel->resize(200, 24);
    sourceLabel = new QLabel(t("Get info from:"), this);
    sourceLabel->resize(125, 24);
    langLabel = new QLabel(t("Localization"), this);
    langLabel->resize(120, 24);
    giCBParser = new AweasomeComboBox(false, kClass, settings, this);
    giCBParser->resize(170, 25);
    giCBParser->setEnablePopupFix(true);
    giCBParser->setPopupFixOption(3);
    giCBLang = new AweasomeComboBox(false, kClass, settings, this);
    giCBLang->resize(170, 25);
    giCBLang->setEnablePopupFix(true);
    giCBLang->setPopupFixOption(6);
    titleEdit = new QLineEdit(this);
    codeEdit = new QLineEdit(this);
    // Made after the edits, so the button stacks above the edit that it is laid over. It clears
    // the edit through the edit's own slot and needs no further code here.
    auto clearButton = [this](QLineEdit* edit) {
        auto* b = new AweasomePushButton(this, fa::times, QColor(QStringLiteral("#808080")), 0.6, false, true);
        b->setIconColor(QColor(QStringLiteral("#999")), QColor(QStringLiteral("#999")));
        b->resize(20, 20);
        b->hide();
        connect(b, &QPushButton::clicked, edit, &QLineEdit::clear);
        return b;
    };
    clearTitleBut = clearButton(titleEdit);
    clearCodeBut = clearButton(codeEdit);
    resultList = new AweasomeListWidget(settings, kClass, this);
    resultList->setIconSize(QSize(64, 64));
    resultList->setMovement(QListView::Static);
    resultList->setSpacing(1);
    resultList->setWordWrap(true);
    resultList->setMinimumHeight(64);
    const bool narrow = booksKind() || stampsKind();
    const int inputWidth = narrow ? 330 : 420;
    titleEdit->resize(inputWidth, 24);
    codeLabel->resize(inputWidth, 24);
    codeEdit->resize(inputWidth, 24);
    resultList->resize(narrow ? 665 : 850, 250);
    webPage = new CWebPage(this);
    guardPage(webPage);
    connect(webPage->requestGuard(), &WebRequestGuard::requestRefused, this,
            [this](const QUrl& url, const QString& reason) { noteRefusal(url.host(), reason); });
    // With scripts and images off, the page holds the markup as the server sends it; whatever a
    // site builds by script is absent from it.
    QWebEngineSettings* s = webPage->settings();
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::AutoLoadImages, false);
    connect(webPage, &QWebEnginePage::loadFinished, this, &CAddDlg::pageFinished);
    connect(resultList, &QListWidget::itemDoubleClicked, this, &CAddDlg::OnItemDoubleClicked);
}

// Fixed positions for two widths. The narrow layout has edits of 330 px (10 to 340, the next at
// 345), the wide one edits of 420 px (10 to 430, the next at 440). A changed size in buildControls
// has to be followed here.
void CAddDlg::placeControls() {
    const bool narrow = booksKind() || stampsKind();
    const int h = height();
    titleLabel->move(10, 5);
    titleEdit->move(10, 30);
    resultList->move(10, 60);
    codeLabel->move(narrow ? 345 : 440, 5);
    codeEdit->move(narrow ? 345 : 440, 30);
    // Lays the 20 px button inside the right end of the edit: for a wide title edit 10 + 420 - 22
    // = 408, so it ends at 428, 2 px before the edit's edge.
    clearTitleBut->move(titleEdit->x() + titleEdit->width() - 22, titleEdit->y() + 2);
    clearCodeBut->move(codeEdit->x() + codeEdit->width() - 22, codeEdit->y() + 2);
    autoAddBut->move(10, h - 60);
    manualBut->move(140, h - 60);
    searchDiscBut->move(270, h - 60);
    sourceLabel->move(275, h - 65);
    giCBParser->move(275, h - 41);
    if (searchIndexLabel) {
        searchIndexLabel->move(460, h - 65);
        giCBSearchIndex->move(460, h - 41);
    }
    // In the narrow layout the language box takes the place at 460 that the search index has in
    // the wide one. There the index ends at 460 + 170 = 630, so the language follows at 645 and
    // the settings button at 830.
    langLabel->move(narrow ? 460 : 645, h - 65);
    giCBLang->move(narrow ? 460 : 645, h - 41);
    prsSettingBut->move(narrow ? 645 : 830, h - 41);
}

void CAddDlg::initStyle() {
    CAppStyle* style = settings ? settings->style.get() : nullptr;
    // Does nothing without a style or for a null widget, which lets the label loop below pass
    // searchIndexLabel unchecked.
    auto apply = [style](QWidget* w, WidgetType kind) {
        if (style && w) {
            style->setWidgetStyle(w, DLG_TOOL, kind);
        }
    };
    apply(this, WT_DIALOG);
    // The font is read before the styling and put back after it, so that the style does not decide
    // the font of the two big buttons.
    const QFont font = autoAddBut->getCustomFont();
    apply(autoAddBut, WT_BUTTON);
    autoAddBut->setFont(font);
    apply(manualBut, WT_BUTTON);
    manualBut->setFont(font);
    apply(searchDiscBut, WT_BUTTON);
    apply(prsSettingBut, WT_BUTTON);
    updateAweasomeButtonsBackgroundColor();
    // The selectors below match on this property. It is set before the sheet, because Qt does not
    // evaluate a sheet again when a property changes later.
    prsSettingBut->setProperty("prsSettingBut", true);
    prsSettingBut->setStyleSheet(prsSettingBut->styleSheet() +
                                 " CAddDlg QToolButton[prsSettingBut=true] { color: white; padding-top: 0px;}" +
                                 " CAddDlg QToolButton[prsSettingBut=true] { font-size: 14pt; }");
    // The cog is a character of the icon font. The family is given both by setFont and in the
    // sheet, since a sheet's font rules win over setFont.
    const QFont iconFont = IconEngine::getFont(false);
    prsSettingBut->setFont(iconFont);
    prsSettingBut->setStyleSheet(prsSettingBut->styleSheet() + " CAddDlg QToolButton[prsSettingBut=true] { font-family: '" +
                                 iconFont.family() + "';  }");
    for (QLineEdit* edit : {titleEdit, codeEdit}) {
        apply(edit, WT_EDIT);
        // Keeps the typed text clear of the 20 px clear button that covers the edit's right end.
        edit->setStyleSheet(edit->styleSheet() + " QWidget { padding: 0px 22px 0px 0px; }");
    }
    for (QLabel* label : {titleLabel, codeLabel, sourceLabel, langLabel, searchIndexLabel}) {
        apply(label, WT_LABEL);
    }
    for (AweasomeComboBox* box : {giCBParser, giCBLang, giCBSearchIndex}) {
        // The search index box is null for books and stamps, and updateStyle needs a real box.
        if (box) {
            apply(box, WT_COMBO);
            box->updateStyle();
        }
    }
    apply(resultList, WT_LIST_VIEW);
    dlgTitle = t("Add");
    // The result list plus a margin of 10 px on each side: 665 + 20 = 685, or 850 + 20 = 870.
    // Equal minimum and maximum sizes keep the frame from being resized, which the fixed positions
    // rely on.
    const int width = booksKind() || stampsKind() ? 685 : 870;
    QWidget* f = parentWidget();
    if (f) {
        f->setWindowTitle(dlgTitle);
        f->setMinimumSize(width, 410);
        f->setMaximumSize(width, 410);
    }
    resize(width, 410);
    QPoint at;
    if (f && f->parentWidget()) {
        const QWidget* p = f->parentWidget();
        // Centres the frame over its parent: a parent at x = 100 that is 1000 wide gives 100 +
        // (1000 - 870) / 2 = 165. A parent narrower than the frame can give a negative value,
        // which qMax below turns into 0.
        at = QPoint(p->x() + (p->width() - width) / 2, p->y() + (p->height() - 410) / 2);
    } else {
        const QRect desktop = QApplication::desktop()->geometry();
        at = QPoint((desktop.width() - width) / 2, (desktop.height() - 410) / 2);
    }
    if (f) {
        f->move(qMax(0, at.x()), qMax(0, at.y()));
    }
}

void CAddDlg::updateAweasomeButtonsBackgroundColor() {
    if (!settings || !settings->style) {
        return;
    }
    const QColor normal = settings->style->generateStyleColor(QStringLiteral("a0a0a0"), 0);
    const QColor hover = settings->style->generateStyleColor(QStringLiteral("777777"), 0);
    for (AweasomePushButton* b : {autoAddBut, manualBut}) {
        if (b) {
            b->setBackgroundColor(normal, hover);
        }
    }
}

// Loads the parsers of the database's kind and fills the source box. For kinds other than stamps,
// saving is disconnected first: clear() and addItems() change the current index, and a connected
// slotParserSave would overwrite the stored choice before restoreChoice has read it. On the first
// call there is nothing to disconnect, which does no harm.
void CAddDlg::loadScripts() {
    if (!stampsKind()) {
        disconnect(giCBParser, qOverload<int>(&QComboBox::currentIndexChanged), this, &CAddDlg::slotParserSave);
        disconnect(giCBLang, qOverload<int>(&QComboBox::currentIndexChanged), this, &CAddDlg::slotParserSave);
        if (giCBSearchIndex) {
            disconnect(giCBSearchIndex, qOverload<int>(&QComboBox::currentIndexChanged), this,
                       &CAddDlg::slotParserSave);
        }
    }
    disconnect(giCBParser, qOverload<int>(&QComboBox::currentIndexChanged), this,
               qOverload<int>(&CAddDlg::slotParserSel));
    giCBParser->clear();
    parserSet = loadParsers(settings, dataFile ? dataFile->getParserTypeExt() : QString());
    // The engine gets the parsers before it is asked for their names below.
    scriptEngine->setScript(parserSet);
    if (!parserSet.parsers.isEmpty()) {
        enableUI();
        // Stamps have one fixed source: the engine works with "Colnect" while the box shows
        // "Stamps". For this kind the box text is therefore no parser name, and the other methods
        // branch before using it.
        if (stampsKind()) {
            scriptEngine->setTypeOperation(QStringLiteral("Colnect"));
            giCBParser->addItem(QStringLiteral("Stamps"));
        } else {
            giCBParser->addItems(scriptEngine->getParserList());
        }
    } else {
        disableUI();
        // Without parser files nothing can be searched: say why.
        setStatusRow(t("Online look-up is not available: there is no parser file for this kind of collection."));
    }
    restoreChoice();
}

// Selects the stored source, index and language, or the first source when nothing is stored. The
// sources are selected before slotParserSel(int) is connected, because that slot refills the boxes
// and saves, which would replace the stored language by the first one.
void CAddDlg::restoreChoice() {
    const QString stored = dataFile ? dataFile->doc.docProperties.value(kChoiceKey) : QString();
    const QStringList parts = stored.isEmpty() ? QStringList() : stored.split(kSep);
    if (stampsKind()) {
        if (parts.isEmpty()) {
            slotParserSel(QString(), QString());
            return;
        }
        giCBParser->setCurrentIndex(giCBParser->count() > 0 ? 0 : -1);
        // "Colnect[#]Stamps[#]X" has three parts and gives X; with two parts the second is the
        // language. Other counts give an empty language, and slotParserSel then takes the first.
        const QString lang = parts.size() == 3 ? parts.at(2) : parts.size() == 2 ? parts.at(1) : QString();
        slotParserSel(QString(), lang);
        return;
    }
    if (parts.isEmpty()) {
        giCBParser->setCurrentIndex(giCBParser->count() > 0 ? 0 : -1);
        connect(giCBParser, qOverload<const QString&>(&QComboBox::currentIndexChanged), scriptEngine,
                &Script::setTypeOperation);
        connect(giCBParser, qOverload<int>(&QComboBox::currentIndexChanged), this,
                qOverload<int>(&CAddDlg::slotParserSel));
        slotParserSel(QString(), QString());
        return;
    }
    QString name;
    QString index;
    QString lang;
    if (booksKind()) {
        name = parts.at(0);
        // value(1) gives an empty string when the stored text has no language part, where at(1)
        // would be out of range.
        lang = parts.value(1);
    } else if (parts.size() == 3) {
        name = parts.at(0);
        index = parts.at(1);
        lang = parts.at(2);
    } else if (parts.size() == 2) {
        // The two-part form holds source and index in one text: "Colnect(Coins)" has 14
        // characters, and mid(8, 5) cuts out "Coins". At 9 characters or fewer, as in "Colnect()",
        // the index is empty.
        name = QStringLiteral("Colnect");
        index = parts.at(0).size() > 9 ? parts.at(0).mid(8, parts.at(0).size() - 9) : QString();
        lang = parts.at(1);
    }
    // Connected before the selection, so that the engine hears of the restored source. A stored
    // source that is no longer in the list makes findText return -1, which leaves the box without
    // a selection.
    connect(giCBParser, qOverload<const QString&>(&QComboBox::currentIndexChanged), scriptEngine,
            &Script::setTypeOperation);
    giCBParser->setCurrentIndex(giCBParser->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive));
    connect(giCBParser, qOverload<int>(&QComboBox::currentIndexChanged), this, qOverload<int>(&CAddDlg::slotParserSel));
    slotParserSel(index, lang);
}

// Refills the language and index boxes for the current source and selects the given entries.
// Signals are blocked meanwhile, so a half-filled box is neither saved nor passed on to the
// engine. The engine is told the source first, because the lists are then asked from it.
void CAddDlg::slotParserSel(QString sIndex, QString item) {
    if (!stampsKind()) {
        scriptEngine->setTypeOperation(giCBParser->currentText());
    }
    giCBLang->blockSignals(true);
    giCBLang->clear();
    QStringList langs;
    if (giCBParser->currentText() != QLatin1String("Goodreads")) {
        langs = scriptEngine->getParserLang();
    }
    if (giCBSearchIndex) {
        giCBSearchIndex->blockSignals(true);
        giCBSearchIndex->clear();
        giCBSearchIndex->addItems(scriptEngine->getParserIndex());
    }
    // For books, a source whose name contains "Goodreads" offers the single entry ".Com" in place
    // of a list from the engine.
    if (booksKind() && giCBParser->currentText().contains(QLatin1String("Goodreads"))) {
        langs = QStringList{QStringLiteral(".Com")};
    }
    giCBLang->addItems(langs);
    // The match is exact and case-sensitive. An entry that is not found falls back to the first
    // one, and an empty list to -1, no selection.
    const int langAt = langs.indexOf(item);
    giCBLang->setCurrentIndex(langAt >= 0 ? langAt : (langs.isEmpty() ? -1 : 0));
    giCBLang->blockSignals(false);
    if (stampsKind()) {
        scriptEngine->setFieldsColnect(QStringLiteral("Stamps"));
    } else if (giCBSearchIndex) {
        const int at = scriptEngine->getParserIndex().indexOf(sIndex);
        qCDebug(lcOnline) << "id search Index: " << at << " item: " << sIndex;
        giCBSearchIndex->setCurrentIndex(at >= 0 ? at : (giCBSearchIndex->count() > 0 ? 0 : -1));
        giCBSearchIndex->blockSignals(false);
        // The box's signals were blocked during the selection, so the engine has to be told the
        // index directly.
        scriptEngine->setFieldsColnect(giCBSearchIndex->currentText());
    }
    connectChoiceSaving();
}

void CAddDlg::connectChoiceSaving() {
    // Qt::UniqueConnection: the slot runs again on every source change, and
    // each must leave one connection.
    const auto unique = Qt::UniqueConnection;
    // Unique connections need member functions as slots; a lambda would be added again on each
    // call. Where slotParserSel(int) is connected it was connected earlier and so runs first, and
    // this save sees the refilled boxes.
    connect(giCBParser, qOverload<int>(&QComboBox::currentIndexChanged), this, &CAddDlg::slotParserSave, unique);
    connect(giCBLang, qOverload<int>(&QComboBox::currentIndexChanged), this, &CAddDlg::slotParserSave, unique);
    connect(giCBLang, qOverload<const QString&>(&QComboBox::currentIndexChanged), scriptEngine, &Script::setLang,
            unique);
    if (giCBSearchIndex) {
        connect(giCBSearchIndex, qOverload<int>(&QComboBox::currentIndexChanged), this, &CAddDlg::slotParserSave,
                unique);
        connect(giCBSearchIndex, qOverload<const QString&>(&QComboBox::currentIndexChanged), scriptEngine,
                &Script::setFieldsColnect, unique);
    }
}

// Runs when the user picks another source, which is read from the box, not from the argument.
// Unlike the two-string overload it leaves signals on: filling an emptied box selects its first
// entry, and that passes the new language and index to the engine. The saves made on the way may
// hold empty parts; the last call writes the final state.
void CAddDlg::slotParserSel(int) {
    if (!stampsKind()) {
        // Told here as well, so that the lists below do not depend on whether the box's text
        // signal has reached the engine yet.
        scriptEngine->setTypeOperation(giCBParser->currentText());
    }
    giCBLang->clear();
    giCBLang->addItems(giCBParser->currentText() == QLatin1String("Goodreads") ? QStringList{QStringLiteral(".Com")}
                                                                              : scriptEngine->getParserLang());
    if (giCBSearchIndex) {
        giCBSearchIndex->clear();
        giCBSearchIndex->addItems(scriptEngine->getParserIndex());
    }
    giCBLang->setCurrentIndex(giCBLang->count() > 0 ? 0 : -1);
    slotParserSave(0);
}

void CAddDlg::slotParserSave(int) {
    // The searched texts belong to the former source, index or language, so they are dropped on
    // any change, even without a data file to save to.
    searchedTitle.clear();
    searchedCode.clear();
    if (!dataFile) {
        return;
    }
    QString value;
    if (stampsKind()) {
        value = QStringLiteral("Colnect[#]Stamps[#]") + giCBLang->currentText();
    } else if (booksKind()) {
        value = giCBParser->currentText() + kSep + giCBLang->currentText();
    } else {
        // An empty index still leaves both separators, as in "Source[#][#]Language". The value
        // keeps three parts, so restoreChoice does not mistake it for the two-part form.
        value = giCBParser->currentText() + kSep + (giCBSearchIndex ? giCBSearchIndex->currentText() : QString()) +
                kSep + giCBLang->currentText();
    }
    dataFile->doc.docProperties.insert(kChoiceKey, value);
}

// Looks for the parser entry named exactly "Goodreads[#].COM" and returns the text
// "source(language)" from the boxes. When there is none, it returns an empty string and leaves
// index as it was, so the caller must set index beforehand.
QString CAddDlg::getNameIdParse(int& index) {
    for (int i = 0; i < parserSet.parsers.size(); ++i) {
        if (parserSet.parsers.at(i).name == QLatin1String("Goodreads[#].COM")) {
            index = i;
            return giCBParser->currentText() + QLatin1Char('(') + giCBLang->currentText() + QLatin1Char(')');
        }
    }
    return QString();
}

QString CAddDlg::currentFieldScript() {
    if (stampsKind()) {
        // The box shows "Stamps" for this kind, so the parser is asked for by its own name.
        return scriptEngine->getParserSel(QStringLiteral("Colnect"));
    }
    const QString source = giCBParser->currentText();
    if (source != QLatin1String("Goodreads")) {
        return scriptEngine->getParserSel(source);
    }
    // Stays 0 when no Goodreads entry is found. The size test then covers an empty parser list,
    // and value(2) gives an empty string for a parser with fewer than three scripts.
    int index = 0;
    getNameIdParse(index);
    return index < parserSet.parsers.size() ? parserSet.parsers.at(index).scripts.value(2) : QString();
}

void CAddDlg::slotOpenParserSet() {
    // The field script is taken at the moment of opening. exec() returns when the mapping is
    // closed, so the local object outlives its window.
    CParserSettings mapping(dataFile, currentFieldScript(), this, false);
    mapping.exec();
}

void CAddDlg::enableUI() {
    uiEnabled = true;
    // The settings button and the search index box are not in this list nor in that of disableUI,
    // so the settings can still be opened when no parser was found. The two lists must stay alike,
    // or a control would remain disabled.
    for (QWidget* w : std::initializer_list<QWidget*>{titleEdit, codeEdit, autoAddBut, manualBut, searchDiscBut,
                                                      resultList, giCBParser, giCBLang, clearTitleBut, clearCodeBut}) {
        w->setEnabled(true);
    }
}

void CAddDlg::disableUI() {
    uiEnabled = false;
    for (QWidget* w : std::initializer_list<QWidget*>{titleEdit, codeEdit, autoAddBut, manualBut, searchDiscBut,
                                                      resultList, giCBParser, giCBLang, clearTitleBut, clearCodeBut}) {
        w->setEnabled(false);
    }
}

void CAddDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (settings && settings->style) {
        settings->style->drawMainDlg(painter, this, DLG_PROMPT, false);
        CAppStyle::setTitleStyle(painter, DLG_PROMPT);
    }
}

void CAddDlg::mousePressEvent(QMouseEvent* event) {
    pressPos = event->pos();
    dragging = true;
    // The grab keeps move and release events coming when the pointer leaves the dialog;
    // mouseReleaseEvent has to give it back.
    grabMouse();
}

void CAddDlg::mouseMoveEvent(QMouseEvent* event) {
    // Mouse tracking is on, so moves also arrive with no button down, and the flag tells them from
    // a drag. Pressed at (50, 20) and now at (60, 25), the frame moves by (10, 5). The dialog
    // moves along, which puts the pointer back at (50, 20) in its coordinates, so pressPos must
    // not be updated.
    if (dragging && event->pos() != pressPos && parentWidget()) {
        parentWidget()->move(parentWidget()->pos() + event->pos() - pressPos);
    }
}

void CAddDlg::mouseReleaseEvent(QMouseEvent*) {
    dragging = false;
    releaseMouse();
}

void CAddDlg::resizeEvent(QResizeEvent* event) {
    ASProcessResizeEvent(this, event);
}

void CAddDlg::stopLookUp() {
    stopRowPictures();
    stopInputTimer();
    ScriptSandbox::stopRuns(); // a running look-up stops at its wait
}

void CAddDlg::OnExit() {
    // Closing the visible frame rejects it, which runs stopLookUp a second time, so each of its
    // steps has to bear being repeated.
    stopLookUp();
    if (QWidget* f = parentWidget()) {
        f->close();
    }
}

void CAddDlg::OnHide() {
    if (QWidget* f = parentWidget()) {
        // Minimised, not hidden: hiding a QDialog would end its exec() and return to the caller.
        f->showMinimized();
    }
}
