/*
 * Sets up the dialog that imports from or syncs with Colnect: its controls, its script host, its
 * two picture managers and the choice of category and language. The constructor creates the host
 * and the controls before it connects signals, and calls loadScripts last because that needs both.
 * loadScripts hands the parser set to the host, fills the categories from it and passes the saved
 * language to slotParserSel, which fills the languages. The choice lives in the document property
 * "parsersName", read in loadScripts and written by slotParserSelLang. During a run the controls
 * are switched off and on as one group.
 */
#include "online/CDazIdArozoduvazDlg.h"

#include "online/CParserSettings.h"
#include "online/OnlineLog.h"
#include "online/Script.h"
#include "platform/NetworkAccess.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/StaticTranslate.h"
#include "widgets/AweasomeCheckBox.h"
#include "widgets/AweasomeComboBox.h"
#include "widgets/AweasomePushButton.h"
#include "widgets/CInfoDlgWin.h"
#include "widgets/InertText.h"

#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include "settings/ProgramText.h"

namespace {

const QString kCatalogueClass = QStringLiteral("CDazIdArozoduvazDlg");
// Separates the parts of "parsersName" and of a parser's name. slotParserSelLang also spells it
// out inside a literal, so both must change together, and documents that already hold the property
// must still split.
const QString kCatalogueSep = QStringLiteral("[#]");

} // namespace

CDazIdArozoduvazDlgWin::CDazIdArozoduvazDlgWin(CDataFile* file, int mode, QWidget* parent) : QDialog(parent) {
    content = new CDazIdArozoduvazDlg(file, mode, this);
    // Closing the window or pressing Escape rejects the dialog, which then ends a run the same way
    // as the Abort button.
    connect(this, &QDialog::rejected, content, &CDazIdArozoduvazDlg::onAbort);
}

// The parent is expected to be the dialog window, since its flags, title and size are set here. A
// null file is tolerated: settings stay null, the login is empty and loadScripts returns early.
CDazIdArozoduvazDlg::CDazIdArozoduvazDlg(CDataFile* file, int dialogMode, QWidget* parent)
    : CParserTools(parent), mode(dialogMode) {
    dataFile = file;
    settings = file ? file->settings : nullptr;
    // Created without a Qt parent, so the destructor has to delete it.
    script = new Script(file, nullptr);
    script->setTypeOperation(QStringLiteral("Colnect"));
    // The three functions are members so that they can be replaced; by default they go to the
    // script host and to the message boxes.
    checkedLinkSink = [this](const QStringList& ids) { script->setCheckedLink(ids); };
    ask = [this](const QString& title, const QString& text, const QString& ok, const QString& cancel) {
        return CInfoDlgWin::showCustomMessageBox(title, text, ok, settings, this, cancel);
    };
    inform = [this](const QString& title, const QString& text) {
        CInfoDlgWin::showInfoMessageBox(title, text, settings, this);
    };
    if (QWidget* f = parentWidget()) {
        // Done before the window is shown, because setWindowFlags hides a visible window.
        f->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
        f->setWindowTitle(mode == 0 ? t("Import from Colnect") : t("Sync with Colnect"));
        f->setFixedSize(560, 180);
    }
    resize(560, 180);
    buildControls();
    // Each manager has its own reply slot, so replies of the two are told apart by the manager
    // that sent the request. Both belong to the dialog and are deleted with it.
    imgManager = new hxplatform::NetworkAccess(hxplatform::ReplyKind::Picture, this);
    imgManager2 = new hxplatform::NetworkAccess(hxplatform::ReplyKind::Picture, this);
    connect(imgManager, &QNetworkAccessManager::finished, this, &CParserTools::imreplyFinished);
    connect(imgManager2, &QNetworkAccessManager::finished, this, &CParserTools::imreplyFinished2);
    connect(this, &CParserTools::loadedImage, this, &CDazIdArozoduvazDlg::getFields);
    connect(script, &Script::blockInterface, this, &CDazIdArozoduvazDlg::finishDetailSearch);
    connect(script, &Script::progress, this, &CDazIdArozoduvazDlg::progressSync);
    connect(script, &Script::messageSuccessful, this, &CDazIdArozoduvazDlg::messageSuccessful);
    connect(script, &Script::error, this, &CDazIdArozoduvazDlg::error);
    connect(script, &Script::checkLinks, this, &CDazIdArozoduvazDlg::checkLinks);
    connect(script, &Script::decimalSpacesChanged, this, &CDazIdArozoduvazDlg::setDecimaPlaces);
    jsEngine(); // the toolbox as "PTools" of its own scripts
    loadScripts();
}

// The records in both lists belong to the dialog alone: one that was still in the document, or
// stood in both lists, would be left dangling or freed twice. The data file must outlive the
// dialog, as freeDataLine releases a record's contents before the record itself is deleted.
CDazIdArozoduvazDlg::~CDazIdArozoduvazDlg() {
    for (const QList<CDataFile::slinedata*>* list : {&m_removed, &m_discarded}) {
        for (CDataFile::slinedata* r : *list) {
            dataFile->freeDataLine(r);
            delete r;
        }
    }
    delete script;
}

// Places everything at fixed positions for the 560 by 180 window. Mode 1 hides the "only new" box
// and moves the wish list box up into its place (y 123 instead of 145). Styles are applied only
// when settings with a style exist.
void CDazIdArozoduvazDlg::buildControls() {
    auto label = [this](const QString& text, int x, int y) {
        auto* l = new QLabel(text, this);
        l->setGeometry(x, y, 120, 25);
        return l;
    };
    progressLabel = new QLabel(QStringLiteral("0/0"), this);
    InertText::makePlain(progressLabel); // the script host's progress text
    progressLabel->setGeometry(10, 10, 540, 25);
    progressLabel->setAlignment(Qt::AlignCenter);
    progressBar = new QProgressBar(this);
    progressBar->setGeometry(10, 40, 540, 25);
    progressBar->setValue(0);
    loginLabel = label(t("Login"), 10, 70);
    categoriesLabel = label(QStringLiteral("Categories:"), 200, 70);
    localizationLabel = label(QStringLiteral("Localization"), 380, 70);
    loginEdit = new QLineEdit(dataFile ? dataFile->doc.docProperties.value(QStringLiteral("ColnectLogin")) : QString(),
                              this);
    loginEdit->setGeometry(10, 95, 180, 25);
    categoryList = new AweasomeComboBox(false, kCatalogueClass, settings, this);
    categoryList->setGeometry(200, 95, 170, 25);
    localizationList = new AweasomeComboBox(false, kCatalogueClass, settings, this);
    localizationList->setGeometry(380, 95, 170, 25);
    for (AweasomeComboBox* box : {categoryList, localizationList}) {
        box->setEnablePopupFix(true);
        box->setPopupFixOption(6);
    }
    onlyNewCheck = new AweasomeCheckBox(t("Import only new items"), this);
    onlyNewCheck->setGeometry(10, 123, 170, 25);
    // Does not touch onlyNew, which keeps its initial true: setChecked emits no clicked signal,
    // and clicked is what slotSetOnlyNew listens to. In mode 1 the box is thus unchecked while
    // onlyNew is still true.
    onlyNewCheck->setChecked(mode == 0);
    onlyNewCheck->setVisible(mode == 0);
    wishListCheck = new AweasomeCheckBox(t("Import wish list"), this);
    wishListCheck->setGeometry(10, mode == 0 ? 145 : 123, 170, 25);
    settingsButton = new AweasomePushButton(this, fa::cog, Qt::white, 0.45, false, true);
    settingsButton->setPaddingIconTop(3);
    settingsButton->setToolTip(t("Settings"));
    settingsButton->setGeometry(340, 140, 30, 25);
    startButton = new QPushButton(t("Start"), this);
    startButton->setGeometry(380, 140, 80, 25);
    abortButton = new QPushButton(t("Abort"), this);
    abortButton->setGeometry(470, 140, 80, 25);
    if (settings && settings->style) {
        CAppStyle* s = settings->style.get();
        s->setWidgetStyle(this, DLG_TOOL, WT_DIALOG);
        s->setWidgetStyle(loginEdit, DLG_TOOL, WT_EDIT);
        s->setWidgetStyle(abortButton, DLG_TOOL, WT_CANCEL_BUTTON);
        s->setWidgetStyle(startButton, DLG_TOOL, WT_OK_BUTTON);
        for (QLabel* l : {progressLabel, loginLabel, categoriesLabel, localizationLabel}) {
            s->setWidgetStyle(l, DLG_TOOL, WT_LABEL);
        }
        for (AweasomeComboBox* box : {categoryList, localizationList}) {
            s->setWidgetStyle(box, DLG_TOOL, WT_COMBO);
            box->updateStyle();
        }
        s->setWidgetStyle(settingsButton, DLG_TOOL, WT_BUTTON);
        s->setWidgetStyle(onlyNewCheck, DLG_TOOL, WT_CHECK_BOX);
        s->setWidgetStyle(wishListCheck, DLG_TOOL, WT_CHECK_BOX);
    }
    connect(settingsButton, &QPushButton::clicked, this, &CDazIdArozoduvazDlg::slotOpenParserSet);
    connect(abortButton, &QPushButton::clicked, this, &CDazIdArozoduvazDlg::onAbort);
    connect(startButton, &QPushButton::clicked, this, &CDazIdArozoduvazDlg::onStart);
    connect(onlyNewCheck, &QCheckBox::clicked, this, &CDazIdArozoduvazDlg::slotSetOnlyNew);
}

// Can be called again to refill the lists. The host must receive the parser set before it is asked
// for the category names, and the category must be chosen before slotParserSel, which reads it
// from the box.
void CDazIdArozoduvazDlg::loadScripts() {
    if (!dataFile) {
        qCDebug(lcOnline) << "ERR 9383843358932  dataF == NULL";
        return;
    }
    categoryList->clear();
    parserSet = loadParsers(settings, dataFile->getParserTypeExt());
    script->setScript(parserSet);
    script->setTypeOperation(QStringLiteral("Colnect"));
    const QStringList names =
        dataFile->doc.docType == 23 ? QStringList{QStringLiteral("Stamps")} : script->getParserIndex();
    if (!parserSet.parsers.isEmpty()) {
        categoryList->addItems(names);
    }
    // Two forms are understood. "Colnect[#]Coins[#]English" gives the category "Coins" and the
    // language "English". "Colnect(Coins)[#]English" has a first part of 14 characters, so mid(8,
    // 5) cuts out "Coins"; the check for more than 9 makes sure something stands between the
    // brackets. Any other number of parts leaves both empty.
    const QStringList parts = dataFile->doc.docProperties.value(QStringLiteral("parsersName")).split(kCatalogueSep);
    QString category;
    QString language;
    if (parts.size() == 3) {
        category = parts.at(1);
        language = parts.at(2);
    } else if (parts.size() == 2) {
        category = parts.at(0).size() > 9 ? parts.at(0).mid(8, parts.at(0).size() - 9) : QString();
        language = parts.at(1);
    }
    const int at = category.isEmpty() ? -1 : names.indexOf(category);
    // A category that is no longer offered falls back to the first entry, and an empty list to no
    // selection.
    categoryList->setCurrentIndex(at >= 0 ? at : (categoryList->count() > 0 ? 0 : -1));
    // Connected after the first fill, so that filling does not call the host for each change;
    // slotParserSel makes that call itself. The unique connection keeps a repeated loadScripts
    // from doubling it.
    connect(categoryList, qOverload<const QString&>(&QComboBox::currentIndexChanged), script,
            &Script::setFieldsColnect, Qt::UniqueConnection);
    slotParserSel(language);
}

// Refills the languages and selects lang, or the first one if lang is not offered. Needs a data
// file, which loadScripts has checked.
void CDazIdArozoduvazDlg::slotParserSel(QString lang) {
    // Clearing and filling the box change its index, and each change would overwrite "parsersName"
    // with a half-finished choice.
    disconnect(localizationList, qOverload<int>(&QComboBox::currentIndexChanged), this,
               &CDazIdArozoduvazDlg::slotParserSelLang);
    localizationList->clear();
    const QStringList langs = script->getParserLang();
    localizationList->addItems(langs);
    const int at = qMax(0, langs.indexOf(lang));
    script->setFieldsColnect(dataFile->doc.docType == 23 ? QStringLiteral("Stamps") : categoryList->currentText());
    connect(localizationList, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CDazIdArozoduvazDlg::slotParserSelLang, Qt::UniqueConnection);
    // Both connections are in place before the index is set, so a language other than the first
    // reaches the host as well as the document.
    connect(localizationList, qOverload<const QString&>(&QComboBox::currentIndexChanged), script, &Script::setLang,
            Qt::UniqueConnection);
    if (at < localizationList->count()) {
        localizationList->setCurrentIndex(at);
    }
    // Called explicitly because the box already stands on its first entry after filling, and
    // setting index 0 again emits nothing. The argument is not used.
    slotParserSelLang(0);
}

void CDazIdArozoduvazDlg::slotParserSelLang(int) {
    dataFile->doc.docProperties.insert(QStringLiteral("parsersName"), QStringLiteral("Colnect[#]") +
                                                                          categoryList->currentText() + kCatalogueSep +
                                                                          localizationList->currentText());
}

// Looks for the parser whose name joins the data of both boxes: "Coins" and "en" make the key
// "Coins[#]en" and return "Coins (en)". Without a match the result is empty and index keeps the
// caller's value, so callers should initialise it.
QString CDazIdArozoduvazDlg::getNameIdParse(int& index) {
    const QString key = categoryList->currentData().toString() + kCatalogueSep + localizationList->currentData().toString();
    for (int i = 0; i < parserSet.parsers.size(); ++i) {
        if (parserSet.parsers.at(i).name == key) {
            index = i;
            return categoryList->currentData().toString() + QStringLiteral(" (") +
                   localizationList->currentData().toString() + QLatin1Char(')');
        }
    }
    return QString();
}

// Also resets completion, so a caller that wants to report success has to set 1 after this call.
void CDazIdArozoduvazDlg::enableControls() {
    // A run that changed records stays non-zero, so the caller refreshes.
    completion = m_added > 0 || !m_removed.isEmpty() ? -1 : 0;
    for (QWidget* w : std::initializer_list<QWidget*>{categoryList, localizationList, settingsButton, loginEdit,
                                                      startButton, onlyNewCheck, wishListCheck}) {
        w->setEnabled(true);
    }
}

// Takes the same widgets as enableControls, and the two lists must stay alike or a control would
// remain locked after a run. The abort button is left out so that a run can be stopped.
void CDazIdArozoduvazDlg::disableControls() {
    for (QWidget* w : std::initializer_list<QWidget*>{categoryList, localizationList, settingsButton, loginEdit,
                                                      startButton, onlyNewCheck, wishListCheck}) {
        w->setEnabled(false);
    }
}

void CDazIdArozoduvazDlg::slotSetOnlyNew(bool b) {
    onlyNew = b;
}

// Modal, and out of reach during a run because disableControls locks its button, so the mapping
// cannot be edited here while items are being stored.
void CDazIdArozoduvazDlg::slotOpenParserSet() {
    CParserSettings mapping(dataFile, script->getParserSel(QStringLiteral("Colnect")), this, false);
    mapping.exec();
}

void CDazIdArozoduvazDlg::setDecimaPlaces(int val) {
    decimalPlaces = val;
}
