// Construction of the ribbon's pages from small tables.
#include "mainwindow/CTab.h"

#include "database/CDataFile.h"
#include "settings/CAppSettings.h"
#include "settings/StaticTranslate.h"
#include "widgets/AweasomeAction.h"
#include "widgets/AweasomeDoubleButtonVertical.h"
#include "widgets/AweasomeDoubleButtonVertical_PopupMenu.h"
#include "widgets/AweasomeDropDownComboBox.h"
#include "widgets/AweasomeDropDownList.h"
#include "widgets/AweasomeFastSearch.h"
#include "widgets/AweasomePopupMenuColumnar.h"
#include "widgets/AweasomePushButton.h"
#include "widgets/EmptySpace.h"
#include "widgets/HBoxLayout.h"
#include "widgets/HBoxLayoutColor.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include "settings/ProgramText.h"

namespace {
// Used for disabled icons and texts; the File, Tools and Setting layouts read it back from the
// Home layout instead of naming it again.
const QColor kDisabled(171, 171, 171);
const QColor kActiveBackground("#e8e8e8");
const QColor kChecked(199, 199, 199);
// Extra bottom padding that fillLayouts() adds to single buttons only; pairs and lists go in
// without it.
const char* kPad = "AweasomePushButton { padding-bottom: 12%; }";
void pageColours(HBoxLayoutColor* layout, const QColor& colour, const QColor& disabledIcon,
                 const QColor& disabledText) {
    layout->setIconColor(colour);
    layout->setTextColor(colour);
    layout->setDisabledIconColor(disabledIcon);
    layout->setTextColorDisabled(disabledText);
    layout->setActiveColors(Qt::white, Qt::white, kActiveBackground);
}
} // namespace

// Builds the bar in a fixed order: container and pages, the Home layout, a prototype button, the
// controls, and last their placement. The settings and style may be null here and are checked
// before use.
CTab::CTab(CDataFile* dataFile, QWidget* parent) : QWidget(parent), m_pDataFile(dataFile) {
    m_pSettings = dataFile ? dataFile->settings : nullptr;
    m_pStyle = m_pSettings ? m_pSettings->style.get() : nullptr;

    m_pContainer = new QWidget(this);
    m_pPagesLayout = new HBoxLayout(m_pContainer);
    m_pContainer->setStyleSheet("QTabWidget {border-radius: 3px; border: none;}");
    for (QLabel** page : {&m_pPageHome, &m_pPageFile, &m_pPageTools, &m_pPageSetting, &m_pPageHelp}) {
        *page = new QLabel();
        m_pPagesLayout->addWidget(*page);
        // An explicit hide keeps a page hidden when the bar itself is shown; otherwise Qt would
        // show it together with its parent.
        if (*page != m_pPageHome) (*page)->hide();
    }
    // Comes before the builders because the File, Tools and Setting pages read their disabled
    // colours from this layout.
    m_pHomeLayout = new HBoxLayoutColor(m_pPageHome);
    pageColours(m_pHomeLayout, QColor("#107C10"), kDisabled, kDisabled);
    m_pOpenButton = makeImageButton("menuicons/open-s.png", "menuicons/open-s-h.png", QPoint(24, 2));
    m_pSaveButton = makeImageButton("menuicons/save-s.png", "menuicons/save-s-h.png", QPoint(1, 1));

    // A hidden prototype: the page buttons are constructed from it or from a copy of it, so a
    // setting changed here reaches them all. It has to be complete before the first builder runs.
    auto* p1 = new AweasomePushButton(m_pContainer, fa::cogs, QColor("black"), 0.73, false, true);
    p1->setPaddingIconTop(0);
    p1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    p1->resize(10, 61);
    p1->hide();
    p1->setActiveColors(Qt::white, Qt::white, kActiveBackground);
    p1->setMaxIconWidth(27);
    p1->setMinIconWidth(27);

    // Keep this order. The home page makes the details menu and button used below, the sort panel
    // makes the title that makeList() copies, and the file page makes the password button whose
    // height the report list takes. Filling the layouts needs all the controls.
    buildHomePage(p1);
    buildSortPanel();
    buildFilePage(p1);
    buildToolsSettingPages(p1);
    buildHelpPage(p1);
    // The prototype's minimum height is used when it has one, otherwise 61, the height it was
    // resized to.
    fillLayouts(p1->minimumSize().height() > 0 ? p1->minimumSize().height() : 61);

    // Done after the builders because it needs both the finished details menu and the five lists.
    for (AweasomeDropDownList* list : {m_pSaveAsList, m_pImportList, m_pExportList, m_pStyleList, m_pLayoutList})
        list->getAlignMenu()->setSettingsFrom(m_pDetailsMenu);
    // Buttons made from a table get only text, glyph, width and auto-raise, so the filter button's
    // checkable state and checked colours are set here, with the background taken from the details
    // button.
    m_pFilterButton->setCheckable(true);
    m_pFilterButton->setCheckedColor(m_pDetailsButton->getCheckedBackgroundColor(), Qt::white);
    for (AweasomeDropDownComboBox* box : {m_pSortingBox, m_pSubSortingBox})
        box->getAlignMenu()->setFontItemSize(13);
    // setStyleSheet() replaces the whole sheet, so the rule is appended to the current text to
    // keep the menu's earlier rules. The casts give the braced list a single element type.
    for (AweasomeDropDownList* list : {static_cast<AweasomeDropDownList*>(m_pSortingBox),
                                       static_cast<AweasomeDropDownList*>(m_pSubSortingBox), m_pSaveAsList})
        list->getAlignMenu()->setStyleSheet(list->getAlignMenu()->styleSheet() +
                                            "QMenu::item,QLabel  {  border-radius: 0px; }");
    // Safe to drop only now: the builders and the height passed to fillLayouts() have read it by
    // this point.
    delete p1;
}

// Creates a 28 x 28 picture button whose look comes entirely from its style sheet: the hover file
// serves both hovering and pressing, the normal file both the idle and the disabled state. The
// folder is joined without a separator, so imagesPath must end with one: "images/" gives
// "images/menuicons/open-s.png". The button is in no layout, hence the explicit position.
QToolButton* CTab::makeImageButton(const QString& normalFile, const QString& hoverFile, QPoint pos) {
    const QString folder = m_pSettings ? m_pSettings->imagesPath : QString();
    const QString normal = folder + normalFile;
    const QString hover = folder + hoverFile;
    auto* button = new QToolButton(this);
    button->move(pos);
    button->resize(28, 28);
    button->setStyleSheet("QPushButton, QToolButton { image: url(" + normal +
                          "); background: transparent; }                          "
                          "QPushButton:hover, QToolButton:hover { image: url(" + hover +
                          "); }                         QPushButton:pressed, QToolButton:pressed { image: url(" +
                          hover + "); }                         QPushButton:disabled, QToolButton:disabled "
                                  "{ image: url(" + normal + "); } ");
    // Without this the button would appear along with the bar.
    button->hide();
    return button;
}

// Creates one button per row as a child of the bar and stores it through the row's target, so a
// member is null until its table has run. The count must match the table. A row with width 60
// keeps the height it got from the prototype, and a row with width 0 keeps both sizes.
void CTab::buildButtons(AweasomePushButton* prototype, const ButtonSpec* specs, int count) {
    for (int i = 0; i < count; ++i) {
        const ButtonSpec& s = specs[i];
        auto* b = new AweasomePushButton(prototype, t(s.text), s.glyph, this);
        if (s.raise) b->setAutoRaise(true);
        if (s.width > 0) b->resize(s.width, b->height());
        *s.target = b;
    }
}

// Creates a list with a translated title. Report passes height 0 because it is sized afterwards
// from the password button; the other callers pass 61.
AweasomeDropDownList* CTab::makeList(const char* text, QWidget* parent, int height, int iconFix) {
    auto* list = new AweasomeDropDownList(t(text), parent);
    if (height > 0) list->setHeight(height);
    list->callCustomIconFIx(iconFix);
    // Every list title hovers like the sorting box's title.
    if (m_pSortingBox) {
        // The colours are read at this moment, so the sorting box must already have its own.
        // Without a sorting box the title keeps its defaults.
        const AweasomePushButton* model = m_pSortingBox->getTitleBtn();
        list->getTitleBtn()->setActiveColors(model->getIconColorActive(), model->getTextColorActive(),
                                             model->getBackgroundColorActive());
    }
    return list;
}

// Makes the home page's controls, though fillLayouts() later puts the print button on the File
// page. The list and cards controls are pairs of an upper button with text and a lower one with
// only a down caret.
void CTab::buildHomePage(AweasomePushButton* p1) {
    const QSize p1Size(p1->minimumSize().width(), 61);
    m_pListButton = new AweasomePushButton(p1, " " + t("List") + " ", this);
    m_pListButton->setFaIcon(fa::th);
    m_pListButton->setCheckable(true);
    m_pListButton->setCheckedColor(kChecked, Qt::white);
    m_pRowButton = new AweasomePushButton(p1, QString(), fa::caretdown, this);
    m_pListDoubleButton = new AweasomeDoubleButtonVertical(m_pListButton, m_pRowButton, this);
    m_pListDoubleButton->resize(p1Size);

    // The two halves of this pair are local variables, so other code reaches them through the
    // pair's getters or, for the upper one, by its object name.
    auto* thumb = new AweasomePushButton(p1, t("Cards"), fa::pictureo, this);
    thumb->setObjectName("m_pThumbButton_1");
    thumb->setCheckedColor(kChecked, Qt::white);
    auto* thumbLower = new AweasomePushButton(p1, QString(), fa::caretdown, this);
    thumbLower->setCheckedColor(thumb);
    m_pThumbDoubleButton = new AweasomeDoubleButtonVertical(thumb, thumbLower, this);
    m_pThumbDoubleButton->resize(p1Size);

    m_pDetailsButton = new AweasomePushButton(p1, t("Details"), fa::idcardo, this);
    m_pDetailsButton->setCheckable(true);
    m_pDetailsButton->setCheckedColor(kChecked, Qt::white, Qt::white);
    m_pDetailsDoubleButton = new AweasomeDoubleButtonVertical_PopupMenu(m_pDetailsButton, this);
    m_pDetailsDoubleButton->setMenuXoffset(30);
    m_pDetailsDoubleButton->resize(p1Size);
    // Parented to the upper button: as the pair's menu (a distant parent) it
    // then opens under the pair, not under the bar.
    m_pDetailsMenu = new AweasomePopupMenuColumnar(m_pDetailsButton);
    m_pDetailsMenu->setIconScale(0.8);
    m_pDetailsDoubleButton->setMenu(m_pDetailsMenu);

    m_pPrintButton = new AweasomePushButton(p1, t("Print"), fa::print, this);
    m_pPrintButton->setAutoRaise(true);
    // Applies to the whole bar, not to the print button: with tracking on, mouse move events
    // arrive even when no mouse button is held.
    setAttribute(Qt::WA_MouseTracking);

    m_pEditButton = new AweasomePushButton(p1, t("Edit"), fa::idcardo, this);
    m_pEditButton->setCheckable(true);
    m_pEditButton->setCheckedColor(kChecked, Qt::white);
    m_pEditButton->setAutoRaise(true);

    m_pStatButton = new AweasomePushButton(p1, t("Statistic"), fa::piechart, this);
    m_pStatButton->setCheckable(true);
    m_pStatButton->setCheckedColor(kChecked, Qt::white);
    m_pStatDoubleButton = new AweasomeDoubleButtonVertical_PopupMenu(m_pStatButton, this);
    m_pStatDoubleButton->resize(p1Size);
    // The menu has no member of its own. As a child of the statistic button it is deleted with it,
    // and its icon scale is read from the details menu, which must therefore be set up first.
    auto* statMenu = new AweasomePopupMenuColumnar(m_pStatButton);
    statMenu->setIconScale(m_pDetailsMenu->getIconScale());
    m_pStatManagerAction = statMenu->addAction(fa::cogs, t("Manager") + "  ");
    m_pStatDoubleButton->setMenu(statMenu);

    const ButtonSpec specs[] = {
        {&m_pRefreshButton, fa::refresh, "Refresh", 0, true},
        {&m_pFilterButton, fa::filter, "Filter", 0, true},
        {&m_pTagsButton, fa::checksquare, "TAGs", 0, true},
    };
    // The count is written by hand here, so a new row in the table also needs a new number.
    buildButtons(p1, specs, 3);
}

// Stacks the two sort boxes at the top of a small panel on the home page and creates the quick
// search beside it.
void CTab::buildSortPanel() {
    m_pSortPanel = new QWidget(m_pPageHome);
    m_pSortPanelLayout = new QVBoxLayout(m_pSortPanel);
    m_pSortPanelLayout->setAlignment(Qt::AlignTop);
    m_pSortPanelLayout->setMargin(5);
    m_pSortPanelLayout->setSpacing(0);
    m_pSortingBox = new AweasomeDropDownComboBox(m_pSortPanel);
    m_pSubSortingBox = new AweasomeDropDownComboBox(m_pSortPanel);
    for (AweasomeDropDownComboBox* box : {m_pSortingBox, m_pSubSortingBox}) {
        box->resize(100, 22);
        box->setDisableIcon(true);
        m_pSortPanelLayout->addWidget(box);
        box->setNeedEmitSizeChanged(true);
    }
    m_pSortingBox->getTitleBtn()->setActiveColors(QColor("blue"), Qt::white, kActiveBackground);
    AweasomePushButton* title = m_pSortingBox->getTitleBtn();
    // Reads the colours back from the first box, so changing them on the line above keeps both
    // titles alike.
    m_pSubSortingBox->getTitleBtn()->setActiveColors(title->getIconColorActive(), title->getTextColorActive(),
                                                     title->getBackgroundColorActive());
    // Connected after the boxes have their starting size of 100 x 22, so the initial sizing does
    // not run the width slots.
    connectSortSizes(true);
    m_pFastSearch = new AweasomeFastSearch(m_pDataFile, m_pPageHome);
    // The height of 61 matches the prototype button, so the search box lines up with the buttons
    // of the row.
    m_pFastSearch->setFixedSize(150, 61);
}

// Makes the File page layout with its lists and, in addition, the password and backup buttons that
// fillLayouts() places on the Setting page.
void CTab::buildFilePage(AweasomePushButton* p1) {
    m_pFileLayout = new HBoxLayoutColor(m_pPageFile);
    pageColours(m_pFileLayout, QColor("#F44336"), m_pHomeLayout->getDisabledIconColor(),
                m_pHomeLayout->getTextColorDisabled());
    m_pSaveAsList = makeList("Save As", this, 61, 12);
    m_pSaveAsList->setShowInCenter(false);
    // The three actions below take the item font of this list, so it must exist first. They get no
    // parent, and the destructor deletes them.
    const QFont itemFont = m_pSaveAsList->getItemFont();
    m_pCardsManagerAction = new AweasomeAction(menuItemScale, fa::cogs, t("Manager") + "  ", itemFont, nullptr);
    m_pCardsScaleAction = new AweasomeAction(menuItemScale, fa::objectungroup, t("Scale") + "  ", itemFont, nullptr);
    m_pLayoutManagerAction = new AweasomeAction(menuItemScale, fa::cogs, t("Manager") + "  ", itemFont, nullptr);
    m_pSaveAsAction = m_pSaveAsList->addAction(fa::floppyo, t("Save As"));
    m_pSaveTemplateAction = m_pSaveAsList->addAction(fa::floppyo, t("Save Template"));

    const ButtonSpec settingP1[] = {
        {&m_pPasswordButton, fa::unlockalt, "Password", 60, true},
    };
    // Made here and not with the other Setting buttons because buildToolsSettingPages() reads the
    // height of m_pPasswordButton.
    buildButtons(p1, settingP1, 1);

    m_pImportList = makeList("Import", this, 61, 10);
    m_pImportCSVAction = m_pImportList->addAction(fa::longarrowdown, t("Import from") + " .CSV");
    m_pImportColnectAction = m_pImportList->addAction(fa::signin, t("Import from Colnect"));
    m_pSyncColnectAction = m_pImportList->addAction(fa::longarrowdown, t("Sync with Colnect"));
    m_pImportDropboxAction = m_pImportList->addAction(fa::signin, t("Import from Dropbox"));
    m_pExportList = makeList("Export", m_pPageFile, 61, 10);
    m_pExportAllAction = m_pExportList->addAction(fa::longarrowup, t("Export All to") + " .CSV");
    m_pExportVisibleAction = m_pExportList->addAction(fa::signout, t("Export Visible Items to") + " .CSV");
    m_pSendDropboxAction = m_pExportList->addAction(fa::longarrowup, t("Send to Dropbox"));

    m_pBackupButton = new AweasomePushButton(p1, t("Backup"), fa::database, this);
    m_pBackupButton->setAutoRaise(true);
    m_pBackupManagerButton = new AweasomePushButton(p1, t("Backup") + " " + t("Manager"), fa::archive, this);
    m_pBackupManagerButton->setAutoRaise(true);
}

// Creates the layouts and controls of two pages in one go, from a single table; which page a
// button lands on is decided in fillLayouts(). It needs the Home layout and the password button to
// exist.
void CTab::buildToolsSettingPages(AweasomePushButton* p1) {
    m_pToolsLayout = new HBoxLayoutColor(m_pPageTools);
    pageColours(m_pToolsLayout, QColor("#AC6633"), m_pHomeLayout->getDisabledIconColor(),
                m_pHomeLayout->getTextColorDisabled());
    m_pSettingLayout = new HBoxLayoutColor(m_pPageSetting);
    pageColours(m_pSettingLayout, QColor("#9A0089"), m_pHomeLayout->getDisabledIconColor(),
                m_pHomeLayout->getTextColorDisabled());

    // A second prototype, copied from p1 and then given the Setting page's colour. The Tools
    // buttons in the table below are copied from it as well.
    auto* p2 = new AweasomePushButton(p1, QString(), this);
    p2->resize(10, p2->height());
    p2->setDisabledIconColor(kDisabled);
    p2->setTextColorDisabled(kDisabled);
    p2->setIconColor(QColor("#9A0089"), Qt::white);
    p2->setTextColor(QColor("#9A0089"), Qt::white);

    m_pReportList = makeList("Report", this, 0, 10);
    m_pReportList->setDisableIcon(true);
    m_pReportList->getAlignMenu()->setDisableIcon(true);
    m_pReportList->setShowInCenter(false);
    // The list was made with height 0, so it takes its height here and keeps its own width.
    m_pReportList->resize(m_pReportList->width(), m_pPasswordButton->height());

    const ButtonSpec tools[] = {
        {&m_pDefaultValuesButton, fa::pencil, "Default Values", 0, false},
        {&m_pEditTemplateButton, fa::pencilsquareo, "Edit Template", 0, true},
        {&m_pAuthorsButton, fa::users, "Authors Manager", 0, true},
        {&m_pDBSettingsButton, fa::cogs, "DB Settings", 0, true},
        {&m_pUserFilesButton, fa::folder, "Files in database", 100, true},
        {&m_pCurrencyDateButton, fa::calendar, "Currency, Date", 0, true},
        {&m_pCalculateButton, fa::calculator, "Calculate", 60, true},
        {&m_pReplaceButton, fa::retweet, "Replace", 0, true},
        {&m_pRefreshDBButton, fa::undo, "Refresh DB", 0, true},
        {&m_pTrashButton, fa::trash, "Trash", 0, true},
        {&m_pPreferencesButton, fa::cog, "Preferences", 0, true},
        {&m_pUpdateScriptsButton, fa::refresh, "Update Scripts", 0, true},
        {&m_pCheckUpdatesButton, fa::refresh, "Check for updates", 100, true},
    };
    // The count is computed from the table, so rows can be added or removed without touching this
    // call.
    buildButtons(p2, tools, int(sizeof tools / sizeof tools[0]));
    // Equal minimum and maximum widths pin this glyph to 27 px while its scale is set to 1.0. This
    // must follow buildButtons(), which creates the button.
    m_pReplaceButton->setIconScale(1.0);
    m_pReplaceButton->setMinIconWidth(27);
    m_pReplaceButton->setMaxIconWidth(27);

    m_pLayoutList = makeList("Layout", this, 61, 10);
    m_pLayoutList->setItemHeight(24);
    m_pStyleList = makeList("Style", this, 61, 12);
    m_pStyleList->setItemHeight(24);
    // The table has been processed, and the lists made after it do not use p2.
    delete p2;
}

// The page's colour reaches its buttons through the prototype p3, not through pageColours() as on
// the other pages.
void CTab::buildHelpPage(AweasomePushButton* p1) {
    m_pHelpLayout = new HBoxLayoutColor(m_pPageHelp);
    auto* p3 = new AweasomePushButton(p1, QString(), this);
    p3->setDisabledIconColor(kDisabled);
    p3->setIconColor(QColor("#0078D7"), Qt::white);
    p3->setTextColor(QColor("#0078D7"), Qt::white);
    const ButtonSpec help[] = {
        {&m_pUserGuideButton, fa::book, "User Guide", 0, true},
        {&m_pAboutButton, fa::infocircle, "About", 0, true},
        {&m_pContactButton, fa::envelopeo, "Contact Us", 0, true},
        {&m_pFeatureRequestButton, fa::users, "Feature Request", 100, true},
        {&m_pBugReportButton, fa::bug, "Bug Report", 0, true},
        {&m_pSendLogsButton, fa::upload, "Send Logs", 0, true},
    };
    buildButtons(p3, help, int(sizeof help / sizeof help[0]));
    delete p3;
}

// Places the finished controls page by page, regardless of which builder made them. It reads
// nearly all the control members, so it has to run after the builders; a new button must be added
// here as well as to its table.
void CTab::fillLayouts(int p1Height) {
    // Each call makes a new spacer owned by the page, using p1Height so that it matches the
    // prototype's height.
    auto separator = [&](HBoxLayoutColor* layout, QWidget* page) {
        layout->addWidget(new EmptySpace(QColor("#E1E1EA"), 3, p1Height, page));
    };
    // For single buttons: placed first, then given the extra padding on top of the style sheet
    // they already have.
    auto padded = [](HBoxLayoutColor* layout, AweasomePushButton* b) {
        layout->addWidget(b);
        b->addStyleSheet(kPad);
    };
    // Home
    m_pHomeLayout->addWidget(m_pListDoubleButton);
    m_pHomeLayout->addWidget(m_pThumbDoubleButton);
    separator(m_pHomeLayout, m_pPageHome);
    m_pHomeLayout->addWidget(m_pDetailsDoubleButton);
    padded(m_pHomeLayout, m_pEditButton);
    m_pHomeLayout->addWidget(m_pStatDoubleButton);
    separator(m_pHomeLayout, m_pPageHome);
    padded(m_pHomeLayout, m_pRefreshButton);
    separator(m_pHomeLayout, m_pPageHome);
    padded(m_pHomeLayout, m_pFilterButton);
    padded(m_pHomeLayout, m_pTagsButton);
    m_pHomeLayout->addWidget(m_pSortPanel);
    m_pHomeLayout->addWidget(m_pFastSearch);
    // File
    m_pFileLayout->addWidget(static_cast<QWidget*>(m_pSaveAsList));
    m_pFileLayout->addWidget(static_cast<QWidget*>(m_pReportList));
    padded(m_pFileLayout, m_pPrintButton);
    m_pFileLayout->addWidget(static_cast<QWidget*>(m_pImportList));
    m_pFileLayout->addWidget(static_cast<QWidget*>(m_pExportList));
    // Tools
    for (AweasomePushButton* b : {m_pDefaultValuesButton, m_pEditTemplateButton, m_pAuthorsButton,
                                  m_pDBSettingsButton, m_pUserFilesButton, m_pCurrencyDateButton,
                                  m_pCalculateButton, m_pReplaceButton, m_pRefreshDBButton, m_pTrashButton})
        padded(m_pToolsLayout, b);
    // Setting
    padded(m_pSettingLayout, m_pPreferencesButton);
    m_pSettingLayout->addWidget(static_cast<QWidget*>(m_pStyleList));
    // The password and backup buttons come from buildFilePage() and the last two from the table in
    // buildToolsSettingPages().
    for (AweasomePushButton* b : {m_pPasswordButton, m_pBackupButton, m_pBackupManagerButton,
                                  m_pUpdateScriptsButton, m_pCheckUpdatesButton})
        padded(m_pSettingLayout, b);
    m_pSettingLayout->addWidget(static_cast<QWidget*>(m_pLayoutList));
    // Help
    for (AweasomePushButton* b : {m_pUserGuideButton, m_pAboutButton, m_pContactButton, m_pFeatureRequestButton,
                                  m_pBugReportButton, m_pSendLogsButton})
        padded(m_pHelpLayout, b);
}
