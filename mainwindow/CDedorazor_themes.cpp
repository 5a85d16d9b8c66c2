// Colour themes and the four content layouts.
#include "mainwindow/CDedorazor.h"

#include "entry/CEntryDlgWin.h"
#include "mainwindow/CTab.h"
#include "preview/CItemPreview.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"

#include <QAction>
#include <QDebug>
#include <QSplitter>

#include <iterator>

namespace {

// How each content layout splits the window: the views beside the preview
// or above it, and the category tree's share of the outer splitter.
// The preview's page sits lower and shorter beside the views than below them.
struct LayoutSpec {
    Qt::Orientation inner;
    int treeWidth; // -1: the views keep the whole width
    int viewsWidth;
    int previewTop;
    int previewBottom;
};

const LayoutSpec kLayouts[] = {
    {Qt::Horizontal, 100, 600, 7, 4}, // "Vertical Split"
    {Qt::Vertical, 150, 600, 0, -3},  // "Combined layout"
    {Qt::Horizontal, 0, -1, 7, 4},    // "Vertical"
    {Qt::Vertical, 0, 300, 0, -3},    // "Horizontal"
};

int firstChecked(const QList<QAction*>& actions) {
    for (int i = 0; i < actions.size(); ++i) {
        if (actions.at(i)->isChecked()) {
            return i;
        }
    }
    return -1;
}

} // namespace

void CDedorazor::applyStoredThemeAndLayout() {
    // A damaged settings file may hold any number: theme 0 and the default
    // layout stand in for an index outside the lists.
    int theme = settings->style->currentTheme;
    if (theme < 0 || theme >= styleActions.size()) {
        theme = 0;
    }
    if (!styleActions.isEmpty()) {
        styleActions.at(theme)->setChecked(true);
        styleActions.at(theme)->trigger();
    }
    updateHxTitle();
    updateHxTitle();
    update();
    int layout = settings->windowLayout;
    if (layout < 0 || layout >= layoutActions.size()) {
        layout = 3;
    }
    layoutActions.at(layout)->setChecked(true);
    layoutActions.at(layout)->trigger();
}

void CDedorazor::OnStyleChange() {
    const int theme = firstChecked(styleActions);
    if (theme >= 0) {
        OnApplyStyle(theme, false);
    }
}

void CDedorazor::OnApplyStyle(int theme) {
    OnApplyStyle(theme, true);
}

void CDedorazor::OnApplyStyle(int theme, bool setchecked) {
    if (setchecked && theme >= 0 && theme < styleActions.size()) {
        styleActions.at(theme)->setChecked(true);
    }
    settings->style->setGlobalStyle(theme);
    initStyle();
    update();
    // The entry form's widgets carry the old colours: build it again.
    if (edlg) {
        createEdlg();
    }
    if (itemPreview) {
        itemPreview->OnTemplateChange(nullptr);
    }
    if (pTab) {
        pTab->rPaint();
    }
    // The database keeps its theme; with none open there is nothing to save.
    if (!datafile->isDocEmpty()) {
        datafile->localData.modified = true;
    }
    if (itemPreview && itemPreview->isFastEditActive() && edlg && !edlg->isVisible()) {
        OnFastEdit(false);
    }
}

void CDedorazor::OnLayoutChange() {
    const int index = firstChecked(layoutActions);
    if (index < 0 || index >= int(std::size(kLayouts))) {
        return;
    }
    settings->windowLayout = index;
    const LayoutSpec& spec = kLayouts[index];
    pRightSplitter->setOrientation(spec.inner);
    pRightSplitter->setSizes({300, 300});
    int views = spec.viewsWidth;
    if (views < 0) {
        const QList<int> sizes = pMainSplitter->sizes();
        const int sum = sizes.size() >= 2 ? sizes.at(0) + sizes.at(1) : 0;
        views = sum > 0 ? sum : 300;
    }
    pMainSplitter->setSizes({spec.treeWidth, views});
    if (itemPreview) {
        itemPreview->topOffset = spec.previewTop;
        itemPreview->bottomMargin = spec.previewBottom;
        itemPreview->updateSize();
        if (index >= 2) {
            itemPreview->update();
        }
    }
    update();
}
