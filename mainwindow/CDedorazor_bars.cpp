// The left bar, the switching between ribbon pages and the database
// manager's bar that takes the ribbon's place while the manager is shown.
#include "mainwindow/CDedorazor.h"

#include "mainwindow/COpenFileDlg.h"
#include "mainwindow/COpenFileDlgWin.h"
#include "mainwindow/CTab.h"
#include "settings/StaticTranslate.h"
#include "widgets/AweasomePushButton.h"
#include "widgets/EmptySpace.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include "settings/ProgramText.h"

namespace {

// One button of the left bar; slot null where the command joins later.
struct LeftBarButton {
    // Pointer to the window's own field, so one loop can both create a button and store it where
    // the other methods look for it.
    AweasomePushButton* CDedorazor::*member;
    fa::icon glyph;
    const char* tooltip;
    const char* iconColour;
    void (CDedorazor::*slot)();
};

// One entry of the manager's bar: a spacer (glyph noGlyph) or a round-icon button.
struct ManagerBarItem {
    // Width and height are read for spacers only; button entries leave them 0 and are sized from
    // topBarHeight.
    int spacerWidth;
    int spacerHeight;
    AweasomePushButton* CDedorazor::*member; // null for buttons kept by the layout only
    fa::icon glyph;
    const char* text;
    const char* circle;
    const char* circleActive;
    int lightFactor;
    void (CDedorazor::*slot)();
};

} // namespace

// Builds the bar top to bottom: five tab buttons, Open and Save go into the layout, while Add, Add
// (Web) and Help are only children of the bar. The order of the addWidget calls is the order on
// screen.
void CDedorazor::initMainMenu_leftBar() {
    if (!pLeftBar || !pLeftBarLayout) {
        qDebug() << "ERR 7731002 pLeftBar == NULL";
        return;
    }
    // Creates the button, stores it through the member pointer and lists it in hoverButtons for
    // leaveEvent. Adding it to the layout is left to the caller, because the bottom buttons must
    // stay out of it.
    const auto make = [this](const LeftBarButton& spec) {
        auto* b = new AweasomePushButton(pLeftBar, spec.glyph, QColor(spec.iconColour), 0.79, false, true);
        b->setBackgroundColor(QColor("black"), QColor("#495364"));
        b->resize(pLeftBar->maximumWidth(), 42);
        b->setToolTip(t(spec.tooltip));
        this->*spec.member = b;
        if (spec.slot) {
            connect(b, &AweasomePushButton::clicked, this, spec.slot);
        }
        hoverButtons.append(b);
        return b;
    };
    // The slot names do not match the buttons here: showMainMenuTopBarTab_some belongs to Tools
    // and showMainMenuTopBarTab_tools to Setting.
    const LeftBarButton tabs[] = {
        {&CDedorazor::pHomeTabButton, fa::home, "Home", "white", &CDedorazor::showMainMenuTopBarTab_home},
        {&CDedorazor::pFileTabButton, fa::file, "File", "white", &CDedorazor::showMainMenuTopBarTab_file},
        {&CDedorazor::pToolsTabButton, fa::sharealt, "Tools", "white", &CDedorazor::showMainMenuTopBarTab_some},
        {&CDedorazor::pSettingTabButton, fa::cogs, "Setting", "white", &CDedorazor::showMainMenuTopBarTab_tools},
        {&CDedorazor::pHelpTabButton, fa::questioncircle, "Help", "white", &CDedorazor::showMainMenuTopBarTab_help},
    };
    for (const LeftBarButton& spec : tabs) {
        AweasomePushButton* b = make(spec);
        b->setDisabledIconColor(QColor("#888888"));
        pLeftBarLayout->addWidget(b);
    }
    // Kept in a member, like pOpenSpacer below, because placeLeftBarBottomButtons shrinks both in
    // a low window. The last spacer, after Save, keeps its size and needs no member.
    pTabSpacer = new EmptySpace(150, 50, pLeftBar);
    pLeftBarLayout->addWidget(pTabSpacer);
    pLeftBarLayout->addWidget(make({&CDedorazor::pOpenButton, fa::foldero, "Open", "white", nullptr}));
    // OnOpenDoc takes an argument, which the table's slot pointer has no room for, so Open is
    // connected by a lambda. It has to follow make, which sets pOpenButton.
    connect(pOpenButton, &AweasomePushButton::clicked, this, [this] { OnOpenDoc(false); });
    pOpenSpacer = new EmptySpace(100, 50, pLeftBar);
    pLeftBarLayout->addWidget(pOpenSpacer);
    pLeftBarLayout->addWidget(make({&CDedorazor::pSaveButton, fa::floppyo, "Save", "white", &CDedorazor::OnSaveDoc}));
    pLeftBarLayout->addWidget(new EmptySpace(150, 50, pLeftBar));

    // These are the buttons that can become the current one and so need a checked colour. Open is
    // among them because showDatabaseManagerTopBar marks it while the manager's bar is up.
    for (AweasomePushButton* b :
         {pHomeTabButton, pFileTabButton, pToolsTabButton, pSettingTabButton, pHelpTabButton, pOpenButton}) {
        b->setMustEmitClickSignal(true);
        b->setBackgroundColorLightKoeficient(buttonLightFactor);
        b->setCheckedColor(QColor(53, 63, 79), QColor("#8BC34A"));
    }
    pSaveButton->setDisabledIconColor(QColor("#585858"));
    // Save starts disabled, and onSyncDropBoxWraper reads that state to tell whether Save and the
    // Add buttons still have to be brought in.
    pSaveButton->setEnabled(false);

    // Outside the layout: placeLeftBarBottomButtons moves them. Add and Add
    // (Web) appear once a database is open; Help goes to the database
    // manager's help, connected when the manager is created.
    const LeftBarButton bottom[] = {
        {&CDedorazor::pAddButton, fa::pluscircle, "Add", "#8bc3f1", &CDedorazor::OnAddItemNoWeb},
        {&CDedorazor::pAddWebButton, fa::plussquare, "Add (Web)", "#70c3f1", &CDedorazor::OnAddItemWeb},
        {&CDedorazor::pHelpButton, fa::infocircle, "Help", "#8bc34a", nullptr},
    };
    for (const LeftBarButton& spec : bottom) {
        make(spec)->setBackgroundColorLightKoeficient(buttonLightFactor);
    }
    for (AweasomePushButton* b : {pAddButton, pAddWebButton}) {
        b->setDisabledIconColor(QColor("#888888"));
        b->hide();
    }
}

// Positions the buttons that are outside the layout, so it must run again whenever the height
// changes. At h = 600 Add goes to y = 410 and Add (Web) to y = 460, and both spacers get their
// full 50 pixels back.
void CDedorazor::placeLeftBarBottomButtons(int h) {
    if (h >= 600) {
        if (pAddButton) pAddButton->move(0, h - 190);
        if (pAddWebButton) pAddWebButton->move(0, h - 140);
        if (pTabSpacer) pTabSpacer->setHeight(50);
        if (pOpenSpacer) pOpenSpacer->setHeight(50);
    } else {
        // Too short for the fixed offsets: stack Add and Add (Web) on Help.
        const int help = pHelpButton ? pHelpButton->height() : 0;
        const int web = pAddWebButton ? pAddWebButton->height() : 0;
        if (pAddWebButton) pAddWebButton->move(0, h - help - web);
        if (pAddButton) pAddButton->move(0, h - help - web - pAddButton->height());
        // The layout's buttons give up their gaps first to make room: from 451 to 599 the tab
        // spacer keeps 20 pixels, below 451 none, and the Open spacer is closed in both cases.
        if (pTabSpacer) pTabSpacer->setHeight(h >= 451 ? 20 : 0);
        if (pOpenSpacer) pOpenSpacer->setHeight(0);
    }
    moveHelpUbgrade_bottomLeftButtons(h);
}

void CDedorazor::moveHelpUbgrade_bottomLeftButtons(int height) {
    if (pHelpButton) {
        pHelpButton->move(0, height - pHelpButton->height() - 20);
    }
}

// For callers that have no new height at hand: it takes the window's current one.
void CDedorazor::moveHelpUbgrade_bottomLeftButtons() {
    moveHelpUbgrade_bottomLeftButtons(this->height());
}

// Common path of the five tab commands. The manager's bar has to go first, because hiding it
// brings back the remembered page; the steps after it then replace that page with the requested
// one. With Tools (3) remembered and Help clicked, Tools is shown for a moment, then Help, and
// rememberedTab ends as 5. Without pTab or the page nothing changes, not even the manager's bar.
void CDedorazor::showRibbonPage(QWidget* page, AweasomePushButton* button, int code) {
    if (!pTab || !page) {
        return;
    }
    hideDatabaseManagerTopBar();
    hideMainMenuTopBarTabs();
    page->show();
    leftToolbar_tabBtn_setCurrent(button);
    // The code must match the switch in hideDatabaseManagerTopBar, which turns it back into a
    // page: 1 Home, 2 File, 3 Tools, 4 Setting, 5 Help.
    rememberedTab = code;
}

void CDedorazor::showMainMenuTopBarTab_home() {
    showRibbonPage(pTab ? pTab->m_pPageHome : nullptr, pHomeTabButton, 1);
}

void CDedorazor::showMainMenuTopBarTab_file() {
    showRibbonPage(pTab ? pTab->m_pPageFile : nullptr, pFileTabButton, 2);
}

void CDedorazor::showMainMenuTopBarTab_some() {
    showRibbonPage(pTab ? pTab->m_pPageTools : nullptr, pToolsTabButton, 3);
}

void CDedorazor::showMainMenuTopBarTab_tools() {
    showRibbonPage(pTab ? pTab->m_pPageSetting : nullptr, pSettingTabButton, 4);
}

void CDedorazor::showMainMenuTopBarTab_help() {
    showRibbonPage(pTab ? pTab->m_pPageHelp : nullptr, pHelpTabButton, 5);
}

// Hides all five pages whichever was up, so that showRibbonPage can show one without knowing the
// previous one.
void CDedorazor::hideMainMenuTopBarTabs() {
    if (!pTab) {
        return;
    }
    for (QLabel* page : {pTab->m_pPageHome, pTab->m_pPageFile, pTab->m_pPageTools, pTab->m_pPageSetting,
                         pTab->m_pPageHelp}) {
        if (page) page->hide();
    }
}

// Moves the check mark only; the ribbon page stays as it is.
void CDedorazor::leftToolBar_tabBtnClicked(AweasomePushButton* b) {
    leftToolbar_tabBtn_setCurrent(b);
}

// Keeps one button checked at a time. A null button leaves the present mark alone.
void CDedorazor::leftToolbar_tabBtn_setCurrent(AweasomePushButton* b) {
    if (!b) {
        return;
    }
    // Unchecking comes before checking: when b is already the current button, the other order
    // would leave it unchecked.
    if (pCurrentTabButton) {
        pCurrentTabButton->setChecked(false);
    }
    pCurrentTabButton = b;
    b->setChecked(true);
}

// Help is not in the list either, so both Home and Help stay usable while the manager's bar is
// shown and lead back to the ribbon.
void CDedorazor::setTabButtonsExceptHomeEnabled(bool enabled) {
    for (AweasomePushButton* b : {pFileTabButton, pToolsTabButton, pSettingTabButton, pAddButton, pAddWebButton}) {
        if (b) b->setEnabled(enabled);
    }
}

void CDedorazor::setMainMenuLeftBarEnabled(bool) {}

void CDedorazor::initMainMenu_topBar() {}

// Builds the bar at the first request and returns at once on later ones, so callers may call it
// every time before using pDbManagerBar.
void CDedorazor::initDatabaseManagerTopBar() {
    if (pDbManagerBar) {
        return;
    }
    pDbManagerBar = new QWidget(this);
    pDbManagerBar->setStyleSheet(QStringLiteral("background-color: white"));
    pDbManagerBar->setFixedHeight(topBarHeight);
    auto* layout = new QHBoxLayout(pDbManagerBar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setAlignment(Qt::AlignLeft);
    if (pRightLayout) {
        // Index 0 puts the bar at the start of the right-hand layout, ahead of the widgets already
        // there.
        pRightLayout->insertWidget(0, pDbManagerBar);
    }

    // Backup and Manager reach the manager window's commands, connected when
    // the opening command creates that window.
    const ManagerBarItem items[] = {
        {30, 50, nullptr, fa::noGlyph, nullptr, nullptr, nullptr, 0, nullptr},
        {0, 0, nullptr, fa::file, "New", "#4b73eb", "#8AA4F2", 200, &CDedorazor::onCreateNew},
        {0, 0, nullptr, fa::filetexto, "Add", "#4b73eb", "#8AA4F2", 200, &CDedorazor::OnBrowseWrapper},
        {30, 50, nullptr, fa::noGlyph, nullptr, nullptr, nullptr, 0, nullptr},
        {0, 0, &CDedorazor::pBackupButton, fa::database, "Backup", "#a562a6", "#C599C5", 150, nullptr},
        {0, 0, &CDedorazor::pBackupManagerButton, fa::hddo, "Manager", "#a562a6", "#C599C5", 150, nullptr},
        {30, 50, nullptr, fa::noGlyph, nullptr, nullptr, nullptr, 0, nullptr},
        {0, 0, nullptr, fa::dropbox, "Dropbox", "#67b254", "#a1cf96", 150, &CDedorazor::onSyncDropBoxWraper},
        {30, 50, nullptr, fa::noGlyph, nullptr, nullptr, nullptr, 0, nullptr},
        {100, 20, nullptr, fa::noGlyph, nullptr, nullptr, nullptr, 0, nullptr},
        {0, 0, &CDedorazor::pDeleteDbButton, fa::times, "Delete", "#e96e5f", "#F1A298", 200,
         &CDedorazor::OnDeleteWrapper},
    };
    for (const ManagerBarItem& item : items) {
        if (item.glyph == fa::noGlyph) {
            layout->addWidget(new EmptySpace(item.spacerWidth, item.spacerHeight, pDbManagerBar));
            continue;
        }
        auto* b = new AweasomePushButton(pDbManagerBar, item.glyph, QColor("white"), 0.6, false, false);
        b->setIconCircleScale(0.8);
        b->setIconCircleOffset(0.1, -0.25);
        b->resize(topBarHeight, topBarHeight);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setBackgroundColorLightKoeficient(item.lightFactor);
        const QColor circle(item.circle);
        const QColor circleActive(item.circleActive);
        b->setIconCircleBackground(true, circle, circleActive);
        b->setTextColor(circle, circleActive);
        b->setEnableiconCircleBackgroundColorPressed(true);
        b->setText(t(item.text));
        // New, Add and Dropbox have no member, since nothing needs to reach them after this loop;
        // Backup, Manager and Delete are stored for later use.
        if (item.member) {
            this->*item.member = b;
        }
        if (item.slot) {
            connect(b, &AweasomePushButton::clicked, this, item.slot);
        }
        layout->addWidget(b);
        hoverButtons.append(b);
    }
    hoverButtons << pSaveButton << pOpenButton << pHelpButton << pAddButton << pAddWebButton;
    // The left bar's members are null if that bar could not be built, so null entries are taken
    // out again.
    hoverButtons.removeAll(nullptr);
}

// Swaps the ribbon for the manager's bar; hideDatabaseManagerTopBar is the way back. rememberedTab
// is left untouched here, so the page shown before can return.
void CDedorazor::showDatabaseManagerTopBar() {
    initDatabaseManagerTopBar();
    if (pTab) pTab->hide();
    pDbManagerBar->show();
    setTabButtonsExceptHomeEnabled(false);
    leftToolbar_tabBtn_setCurrent(pOpenButton);
    // The backup manager restores over known databases: not while one is open.
    if (pBackupManagerButton) {
        pBackupManagerButton->setEnabled(datafile->isDocEmpty());
    }
    refreshSize();
}

// Undoes showDatabaseManagerTopBar and shows the remembered ribbon page. The early return also
// ends a recursion: the tab commands below go through showRibbonPage, which calls this method
// again.
void CDedorazor::hideDatabaseManagerTopBar() {
    if (!pDbManagerBar || pDbManagerBar->isHidden()) {
        return;
    }
    // Must come before the switch below, since the nested call recognises by the hidden bar that
    // there is nothing left to do.
    pDbManagerBar->hide();
    if (pDbManagerWin) {
        pDbManagerWin->close();
    }
    if (pTab) pTab->show();
    setTabButtonsExceptHomeEnabled(true);
    // Home is the default, which covers code 1 and also a value that no page has set yet.
    switch (rememberedTab) {
    case 2:
        showMainMenuTopBarTab_file();
        break;
    case 3:
        showMainMenuTopBarTab_some();
        break;
    case 4:
        showMainMenuTopBarTab_tools();
        break;
    case 5:
        showMainMenuTopBarTab_help();
        break;
    default:
        showMainMenuTopBarTab_home();
        break;
    }
    // Reached only when the bar was really up; an ordinary change of tab returns above and leaves
    // the previews as they are.
    previewsStale = true;
}

// The manager bar's New, Add and Delete reach the manager's commands.
void CDedorazor::onCreateNew() {
    // New asks for a running manager, not just an existing window; Add and Delete below ask for
    // the window alone.
    if (pDbManagerWin && managerRunning) {
        pDbManagerWin->getContent()->OnNew();
    }
}

void CDedorazor::OnBrowseWrapper() {
    if (pDbManagerWin) {
        pDbManagerWin->getContent()->OnBrowse();
    }
    // Adding may change the manager's contents, so both the window and the content are laid out
    // again, as after Delete.
    refreshOpenFileDlgWin();
    refreshSize();
}

void CDedorazor::OnDeleteWrapper() {
    if (pDbManagerWin) {
        pDbManagerWin->getContent()->OnDelete();
    }
    refreshOpenFileDlgWin();
    refreshSize();
}

// The manager bar's Dropbox: a fetched database is open now, so the window
// leaves the manager for it.
void CDedorazor::onSyncDropBoxWraper() {
    // False covers a refused question as well as a dialog that ended without a fetch; the manager
    // then stays on screen.
    if (!onSyncDropBox()) {
        return;
    }
    // Save still being disabled means the Add buttons are still hidden too, so the three are
    // brought in together. show only makes the Add buttons visible; they are enabled by
    // hideDatabaseManagerTopBar below.
    if (pSaveButton && !pSaveButton->isEnabled()) {
        pSaveButton->setEnabled(true);
        if (pAddButton) pAddButton->show();
        if (pAddWebButton) pAddWebButton->show();
    }
    hideDatabaseManagerTopBar();
}

void CDedorazor::refreshOpenFileDlgWin() {
    refreshOpenFileDlgWin(size());
}

// The window ends at exactly w by h, so a size other than the current one also resizes it. At 800
// by 600 it goes to 599 and back to 600; asking for 600 alone would send no resize event.
void CDedorazor::refreshOpenFileDlgWin(int w, int h) {
    // A one-pixel nudge makes the layouts compute their geometry again.
    resize(w, h - 1);
    resize(w, h);
    if (pDbManagerWin) {
        pDbManagerWin->getContent()->update();
    }
}

void CDedorazor::refreshOpenFileDlgWin(QSize size) {
    refreshOpenFileDlgWin(size.width(), size.height());
}

// Unlike refreshOpenFileDlgWin, this leaves the window's own size alone and nudges only the
// manager's content.
void CDedorazor::refreshSize() {
    // A one-pixel nudge of the manager's content recomputes its tile layout.
    if (pDbManagerWin && pDbManagerWin->getContent()) {
        COpenFileDlg* content = pDbManagerWin->getContent();
        const QSize size = content->size();
        content->resize(size.width(), size.height() - 1);
        content->resize(size);
    }
}

// Takes no event, so it does not override Qt's handler and has to be called explicitly. It clears
// the hover state of buttons that still believe the mouse is over them.
void CDedorazor::leaveEvent() {
    if (pTab) {
        pTab->leaveEvent();
    }
    for (AweasomePushButton* b : hoverButtons) {
        if (b && b->getMouseEntered()) {
            b->leaveEvent();
        }
    }
}
