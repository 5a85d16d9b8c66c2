/*
 * Declares the ribbon widget, whose controls are public pointers that stay null until the
 * constructor has run the build methods. Each build method creates controls for one or two pages,
 * mostly by copying a prototype button, and fillLayouts() then places them on their pages. Later
 * steps read what earlier ones made, so the build order matters. The data file, settings and style
 * are borrowed, while the page layouts and three parentless actions are deleted by the destructor.
 */
#pragma once
// The ribbon bar of the main window: five pages of command controls (Home,
// File, Tools, Setting, Help), one visible at a time. The bar only builds and
// colours the controls; the main window connects their signals.

#include "widgets/FaIcon.h"

#include <QColor>
#include <QPixmap>
#include <QPoint>
#include <QWidget>

class AweasomeAction;
class AweasomeDoubleButtonVertical;
class AweasomeDoubleButtonVertical_PopupMenu;
class AweasomeDropDownComboBox;
class AweasomeDropDownList;
class AweasomeFastSearch;
class AweasomePopupMenuColumnar;
class AweasomePushButton;
class CAppSettings;
class CAppStyle;
class CDataFile;
class HBoxLayout;
class HBoxLayoutColor;
class QAction;
class QLabel;
class QToolButton;
class QVBoxLayout;

class CTab : public QWidget {
    Q_OBJECT
public:
    // A null dataFile leaves m_pSettings and m_pStyle null; image paths then lack their folder and
    // drawBackground() uses its plain greys.
    CTab(CDataFile* dataFile, QWidget* parent);
    ~CTab() override;

    // Recolours glyphs and texts of every ribbon button and list title.
    void setMenuButtonsIconColor(QColor color);
    // Highlight background of the rows of every menu of the bar.
    void setMenuItemBackgroundColorActive(QColor color);
    // Empties both sort boxes and narrows them to 60 px.
    void clearSorting();
    double getMenuItemScale() const { return menuItemScale; }
    // The position is relative to the button's own parent, not necessarily to this bar.
    QPoint getM_pRowButtonPos() const;
    // Ends every hover highlight of the bar.
    void leaveEvent();
    // Fits the container to the bar and emits signalRepaint; it does not paint by itself.
    void rPaint();
    // Returns a new picture of the container's size and leaves drawing it to the caller.
    QPixmap drawBackground();

    QWidget* m_pContainer = nullptr;
    HBoxLayout* m_pPagesLayout = nullptr;
    // The five pages are labels inside m_pContainer; the constructor hides the others and leaves
    // this one as the starting page.
    QLabel* m_pPageHome = nullptr;
    QLabel* m_pPageFile = nullptr;
    QLabel* m_pPageTools = nullptr;
    QLabel* m_pPageSetting = nullptr;
    QLabel* m_pPageHelp = nullptr;
    // This button and the next are children of the bar itself, placed by fixed positions outside
    // the page layouts, and start hidden.
    QToolButton* m_pOpenButton = nullptr;
    QToolButton* m_pSaveButton = nullptr;
    QWidget* m_pSortPanel = nullptr;
    QVBoxLayout* m_pSortPanelLayout = nullptr;
    // Needs its value before the constructor body runs, since buildFilePage() passes it to the
    // three AweasomeAction objects. The details menu gets 0.8 as a separate literal in
    // buildHomePage(), so change both to keep them alike.
    double menuItemScale = 0.8;
    AweasomePushButton* m_pFilterButton = nullptr;
    AweasomePushButton* m_pTagsButton = nullptr;
    AweasomeDoubleButtonVertical* m_pListDoubleButton = nullptr;
    AweasomePushButton* m_pListButton = nullptr;
    AweasomePushButton* m_pRowButton = nullptr;
    AweasomeDoubleButtonVertical* m_pThumbDoubleButton = nullptr;
    // Created without a parent, like m_pCardsScaleAction and m_pLayoutManagerAction, and therefore
    // deleted in the destructor.
    AweasomeAction* m_pCardsManagerAction = nullptr;
    AweasomeAction* m_pCardsScaleAction = nullptr;
    AweasomeDoubleButtonVertical_PopupMenu* m_pDetailsDoubleButton = nullptr;
    AweasomePushButton* m_pDetailsButton = nullptr;
    AweasomeAction* m_pLayoutManagerAction = nullptr;
    // Its settings are copied to five of the lists at the end of the constructor, so it must be
    // set up before that.
    AweasomePopupMenuColumnar* m_pDetailsMenu = nullptr;
    AweasomePushButton* m_pPrintButton = nullptr;
    AweasomePushButton* m_pEditButton = nullptr;
    AweasomeDoubleButtonVertical_PopupMenu* m_pStatDoubleButton = nullptr;
    AweasomePushButton* m_pStatButton = nullptr;
    QAction* m_pStatManagerAction = nullptr;
    AweasomePushButton* m_pRefreshButton = nullptr;
    // Its title colours are the model for the titles that makeList() creates, so it is built
    // before those lists.
    AweasomeDropDownComboBox* m_pSortingBox = nullptr;
    AweasomeDropDownComboBox* m_pSubSortingBox = nullptr;
    AweasomeFastSearch* m_pFastSearch = nullptr;
    AweasomePushButton* m_pPasswordButton = nullptr;
    AweasomeDropDownList* m_pExportList = nullptr;
    AweasomeDropDownList* m_pImportList = nullptr;
    AweasomeDropDownList* m_pSaveAsList = nullptr;
    QAction* m_pSaveAsAction = nullptr;
    QAction* m_pSaveTemplateAction = nullptr;
    QAction* m_pImportDropboxAction = nullptr;
    QAction* m_pSyncColnectAction = nullptr;
    QAction* m_pImportColnectAction = nullptr;
    QAction* m_pImportCSVAction = nullptr;
    QAction* m_pExportAllAction = nullptr;
    QAction* m_pExportVisibleAction = nullptr;
    QAction* m_pSendDropboxAction = nullptr;
    AweasomePushButton* m_pBackupButton = nullptr;
    AweasomePushButton* m_pBackupManagerButton = nullptr;
    AweasomeDropDownList* m_pReportList = nullptr;
    AweasomePushButton* m_pDefaultValuesButton = nullptr;
    AweasomePushButton* m_pEditTemplateButton = nullptr;
    AweasomePushButton* m_pAuthorsButton = nullptr;
    AweasomePushButton* m_pDBSettingsButton = nullptr;
    AweasomePushButton* m_pCurrencyDateButton = nullptr;
    AweasomePushButton* m_pRefreshDBButton = nullptr;
    AweasomePushButton* m_pTrashButton = nullptr;
    AweasomePushButton* m_pCalculateButton = nullptr;
    AweasomePushButton* m_pReplaceButton = nullptr;
    AweasomeDropDownList* m_pLayoutList = nullptr;
    AweasomeDropDownList* m_pStyleList = nullptr;
    AweasomePushButton* m_pPreferencesButton = nullptr;
    AweasomePushButton* m_pUserFilesButton = nullptr;
    AweasomePushButton* m_pUpdateScriptsButton = nullptr;
    AweasomePushButton* m_pCheckUpdatesButton = nullptr;
    AweasomePushButton* m_pUserGuideButton = nullptr;
    AweasomePushButton* m_pAboutButton = nullptr;
    AweasomePushButton* m_pContactButton = nullptr;
    AweasomePushButton* m_pFeatureRequestButton = nullptr;
    AweasomePushButton* m_pBugReportButton = nullptr;
    AweasomePushButton* m_pSendLogsButton = nullptr;
    // Belongs to the settings object, which holds it in a smart pointer; the settings must outlive
    // the bar's use of it.
    CAppStyle* m_pStyle = nullptr;
    CDataFile* m_pDataFile = nullptr;
    CAppSettings* m_pSettings = nullptr;
    // The page layouts are deleted by the destructor, ahead of the pages they are installed on.
    HBoxLayoutColor* m_pHomeLayout = nullptr;
    HBoxLayoutColor* m_pFileLayout = nullptr;
    HBoxLayoutColor* m_pSettingLayout = nullptr;
    HBoxLayoutColor* m_pToolsLayout = nullptr;
    HBoxLayoutColor* m_pHelpLayout = nullptr;

signals:
    void signalRepaint();

public slots:
    void sortPanel_sortingSizeChanged(QSize size);
    void sortPanel_subSortingSizeChanged(QSize size);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // One button of a page table: where it goes, its glyph and source text.
    struct ButtonSpec {
        // Address of the member that receives the new button.
        AweasomePushButton** target;
        fa::icon glyph;
        // Untranslated text; buildButtons() passes it through t().
        const char* text;
        int width;     // 0 keeps the prototype's width
        // False leaves the auto-raise state as the prototype gave it.
        bool raise;
    };
    void buildButtons(AweasomePushButton* prototype, const ButtonSpec* specs, int count);
    void buildHomePage(AweasomePushButton* p1);
    void buildSortPanel();
    void buildFilePage(AweasomePushButton* p1);
    void buildToolsSettingPages(AweasomePushButton* p1);
    void buildHelpPage(AweasomePushButton* p1);
    // p1Height is the height given to the separators between groups.
    void fillLayouts(int p1Height);
    // A height of 0 skips setHeight(), leaving the caller to size the list.
    AweasomeDropDownList* makeList(const char* text, QWidget* parent, int height, int iconFix);
    QToolButton* makeImageButton(const QString& normalFile, const QString& hoverFile, QPoint pos);
    void connectSortSizes(bool on);
    // May contain null entries.
    QVector<AweasomePushButton*> recolourButtons() const;
    QVector<AweasomeDropDownList*> lists() const;
};
