// The page template of the current layout and the pages of records.
#include "preview/CItemPreview.h"

#include "preview/CPreviewView.h"
#include "preview/ItemHtml.h"
#include "preview/PreviewTemplate.h"
#include "settings/CAppSettings.h"

#include <QAction>

void CItemPreview::OnTemplateChange() {
    OnTemplateChange(nullptr);
}

// Builds the template in a fixed order: announce it, settle the layout, replace template and base
// address, set the zoom, then show the stored record through setCurrentItem. Without a database or
// with an empty document header it returns before the signal, keeping the old template. A layout
// passed in leaves curLaySet unchanged.
void CItemPreview::OnTemplateChange(const CDataFile::layoutType* template_) {
    if (!database || database->doc.docHeader.isEmpty()) {
        return;
    }
    emit signalLoadTemplate();
    int& current = database->doc.curLaySet;
    if (!template_) {
        for (int i = 0; i < layoutActions.size(); ++i) {
            if (layoutActions.at(i)->isChecked()) {
                // The actions were added in the order of layTemplList, so the position is the
                // layout's index.
                current = i;
                break;
            }
        }
    }
    // Cleared before the layout is looked up, so a database without layouts ends with an empty
    // template, not the previous one.
    currentTemplate.clear();
    templateBaseUrl = QUrl();

    const CDataFile::layoutType* layout = template_;
    if (!layout) {
        if (current >= database->layTemplList.size() || current < 0) {
            current = 0;
        }
        if (database->layTemplList.isEmpty()) {
            return;
        }
        layout = &database->layTemplList.at(current);
    }
    const QString folder = settings ? hxpreview::itemTemplateFolder(settings->getLocalDataPath()) : QString();
    const hxpreview::PageTemplate page = hxpreview::buildPageTemplate(database, *layout, folder, uiScale());
    currentTemplate = page.text;
    templateBaseUrl = page.baseUrl;
    if (preview) {
        preview->setZoomFactor(1.03);
    } else {
        // getPreview applies the zoom when it makes the view.
        zoomWanted = true;
    }
    setCurrentItem(database, currentRecord);
}

// With no layout given and curLaySet out of range, the null layout is passed on.
QString CItemPreview::genTemplateField(int area, bool unused, const CDataFile::layoutType* layout) {
    Q_UNUSED(unused)
    if (!layout && database) {
        const int current = database->doc.curLaySet;
        if (current >= 0 && current < database->layTemplList.size()) {
            layout = &database->layTemplList.at(current);
        }
    }
    return hxpreview::genTemplateField(database, area, layout, uiScale());
}

// Changes the template in place; the next OnTemplateChange overwrites it.
void CItemPreview::addCustomization(QString areaSetting, QString marker) {
    hxpreview::addCustomization(currentTemplate, areaSetting, marker);
}

void CItemPreview::genItemHTML(QString& htmlRes, CDataFile* data, CDataFile::slinedata* ld, bool useRealImageSize,
                               bool useCharaterStar, bool markSearchMatches, bool hideScrollBar) {
    hxpreview::ItemHtmlOptions options;
    options.useRealImageSize = useRealImageSize;
    options.useCharaterStar = useCharaterStar;
    options.markSearchMatches = markSearchMatches;
    options.hideScrollBar = hideScrollBar;
    options.textScale = uiScale();
    if (settings) {
        // Joined without a separator, so imagesPath has to end with one.
        options.noPicture = settings->imagesPath + QStringLiteral("noimage.png");
    }
    hxpreview::genItemHTML(htmlRes, currentTemplate, data, ld, options);
}

void CItemPreview::removeHtmRow(QStringList& list, int index) {
    hxpreview::removeHtmRow(list, index);
}
