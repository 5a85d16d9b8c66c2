// The ribbon bar: pages, page colours, sizes, separators and the sort panel.
#include "tests/common/HxTest.h"

#include "mainwindow/CTab.h"
#include "widgets/AweasomeDoubleButtonVertical.h"
#include "widgets/AweasomeDropDownComboBox.h"
#include "widgets/AweasomeFastSearch.h"
#include "widgets/AweasomePopupMenuColumnar.h"
#include "widgets/AweasomePushButton.h"
#include "widgets/EmptySpace.h"
#include "widgets/HBoxLayoutColor.h"

#include <QBoxLayout>
#include <QLabel>
#include <QSignalSpy>

namespace {

// Position of a widget in its page's layout (-1 when not there).
int indexIn(HBoxLayoutColor* layout, QWidget* w) {
    return layout->layout()->indexOf(w);
}

// The colour of a linear gradient with the given stops at t (0..1).
QColor gradientAt(const QVector<QPair<double, QColor>>& stops, double t) {
    // The stops must be non-empty and in rising order of position. A t at or before the first stop
    // takes its colour at once, so the loop can start at 1 and read stops[i - 1].
    if (t <= stops.first().first) return stops.first().second;
    for (int i = 1; i < stops.size(); ++i) {
        if (t <= stops[i].first) {
            // f is how far t lies between two neighbouring stops, 0 at the left one and 1 at the
            // right. For t = 0.125 between 0.0 (grey 173) and 0.219 (grey 157), f is about 0.571
            // and the grey comes out near 163.9.
            const double f = (t - stops[i - 1].first) / (stops[i].first - stops[i - 1].first);
            const QColor a = stops[i - 1].second, b = stops[i].second;
            return QColor::fromRgbF(a.redF() + f * (b.redF() - a.redF()), a.greenF() + f * (b.greenF() - a.greenF()),
                                    a.blueF() + f * (b.blueF() - a.blueF()));
        }
    }
    return stops.last().second;
}

} // namespace

// Each test builds a CTab of its own with two null arguments, so no width, colour or hover state
// carries over to the next.
class TestRibbon : public QObject {
    Q_OBJECT
private slots:
    void onlyHomeVisible() {
        CTab tab(nullptr, nullptr);
        // The bar is never shown here, so isVisible would be false for all pages. isHidden tells a
        // page that was hidden explicitly from one merely waiting for its parent to be shown.
        QVERIFY(!tab.m_pPageHome->isHidden());
        for (QLabel* page : {tab.m_pPageFile, tab.m_pPageTools, tab.m_pPageSetting, tab.m_pPageHelp})
            QVERIFY(page->isHidden());
        QVERIFY(tab.m_pOpenButton->isHidden());
        QVERIFY(tab.m_pSaveButton->isHidden());
    }

    // Qt Test runs pageColours once per row. Column names and types have to match its QFETCH
    // lines, and the button and page texts have to match the keys of its two maps.
    void pageColours_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QColor>("colour");
        QTest::addRow("Home refresh") << "refresh" << "home" << QColor("#107C10");
        QTest::addRow("File print") << "print" << "file" << QColor("#F44336");
        QTest::addRow("Tools trash") << "trash" << "tools" << QColor("#AC6633");
        QTest::addRow("Setting password") << "password" << "setting" << QColor("#9A0089");
        QTest::addRow("Setting preferences") << "preferences" << "setting" << QColor("#9A0089");
        QTest::addRow("Help about") << "about" << "help" << QColor("#0078D7");
    }
    void pageColours() {
        QFETCH(QString, button);
        QFETCH(QString, page);
        QFETCH(QColor, colour);
        CTab tab(nullptr, nullptr);
        // The rows can hold names but not widgets, because the bar is built inside the test; these
        // maps turn the names into this bar's widgets.
        const QMap<QString, AweasomePushButton*> buttons = {
            {"refresh", tab.m_pRefreshButton}, {"print", tab.m_pPrintButton}, {"trash", tab.m_pTrashButton},
            {"password", tab.m_pPasswordButton}, {"preferences", tab.m_pPreferencesButton},
            {"about", tab.m_pAboutButton}};
        const QMap<QString, QLabel*> pages = {{"home", tab.m_pPageHome}, {"file", tab.m_pPageFile},
                                              {"tools", tab.m_pPageTools}, {"setting", tab.m_pPageSetting},
                                              {"help", tab.m_pPageHelp}};
        AweasomePushButton* b = buttons.value(button);
        QVERIFY(b);
        QCOMPARE(b->getIconColor(), colour);
        QCOMPARE(b->getTextColor(), colour);
        QVERIFY(pages.value(page)->isAncestorOf(b));
    }

    void sizesAndSeparators() {
        CTab tab(nullptr, nullptr);
        QCOMPARE(tab.m_pSortingBox->size(), QSize(100, 22));
        QCOMPARE(tab.m_pSubSortingBox->size(), QSize(100, 22));
        QCOMPARE(tab.m_pFastSearch->size(), QSize(150, 61));
        // findChildren searches all levels below the page, so separators inside nested panels
        // count towards the three as well.
        const QList<EmptySpace*> separators = tab.m_pPageHome->findChildren<EmptySpace*>();
        QCOMPARE(separators.size(), 3);
        for (EmptySpace* s : separators) {
            QCOMPARE(s->width(), 3);
            QCOMPARE(s->getBackground(), QColor("#E1E1EA"));
        }
    }

    void sortPanel() {
        CTab tab(nullptr, nullptr);
        tab.m_pSortingBox->addAction(QString("Name"));
        tab.m_pSubSortingBox->setWidth(90);
        tab.m_pSortingBox->setWidth(140);
        // QSize() is an invalid size, so the 140 checked next cannot come from the argument; the
        // second box was set to 90 and ends as wide as the first.
        tab.sortPanel_sortingSizeChanged(QSize());
        QCOMPARE(tab.m_pSubSortingBox->width(), 140);
        tab.m_pSortingBox->setWidth(100);
        // The first box is now narrower, 100 against 140. The second keeps its 140: the slot
        // widens but does not shrink.
        tab.sortPanel_sortingSizeChanged(QSize());
        QCOMPARE(tab.m_pSubSortingBox->width(), 140);
        // Clearing is what brings the widths down again: from 100 and 140 both boxes go to 60,
        // below the 100 they have in a new bar.
        tab.clearSorting();
        QCOMPARE(tab.m_pSortingBox->count(), 0);
        QCOMPARE(tab.m_pSubSortingBox->count(), 0);
        QCOMPARE(tab.m_pSortingBox->width(), 60);
        QCOMPARE(tab.m_pSubSortingBox->width(), 60);
    }

    // Growing either box through its own size signal widens the other, once.
    void sortPanelSignals() {
        CTab tab(nullptr, nullptr);
        // Both boxes start 100 wide, so 130 is growth and has to reach the sorting box without a
        // direct call of the slot.
        tab.m_pSubSortingBox->setWidth(130);
        QCOMPARE(tab.m_pSortingBox->width(), 130);
        // Going from 130 to 80 is a shrink, which must leave the other box at its width.
        tab.m_pSortingBox->setWidth(80);
        QCOMPARE(tab.m_pSubSortingBox->width(), 130);
    }

    void layoutOrder() {
        CTab tab(nullptr, nullptr);
        // Print sits between Report and Import; Password and Backup on the Setting page.
        QVERIFY(indexIn(tab.m_pFileLayout, tab.m_pReportList) < indexIn(tab.m_pFileLayout, tab.m_pPrintButton));
        // indexOf gives -1 for a widget that is not in the layout, so being the larger side of a
        // comparison also proves presence: the line above does that for Print, and this one for
        // Import.
        QVERIFY(indexIn(tab.m_pFileLayout, tab.m_pPrintButton) < indexIn(tab.m_pFileLayout, tab.m_pImportList));
        QVERIFY(indexIn(tab.m_pSettingLayout, tab.m_pPasswordButton) >= 0);
        QVERIFY(indexIn(tab.m_pSettingLayout, tab.m_pBackupButton) >= 0);
        QVERIFY(indexIn(tab.m_pHomeLayout, tab.m_pSortPanel) < indexIn(tab.m_pHomeLayout, tab.m_pFastSearch));
        // isAncestorOf accepts a widget at any depth below the page, while indexIn finds just
        // those placed directly in the page's layout.
        QVERIFY(tab.m_pPageSetting->isAncestorOf(tab.m_pBackupManagerButton));
        QVERIFY(tab.m_pPageHome->isAncestorOf(tab.m_pSortingBox));
    }

    void listTitlesAndMenus() {
        CTab tab(nullptr, nullptr);
        AweasomePushButton* sortTitle = tab.m_pSortingBox->getTitleBtn();
        QCOMPARE(sortTitle->getIconColorActive(), QColor("blue"));
        QCOMPARE(sortTitle->getTextColorActive(), QColor("white"));
        QCOMPARE(sortTitle->getBackgroundColorActive(), QColor("#e8e8e8"));
        // A braced list in a range-for needs one element type. The cast brings m_pSubSortingBox to
        // the base pointer type of the other lists.
        for (AweasomeDropDownList* list : {static_cast<AweasomeDropDownList*>(tab.m_pSubSortingBox), tab.m_pSaveAsList,
                                           tab.m_pReportList, tab.m_pImportList, tab.m_pExportList, tab.m_pStyleList,
                                           tab.m_pLayoutList}) {
            QCOMPARE(list->getTitleBtn()->getIconColorActive(), sortTitle->getIconColorActive());
            QCOMPARE(list->getTitleBtn()->getTextColorActive(), sortTitle->getTextColorActive());
            QCOMPARE(list->getTitleBtn()->getBackgroundColorActive(), sortTitle->getBackgroundColorActive());
        }
        // Layout and Style end with the Details menu's item height, not 24.
        for (AweasomeDropDownList* list : {tab.m_pLayoutList, tab.m_pStyleList})
            QCOMPARE(list->getAlignMenu()->getItemHeight(), tab.m_pDetailsMenu->getItemHeight());
        QVERIFY(tab.m_pSortingBox->getAlignMenu()->styleSheet().contains("QMenu::item,QLabel  {  border-radius: 0px; }"));
        QCOMPARE(tab.getMenuItemScale(), 0.8);
        QCOMPARE(tab.getM_pRowButtonPos(), tab.m_pRowButton->pos());
    }

    void checkedLooks() {
        CTab tab(nullptr, nullptr);
        for (AweasomePushButton* b : {tab.m_pListButton, tab.m_pEditButton, tab.m_pStatButton, tab.m_pDetailsButton,
                                      tab.m_pThumbDoubleButton->getButtonOne()}) {
            QCOMPARE(b->getCheckedBackgroundColor(), QColor(199, 199, 199));
            QCOMPARE(b->getCheckedIconColor(), QColor("white"));
        }
        QVERIFY(tab.m_pFilterButton->isCheckable());
        QCOMPARE(tab.m_pFilterButton->getCheckedBackgroundColor(), tab.m_pDetailsButton->getCheckedBackgroundColor());
        QCOMPARE(tab.m_pThumbDoubleButton->getButtonTwo()->getCheckedBackgroundColor(), QColor(199, 199, 199));
        QCOMPARE(tab.m_pThumbDoubleButton->getButtonOne()->getObjectName(), QString("m_pThumbButton_1"));
    }

    // Recolouring keeps checked backgrounds, except that TAGs takes List's.
    void recolouring() {
        CTab tab(nullptr, nullptr);
        // The tags button first gets checked colours of its own. Without that, matching the list
        // button's background at the end would not show that the recolouring changed it.
        tab.m_pTagsButton->setCheckedColor(QColor("yellow"), QColor("black"));
        const QColor listChecked = tab.m_pListButton->getCheckedBackgroundColor();
        const QColor detailsChecked = tab.m_pDetailsButton->getCheckedBackgroundColor();
        const QColor titleGlyph = tab.m_pSaveAsList->getTitleBtn()->getIconColor();
        const QColor red("red");
        tab.setMenuButtonsIconColor(red);
        for (AweasomePushButton* b : {tab.m_pFilterButton, tab.m_pListButton, tab.m_pDetailsButton,
                                      tab.m_pSendLogsButton, tab.m_pFastSearch->getAwesomeBtn_search(),
                                      tab.m_pThumbDoubleButton->getButtonOne()}) {
            QCOMPARE(b->getIconColor(), red);
            QCOMPARE(b->getIconColorActive(), red);
            QCOMPARE(b->getTextColor(), red);
            QCOMPARE(b->getCheckedIconColor(), red);
        }
        QCOMPARE(tab.m_pListButton->getCheckedBackgroundColor(), listChecked);
        QCOMPARE(tab.m_pDetailsButton->getCheckedBackgroundColor(), detailsChecked);
        QCOMPARE(tab.m_pTagsButton->getCheckedBackgroundColor(), listChecked);
        QCOMPARE(tab.m_pTagsButton->getCheckedIconColor(), red);
        QCOMPARE(tab.m_pSaveAsList->getTitleBtn()->getTextColor(), red);
        // The title of a drop-down list is treated differently from a plain button: its text turns
        // red while its glyph keeps the colour read before the call.
        QCOMPARE(tab.m_pSaveAsList->getTitleBtn()->getIconColor(), titleGlyph);
    }

    // Leaving the bar ends the highlight of buttons and lists, not of the sort boxes.
    void leaveEnds() {
        CTab tab(nullptr, nullptr);
        QList<AweasomePushButton*> hovered = {tab.m_pRefreshButton, tab.m_pSendLogsButton,
                                              tab.m_pReportList->getTitleBtn(), tab.m_pListButton};
        // Calling enterEvent by hand needs no real mouse and marks several buttons as entered at
        // once, so a single leave can be checked against them all.
        for (AweasomePushButton* b : hovered) b->enterEvent();
        AweasomePushButton* sortTitle = tab.m_pSortingBox->getTitleBtn();
        sortTitle->enterEvent();
        tab.leaveEvent();
        for (AweasomePushButton* b : hovered) QVERIFY(!b->getMouseEntered());
        QVERIFY(sortTitle->getMouseEntered());
    }

    void repaintPath() {
        CTab tab(nullptr, nullptr);
        QSignalSpy repaints(&tab, &CTab::signalRepaint);
        tab.resize(700, 60);
        tab.rPaint();
        QVERIFY(repaints.count() >= 1);
        // The container ends 2 larger than the bar each way: 700 by 60 gives 702 by 62.
        QCOMPARE(tab.m_pContainer->size(), QSize(702, 62));
    }

    // The background: grey outside a rounded rectangle filled with the
    // four-stop gradient from y 10 to h - 10.
    void background() {
        CTab tab(nullptr, nullptr);
        tab.m_pContainer->resize(400, 100);
        const QImage image = tab.drawBackground().toImage();
        QCOMPARE(image.size(), QSize(400, 100));
        // y 5 and y 95 fall in the 10-pixel strips above and below the rectangle, which spans y 10
        // to 90 of the 100 rows.
        QCOMPARE(QColor(image.pixel(200, 5)), QColor(128, 128, 128));
        QCOMPARE(QColor(image.pixel(200, 95)), QColor(128, 128, 128));
        const QVector<QPair<double, QColor>> stops = {{0.0, QColor(173, 173, 173)},
                                                     {0.219, QColor(157, 157, 157)},
                                                     {0.22, QColor(149, 149, 149)},
                                                     {1.0, QColor(167, 167, 167)}};
        // The colour jumps between stops 0.219 and 0.22, which is near y 27.5. Rows 26 (t = 0.2)
        // and 30 (t = 0.25) lie on either side of it, so both parts of the gradient are sampled.
        for (int y : {20, 26, 30, 40, 60, 80}) {
            const QColor expected = gradientAt(stops, (y - 10) / 80.0);
            const QColor actual(image.pixel(200, y));
            // Red alone is compared, as the stops are greys with equal channels. The steepest part
            // changes 16 levels over about 17.5 rows, less than one a row, so 2 levels leave room
            // for rounding and for where in the row the colour is taken.
            QVERIFY2(qAbs(actual.red() - expected.red()) <= 2,
                     qPrintable(QString("y %1: %2 instead of %3").arg(y).arg(actual.red()).arg(expected.red())));
        }
    }

    void helpPageColours() {
        CTab tab(nullptr, nullptr);
        // pageColours covers the About button's normal colour; these three are also held to a
        // white icon when active.
        for (AweasomePushButton* b : {tab.m_pUserGuideButton, tab.m_pContactButton, tab.m_pBugReportButton}) {
            QCOMPARE(b->getIconColor(), QColor("#0078D7"));
            QCOMPARE(b->getIconColorActive(), QColor("white"));
        }
    }
};
HX_TEST(TestRibbon)
#include "tst_ribbon.moc"
