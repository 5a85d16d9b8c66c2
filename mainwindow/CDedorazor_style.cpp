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
#include "widgets/AweasomePushButton.h"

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

void CDedorazor::initStyle() {
    CAppStyle* style = settings ? settings->style.get() : nullptr;
    if (!settings) {
        qDebug() << "ERR 1232121321 settings == NULL";
    } else if (!style) {
        qDebug() << "ERR 1232121321 settings->appstyle == NULL";
    }
    if (style) {
        style->setWidgetStyle(this, DLG_MAIN, WT_DIALOG);
        if (pTab) {
            style->setWidgetStyle(pTab, DLG_MAIN, WT_TAB_BAR);
        } else {
            qDebug() << "ERR 966260 pTab == NULL";
        }
        if (pContentHost) {
            setWidgetStyleSheet(pContentHost,
                                QStringLiteral("background-color: ") +
                                    AweasomePushButton::colorRgbStr(style->generateStyleColor(QStringLiteral("444444"), 0)) +
                                    QStringLiteral(";"));
        }
        if (pTab) {
            styleRibbon(pTab, *style);
        }
        // The content's own sheet carries the font-size marker only.
        setStyleSheet(hxstyle::replaceScaleMarkers(styleSheet(), settings->uiScale, false));
    }
    if (datafile && !datafile->isDocEmpty()) {
        datafile->localData.modified = true;
    }
}
