// Style sheets of the main window's content for the current colour theme and
// interface scale. Every step overwrites what the previous run set, so the
// sheets come out the same however often it runs.
#include "mainwindow/CDedorazor.h"

#include "database/CDataFile.h"
#include "mainwindow/CTab.h"
#include "mainwindow/StyleScale.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "widgets/AweasomeDoubleButtonVertical_PopupMenu.h"
#include "widgets/AweasomeDropDownComboBox.h"
#include "widgets/AweasomePopupMenuColumnar.h"
#include "widgets/AweasomePopupMenu.h"
#include "widgets/AweasomePushButton.h"
#include "widgets/AweasomeTreeWidget.h"
#include "widgets/CProgressDialog.h"
#include "widgets/ScrollArea.h"
#include "preview/CItemPreview.h"
#include "settings/StaticTranslate.h"
#include "views/CCategoryList.h"
#include "views/CDataGridView.h"
#include "views/CListView.h"
#include "views/CListWidget.h"

#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

#include <QDebug>

namespace hxstyle {

QString replaceScaleMarkers(QString sheet, double scale, bool withTreeHeight) {
    sheet.replace(QLatin1String("/*FONT_SCALE_12PX*/"),
                  QStringLiteral("font-size: ") + QString::number(12 * scale, 'g', 6) + QStringLiteral("px;"));
    if (withTreeHeight) {
        sheet.replace(QLatin1String("/*TREE_ITEM_HEIGHT_22PX*/"),
                      QStringLiteral("height: ") + QString::number(22 * scale, 'g', 6) + QStringLiteral("px;"));
    }
    return sheet;
}

} // namespace hxstyle

namespace {

// The content host's dark background reaches every widget inside it, the
// tool tips they show included: those keep black on white.
const char* const kContentToolTips = " QToolTip { color: #000; background-color: #fff; border: 1px solid gray; }";

// The ribbon's colours: highlighted menu rows, glyphs and texts, menu borders.
void styleRibbon(CTab* tab, const CAppStyle& style) {
    const QColor theme = style.currentColor;
    tab->setMenuItemBackgroundColorActive(style.generateStyleColor(QStringLiteral("AAAAAA"), 0));
    // The white theme would make the grey reference almost white: take a light blue instead.
    tab->setMenuButtonsIconColor(theme != QColor("#ffffff")
                                     ? style.generateStyleColor(QStringLiteral("777777"), 0)
                                     : CAppStyle::generateStyleColor(QColor("#c8dcff"), QStringLiteral("777777"), 0));
    AweasomePopupMenuColumnar* statMenu = tab->m_pStatDoubleButton ? tab->m_pStatDoubleButton->getMenu() : nullptr;
    for (AweasomePopupMenuColumnar* menu :
         {tab->m_pDetailsMenu, statMenu, tab->m_pSortingBox ? tab->m_pSortingBox->getAlignMenu() : nullptr,
          tab->m_pSubSortingBox ? tab->m_pSubSortingBox->getAlignMenu() : nullptr}) {
        // Each border change appends a rule to the menu's sheet: only a new colour is set.
        if (menu && menu->getBorderColor() != theme) {
            menu->setBorderColor(theme);
        }
    }
}

} // namespace

void CDedorazor::setWidgetStyleSheet(QWidget* widget, QString sheet) {
    if (!settings) {
        qDebug() << "ERR 12321213241 settings == NULL";
    } else if (!settings->style) {
        qDebug() << "ERR 12321214321 settings->appstyle == NULL";
    } else if (!widget) {
        qDebug() << "ERR 278421374 witget == NULL";
    } else {
        widget->setStyleSheet(sheet);
    }
}

namespace {

void markPanel(QWidget* widget) {
    if (widget) {
        widget->setProperty("isPLayout", true);
    }
}

void setScrollSheets(QAbstractScrollArea* area, const QString& vertical, const QString& horizontal) {
    if (!area) {
        return;
    }
    for (QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()}) {
        bar->setProperty("scroll_idProperty", true);
    }
    area->verticalScrollBar()->setStyleSheet(vertical);
    area->horizontalScrollBar()->setStyleSheet(horizontal);
}

// The tree panel's small buttons keep the same greys in every theme.
QString greyButtonRules(const QString& selector) {
    return selector + QStringLiteral(" { border-width: 0px; border-radius: 0px; background: #DDDDDD; }\n") +
           selector + QStringLiteral(":hover { border-radius: 0px; background: #EEEEEE; }\n") + selector +
           QStringLiteral(":pressed { background: #BBBBBB; }");
}

QPixmap scaledIcon(const QString& file, double scale) {
    const QPixmap pixmap(file);
    if (pixmap.isNull()) {
        return pixmap;
    }
    return pixmap.scaled(qRound(pixmap.width() * scale), qRound(pixmap.height() * scale), Qt::IgnoreAspectRatio,
                         Qt::FastTransformation);
}

} // namespace

void CDedorazor::initStyle() {
    CAppStyle* style = settings ? settings->style.get() : nullptr;
    const double scale = settings ? settings->uiScale : 1.0;
    const int theme = style ? style->currentTheme : -1;
    if (!(keepMatchingSheets && style && theme == sheetsTheme && scale == sheetsScale)) {
        styleSheets(style, scale);
        // Only sheets set with no database open are known to be the theme's
        // own: an open database's views may change some of theirs.
        const bool unused = datafile && datafile->isDocEmpty();
        sheetsTheme = style && unused ? theme : -1;
        sheetsScale = scale;
    } else {
        // The sheets stay as they are; but a rule on a button's state (its
        // grey text while disabled) is matched when the button is polished,
        // and the buttons enabled or disabled since then need it again.
        for (AweasomePushButton* button : findChildren<AweasomePushButton*>()) {
            button->style()->unpolish(button);
            button->style()->polish(button);
        }
    }

    // Step 17: the grid's geometry, and the database keeps its look.
    if (listWidget && settings && datafile) {
        listWidget->gridView->setIconSize(gridIconSize(gridRowHeight, scale, datafile->doc.thumbCount));
        listWidget->gridView->setRowsHeight(scaledRowHeight(gridRowHeight, scale));
    }
    if (datafile && !datafile->isDocEmpty()) {
        datafile->localData.modified = true;
    }
}

void CDedorazor::styleSheets(CAppStyle* style, double scale) {
    ScrollArea* pageArea = itemPreview ? itemPreview->getPageScrollArea() : nullptr;

    // Step 1: the panels of the main layout.
    if (listWidget) {
        for (QWidget* w : {static_cast<QWidget*>(listWidget), listWidget->backdrop,
                           static_cast<QWidget*>(listWidget->gridView), static_cast<QWidget*>(listWidget->cardList)}) {
            markPanel(w);
        }
    } else {
        qDebug() << "ERR 966251 listWidget == NULL";
    }
    if (catList) {
        for (QWidget* w : {static_cast<QWidget*>(catList), static_cast<QWidget*>(catList->pCollapse),
                           static_cast<QWidget*>(catList->pExpand), static_cast<QWidget*>(catList->m_pSortButton),
                           static_cast<QWidget*>(catList->tree)}) {
            markPanel(w);
        }
    } else {
        qDebug() << "ERR 966261 catList == NULL";
    }
    if (itemPreview) {
        markPanel(itemPreview);
        markPanel(itemPreview->getPageBackground());
        markPanel(itemPreview->statsView);
    } else {
        qDebug() << "ERR 966262 itemPreview == NULL";
    }

    // Step 2: the progress box and its one Cancel button, restyled in place.
    if (loadingBarData && style) {
        loadingBarData->setStyleSheet(style->progressBarSheet);
        if (QPushButton* cancel = loadingBarData->button()) {
            // Its clicks already reach cancel(), whose canceled() ends the download.
            cancel->setText(StaticTranslate::t(QStringLiteral("Cancel")));
            style->setWidgetStyle(cancel, DLG_TOOL, WT_CANCEL_BUTTON);
            cancel->setFixedSize(80, 23);
            cancel->move(165, 60);
        }
        loadingBarData->setFixedSize(250, 110);
    } else if (!loadingBarData) {
        qDebug() << "ERR 966263 loadingBarData == NULL";
    }

    // Step 3.
    if (!settings) {
        qDebug() << "ERR 1232121321 settings == NULL";
    } else if (!style) {
        qDebug() << "ERR 1232121321 settings->appstyle == NULL";
    }
    if (style) {
        styleThemedParts(*style, scale, pageArea);
    }
}

void CDedorazor::styleThemedParts(CAppStyle& style, double scale, ScrollArea* pageArea) {
    // Step 4: theme templates by widget kind.
    style.setWidgetStyle(this, DLG_MAIN, WT_DIALOG);
    for (QWidget* w : {static_cast<QWidget*>(pMainSplitter), static_cast<QWidget*>(pRightSplitter),
                       static_cast<QWidget*>(listWidget)}) {
        if (w) {
            style.setWidgetStyle(w, DLG_MAIN, WT_SPLITTER);
        }
    }
    if (catList) {
        style.setWidgetStyle(catList, DLG_MAIN, WT_ITEM_LIST);
    }
    if (itemPreview) {
        style.setWidgetStyle(itemPreview, DLG_MAIN, WT_PREVIEW);
    }
    if (pTab) {
        style.setWidgetStyle(pTab, DLG_MAIN, WT_TAB_BAR);
    } else {
        qDebug() << "ERR 966260 pTab == NULL";
    }
    // Step 5.
    if (pContentHost) {
        setWidgetStyleSheet(pContentHost,
                            QStringLiteral("* { background-color: ") +
                                AweasomePushButton::colorRgbStr(style.generateStyleColor(QStringLiteral("444444"), 0)) +
                                QStringLiteral("; }") + QLatin1String(kContentToolTips));
    }
    // Step 6: menu colours; step 8: the ribbon menus' borders.
    const QColor theme = style.currentColor;
    const QColor active = style.generateStyleColor(QStringLiteral("AAAAAA"), 0);
    if (pTab) {
        styleRibbon(pTab, style);
    }
    for (AweasomePopupMenuColumnar* menu : {catList ? catList->m_pPopupMenu : nullptr, fieldListMenu}) {
        if (menu) {
            menu->setMenuItemBackgroundColorActive(active);
            // Each border change appends a rule to the menu's sheet: only a new colour is set.
            if (menu->getBorderColor() != theme) {
                menu->setBorderColor(theme);
            }
        }
    }
    if (pColumnAlignMenu) {
        pColumnAlignMenu->setMenuItemBackgroundColorActive(active);
    } else {
        qDebug() << "ERR 966264 pColumnAlignMenu == NULL";
    }

    // Step 7: scroll bars.
    QColor barColor = theme;
    barColor.setHsv(theme.hsvHue(), 20, 254, 255);
    const QString sheet = ScrollArea::getScrollBarStylesheet(barColor, 12, QStringLiteral("scroll_idProperty"), QString());
    if (listWidget) {
        setScrollSheets(listWidget->gridView, sheet, sheet);
        setScrollSheets(listWidget->cardList, sheet, sheet + QStringLiteral("QScrollBar:horizontal { height: 13px; }"));
    }
    if (itemPreview) {
        setScrollSheets(itemPreview->fastEditArea, sheet, sheet);
        const QString page = sheet + QStringLiteral("QScrollBar:vertical { width: 12px; }");
        setScrollSheets(pageArea, page, page);
        // The statistics area's bars take the sheet but not the property.
        if (ScrollArea* stats = itemPreview->statsScrollArea) {
            stats->verticalScrollBar()->setStyleSheet(sheet);
            stats->horizontalScrollBar()->setStyleSheet(sheet);
        }
    }
    if (catList && catList->tree) {
        catList->tree->verticalScrollBar()->setProperty("scroll_idProperty", true);
        catList->tree->verticalScrollBar()->setStyleSheet(sheet);
    }

    // Step 9.
    if (itemPreview) {
        if (QWidget* background = itemPreview->getPageBackground()) {
            style.setWidgetStyle(background, DLG_MAIN, WT_PANEL);
        }
        if (itemPreview->statsView) {
            style.setWidgetStyle(itemPreview->statsView, DLG_MAIN, WT_NONE);
        }
    }
    if (listWidget) {
        style.setWidgetStyle(listWidget->cardList, DLG_MAIN, WT_NONE);
        // Step 10: the grid's header and background.
        listWidget->gridView->setStyleSheet(CDataGridView::headerStyleSheet(scale));
        listWidget->gridView->horizontalHeader()->setMinimumHeight(int(25 * scale));
        style.setWidgetStyle(listWidget->backdrop, DLG_MAIN, WT_PANEL);
    }

    // Steps 11 to 14: the tree panel.
    if (catList) {
        if (QPushButton* sort = catList->m_pSortButton) {
            style.setWidgetStyle(sort, DLG_MAIN, WT_TOOL_BUTTON);
            sort->setStyleSheet(hxstyle::replaceScaleMarkers(sort->styleSheet(), scale, false));
        }
        const QString images = settings->imagesPath;
        if (catList->pExpand) {
            style.setWidgetStyle(catList->pExpand, DLG_MAIN, WT_TOOL_BUTTON);
            catList->pExpand->setIcon(scaledIcon(images + QStringLiteral("expand.png"), scale));
        }
        if (catList->pCollapse) {
            style.setWidgetStyle(catList->pCollapse, DLG_MAIN, WT_TOOL_BUTTON);
            catList->pCollapse->setIcon(scaledIcon(images + QStringLiteral("collapse.png"), scale));
        }
        if (catList->tree) {
            style.setWidgetStyle(catList->tree, DLG_MAIN, WT_TREE);
            catList->tree->setStyleSheet(hxstyle::replaceScaleMarkers(catList->tree->styleSheet(), scale, true));
        }
        // The theme templates above replaced the sheets, so these rules never pile up.
        if (catList->m_pSortButton) {
            catList->m_pSortButton->setProperty("willBeStillGray", true);
            catList->m_pSortButton->setStyleSheet(
                catList->m_pSortButton->styleSheet() + QStringLiteral("\n") +
                greyButtonRules(QStringLiteral("CCategoryList QPushButton[willBeStillGray=\"true\"]")));
        }
        for (QToolButton* button : {catList->pExpand, catList->pCollapse}) {
            if (button) {
                button->setProperty("willBeStillGray", true);
                button->setStyleSheet(button->styleSheet() + QStringLiteral("\n") +
                                      greyButtonRules(QStringLiteral("CCategoryList QToolButton[willBeStillGray=\"true\"]")));
            }
        }
    }

    // Step 15: the content's own sheet carries the font-size marker only.
    setStyleSheet(hxstyle::replaceScaleMarkers(styleSheet(), scale, false));
    // Step 16.
    if (itemPreview && itemPreview->fastEditArea) {
        itemPreview->fastEditArea->setStyleSheet(QStringLiteral("QScrollArea {background: white}"));
    }
}
