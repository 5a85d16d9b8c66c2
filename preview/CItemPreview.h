#pragma once
// The panel beside the item views that shows the selected record as an HTML
// page made from the database's current preview layout. It has three faces
// in the same place: the preview (the default), the statistics view and the
// fast-edit area, in which the main window embeds the entry form. It owns
// the "Layout" menu and passes image clicks of the page on.
//
// The page is made in two stages: OnTemplateChange turns the current layout
// into the page template (placeholders for captions and values), and
// genItemHTML fills that template with one record each time a record is
// shown. The report output calls genItemHTML on this object too.

#include "database/CDataFile.h"
#include "preview/PreviewFaces.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class CAppSettings;
class CFastEdit;
class CPreviewView;
class PreviewScrollArea;
class QAction;
class QActionGroup;
class QMenu;
class QTimer;
class ScrollArea;

class CItemPreview : public QWidget {
    Q_OBJECT
public:
    CItemPreview(CDataFile* db, CAppSettings* settings, QWidget* parent = nullptr);
    ~CItemPreview() override;

    // The preview view (owned by the panel), made on first use: a web view
    // waits for the web engine's helper processes to start, and the panel
    // is built before the window first paints.
    CPreviewView* getPreview();
    bool hasPreview() const { return preview != nullptr; }
    // Runs on the preview view once it is made (at once when it is).
    void setPreviewSetup(std::function<void(CPreviewView*)> setup);
    // The page's scroll area and the panel behind the page, styled by the
    // main window.
    ScrollArea* getPageScrollArea() const;
    QWidget* getPageBackground() const { return backgroundWidget; }

    // Stores the database and the record; with a record, shows its page.
    // Without one the page shown stays.
    void setCurrentItem(CDataFile* db, CDataFile::slinedata* record);
    void updateDetails();
    // Shows the HTML (return mode 2) and refits the faces. Before the view
    // is made, the page waits for it.
    void setPreviewHTML(QString html, QUrl base);
    // The welcome page; before the view is made, it waits for it too.
    void setDefaulText();
    // Refills the layout menu from the database's layouts and builds the
    // current one.
    void loadMenuTemplates();

    // Appends the record's page, made from the current page template, to
    // htmlRes. The template stays as it is.
    void genItemHTML(QString& htmlRes, CDataFile* data, CDataFile::slinedata* ld, bool useRealImageSize,
                     bool useCharaterStar, bool markSearchMatches, bool hideScrollBar);
    static void removeHtmRow(QStringList& list, int index);
    // The HTML of the fields of one area of a layout (null: the current one).
    QString genTemplateField(int area, bool unused, const CDataFile::layoutType* layout);
    // Writes one area setting into the current page template at the marker.
    void addCustomization(QString areaSetting, QString marker);

    // The statistics face; the panel keeps it until it is replaced.
    void setStatsFace(std::unique_ptr<IStatsFace> face);
    IStatsFace* statsFace() const { return m_statsFace.get(); }
    // The main window's autosave timer, stopped around the statistics dialog.
    void setAutosaveHooks(AutosaveHooks hooks) { m_autosave = std::move(hooks); }

    // The current page template and its base address (OnTemplateChange).
    QString currentTemplate;
    QUrl templateBaseUrl;

    // Read and set directly by the main window.
    QWidget* statsView = nullptr;             // the statistics face's widget
    ScrollArea* statsScrollArea = nullptr;
    ScrollArea* fastEditArea = nullptr;
    CFastEdit* fastEditLabel = nullptr;
    QWidget* hostedEditor = nullptr;          // not owned
    QMenu* layoutMenu = nullptr;
    CDataFile::slinedata* currentRecord = nullptr; // not owned
    int topOffset = 0;
    int bottomMargin = 0;

signals:
    // At the start of every page template build.
    void signalLoadTemplate();
    void imageClicked(QString hostName, QString src);

public slots:
    // Builds the page template of the layout (null: the database's current
    // layout, the checked one of the menu) and shows the record again.
    void OnTemplateChange(const CDataFile::layoutType* template_);
    void OnTemplateChange();

    void OnDetails();
    void OnStat();
    void OnFastEdit(QWidget* widget, bool setParent);
    bool isFastEditActive() const;
    void slotStatsRefresh();
    void slotStatsDialog();
    void updateSize();
    void updateHtmlPreivewSize();
    // Fits the preview msec milliseconds from now; a later request replaces
    // a pending one.
    void updateHtmlPreivewSizeAfter(int msec);
    void emitImageClicked(QString hostName, QString src);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Scrolls the statistics area so that the chart is in sight: the whole
    // of it where the area is tall enough, else its foot (the base line the
    // bars stand on and their captions).
    void scrollToChart();
    double uiScale() const;
    void showStatsWidget(QWidget* widget);

    CAppSettings* settings = nullptr;
    QTimer* resizeDelayTimer = nullptr;
    CPreviewView* preview = nullptr;
    std::function<void(CPreviewView*)> previewSetup;
    // Asked for while the view was not made yet: the page to show (HTML
    // and base address), the template's zoom.
    std::optional<std::pair<QString, QUrl>> pendingPage;
    bool zoomWanted = false;
    PreviewScrollArea* previewScrollArea = nullptr;
    QWidget* backgroundWidget = nullptr;
    QList<QAction*> layoutActions;
    QActionGroup* layoutGroup = nullptr;
    CDataFile* database = nullptr;
    QWidget* leftStrip = nullptr;
    QWidget* topStrip = nullptr;
    std::unique_ptr<IStatsFace> m_statsFace;
    // Set while the hosted editor is drawn: drawing a widget that is not yet
    // shown lays out its window, which resizes this panel again.
    bool m_drawingEditor = false;
    AutosaveHooks m_autosave;
};
