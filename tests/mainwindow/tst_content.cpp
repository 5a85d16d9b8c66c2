// What the main window's content builds, its content host, view switches,
// layouts and window title.
#include "database/CDataFile.h"
#include "mainwindow/CDedorazor.h"
#include "mainwindow/CStatusWidget.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "tests/common/HxTest.h"
#include "views/CCustomHeaderView.h"
#include "views/CDataGridView.h"
#include "views/CListView.h"
#include "views/CListWidget.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QSplitter>

namespace {

// Puts the content in the state of an open database without reading a file: one field, a default
// line made from it, a name and a folder that need not exist. The modified mark is set last, so
// the caller's value holds whatever the steps before it do.
void openSomething(CDedorazor& content, const QString& name, bool modified) {
    CDataFile* data = content.datafile;
    CDataFile::sdtype field;
    field.type = 3;
    field.fieldId = QStringLiteral("f0");
    data->doc.docHeader.append(field);
    data->construcDataLine(data->doc.defaultLine);
    data->doc.docName = name;
    data->setCFilePath(QStringLiteral("/nowhere"));
    data->setCFileName(name + ".hx");
    data->localData.modified = modified;
}

// Counts the checked entries of a menu group; a result of 1 shows both that a choice is marked and
// that the earlier one was released.
int checkedCount(const QList<QAction*>& actions) {
    int n = 0;
    for (QAction* a : actions) {
        n += a->isChecked() ? 1 : 0;
    }
    return n;
}

} // namespace

// Each test makes its own CDedorazor without showing it, sets up a database directly in its
// datafile where one is needed, and reads the outcome from public members.
class TestContent : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this after each test function and each data row. Removing the settings file
    // keeps a layout or style chosen in one test from being the starting state of the next. The
    // temporary CAppSettings only supplies the path.
    void cleanup() { QFile::remove(CAppSettings().settingsFilePath()); }

    void construction() {
        CDedorazor content(nullptr);
        QCOMPARE(CDedorazor::pDedorazor, &content);
        QVERIFY(content.edlg == nullptr);
        QVERIFY(content.settings && content.m_pStorage && content.datafile && content.pStatusWidget);
        QCOMPARE(content.doc, &content.datafile->doc);
        QVERIFY(content.datafile->storage != nullptr);
        QCOMPARE(content.pStatusWidget->size(), QSize(220, 44));
        QVERIFY(content.pLogoButton->isHidden());

        int entries = 0;
        int separators = 0;
        int menus = 0;
        // Separators are sorted out first, then submenus, so the plain entries are what remains:
        // 15 + 1 + 4 makes 20 actions in all.
        for (QAction* a : content.pItemMenu->actions()) {
            if (a->isSeparator()) {
                ++separators;
            } else if (a->menu()) {
                ++menus;
            } else {
                ++entries;
            }
        }
        QCOMPARE(entries, 15);
        QCOMPARE(menus, 1);
        QCOMPARE(separators, 4);
        QCOMPARE(content.pEbayMenu->actions().size(), 6);

        QCOMPARE(content.styleActions.size(), content.settings->style->themeNames.size());
        QCOMPARE(content.layoutActions.size(), 4);
        QCOMPARE(checkedCount(content.styleActions), 1);
        QCOMPARE(checkedCount(content.layoutActions), 1);
        // The entries stand in the order of the layout numbers: the stored number is used directly
        // as the index of the entry to be checked.
        QVERIFY(content.layoutActions.at(content.settings->windowLayout)->isChecked());
        QCOMPARE(content.windowTitle(), QString("Hoardex"));
    }

    // Choosing another entry leaves exactly one checked and applies it.
    void layoutChange_data() {
        QTest::addColumn<int>("layout");
        QTest::addColumn<int>("orientation");
        // Qt::Horizontal places a splitter's widgets side by side, Qt::Vertical one above the
        // other. Here the even layouts are horizontal and the odd ones vertical.
        QTest::addRow("vertical split: side by side") << 0 << int(Qt::Horizontal);
        QTest::addRow("combined: one above the other") << 1 << int(Qt::Vertical);
        QTest::addRow("vertical") << 2 << int(Qt::Horizontal);
        QTest::addRow("horizontal") << 3 << int(Qt::Vertical);
    }
    void layoutChange() {
        QFETCH(int, layout);
        QFETCH(int, orientation);
        CDedorazor content(nullptr);
        content.layoutActions.at(layout)->trigger();
        QCOMPARE(checkedCount(content.layoutActions), 1);
        QCOMPARE(content.settings->windowLayout, layout);
        QCOMPARE(int(content.pRightSplitter->orientation()), orientation);
        content.styleActions.last()->trigger();
        QCOMPARE(checkedCount(content.styleActions), 1);
        // A theme's number is its place in the menu, so the last entry stores the count less one.
        QCOMPARE(content.settings->style->currentTheme, content.styleActions.size() - 1);
    }

    // Only the kinds that know them enable the stamp and book entries.
    void itemMenuFollowsTheKind_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("books");
        QTest::addColumn<bool>("stamps");
        QTest::addRow("stamps") << 23 << false << true;
        QTest::addRow("books") << 100 << true << false;
        QTest::addRow("coins") << 22 << false << false;
    }
    void itemMenuFollowsTheKind() {
        QFETCH(int, kind);
        QFETCH(bool, books);
        QFETCH(bool, stamps);
        CDedorazor content(nullptr);
        openSomething(content, "Kind", false);
        content.datafile->doc.docType = kind;
        // The kind was assigned straight to the document, which tells no menu; this call is what
        // brings the entries in line with it.
        content.updateControlStatus(false, true);
        QMap<QString, bool> state;
        // Entries are found by their text. A text that is missing reads as false from value(), so
        // a renamed entry fails in the row that expects true.
        for (QAction* a : content.pItemMenu->actions()) {
            state[a->text()] = a->isEnabled();
        }
        QCOMPARE(state.value("Update Selected"), books);
        QCOMPARE(state.value("Find on Amazon"), books);
        QCOMPARE(state.value("Find on SW"), stamps);
        QCOMPARE(state.value("Philorb"), stamps);
        QCOMPARE(state.value("Edit"), true);
    }

    void contentHost() {
        CDedorazor content(nullptr);
        QLabel first("first");
        QLabel second("second");
        content.setContentWidget(&first);
        QCOMPARE(first.parentWidget() != nullptr, true);
        QVERIFY(!first.isHidden());
        content.setContentWidget(&second);
        QVERIFY(first.isHidden());
        QVERIFY(!second.isHidden());
        // Has to come before the call that logs it. The text must match exactly, odd spelling
        // included, and the test fails if the message never arrives.
        QTest::ignoreMessage(QtDebugMsg, "CDedorazor::addWidgetRedesignContentLayput  wgt is NULL");
        content.setContentWidget(nullptr);
        QVERIFY(second.isHidden());
        // The host made the labels its children, and a Qt parent deletes its children; these live
        // on the stack, so they are detached before the test ends.
        second.setParent(nullptr);
        first.setParent(nullptr);
    }

    // The switches store their choice in the database and mark it changed.
    void viewSwitches_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addRow("list") << "OnList" << "dataViewer" << "List";
        QTest::addRow("cards") << "OnThumb" << "dataViewer" << "Thumb";
        QTest::addRow("details") << "OnDetails" << "details" << "Details";
        QTest::addRow("statistics") << "OnStat" << "details" << "Stat";
    }
    void viewSwitches() {
        QFETCH(QString, command);
        QFETCH(QString, key);
        QFETCH(QString, value);
        CDedorazor content(nullptr);
        openSomething(content, "Views", false);
        // Calls the command by name, which works only for slots and invokable methods; an unknown
        // name returns false and fails here. The database started unmodified, so the mark checked
        // below comes from the command.
        QVERIFY(QMetaObject::invokeMethod(&content, command.toLatin1().constData()));
        QCOMPARE(content.datafile->doc.docProperties.value(key), value);
        QVERIFY(content.datafile->localData.modified);
    }

    void gridGeometry_data() {
        QTest::addColumn<int>("rowHeight");
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("images");
        QTest::addColumn<int>("row");
        QTest::addColumn<QSize>("icon");
        // The expected numbers fit this pattern: row = height * scale cut to an integer, icon
        // height = row - 2, icon width = 80 per picture - 2. So 64 at 1.5 gives 96 and 94, two
        // pictures give 158, and 22 at 1.25 gives 27.5, cut to 27, and 25. The width does not
        // follow the scale.
        QTest::addRow("normal") << 64 << 1.0 << 1 << 64 << QSize(78, 62);
        QTest::addRow("scale 1.5") << 64 << 1.5 << 1 << 96 << QSize(78, 94);
        QTest::addRow("two pictures") << 64 << 1.5 << 2 << 96 << QSize(158, 94);
        QTest::addRow("scale 1.25 truncates") << 22 << 1.25 << 1 << 27 << QSize(78, 25);
    }
    void gridGeometry() {
        QFETCH(int, rowHeight);
        QFETCH(double, scale);
        QFETCH(int, images);
        QFETCH(int, row);
        QFETCH(QSize, icon);
        QCOMPARE(CDedorazor::scaledRowHeight(rowHeight, scale), row);
        QCOMPARE(CDedorazor::gridIconSize(rowHeight, scale, images), icon);
    }

    // The title follows every repaint: name, and "*" while modified.
    void title() {
        CDedorazor content(nullptr);
        // grab() renders the widget even though it is not shown, and so triggers the repaint that
        // sets the title. Each change below needs a new grab before the title is read.
        content.grab();
        QCOMPARE(content.windowTitle(), QString("Hoardex"));
        openSomething(content, "Coins", true);
        content.grab();
        QCOMPARE(content.windowTitle(), QString("Hoardex - Coins*"));
        content.datafile->localData.modified = false;
        content.grab();
        QCOMPARE(content.windowTitle(), QString("Hoardex - Coins"));
    }

    // The grid takes the open database, its rows at the scaled height, and
    // keeps the sort the header shows.
    void updateList() {
        CDedorazor content(nullptr);
        CDataFile* data = content.datafile;
        for (const char* id : {"title", "country"}) {
            CDataFile::sdtype field;
            field.type = CDataFile::etString;
            field.fieldId = id;
            field.caption = id;
            field.inList = 1;
            // Read before the append, so the positions start at 1: title gets 1, country 2.
            field.listPos = data->doc.docHeader.size() + 1;
            data->doc.docHeader.append(field);
        }
        data->construcDataLine(data->doc.defaultLine);
        for (int i = 0; i < 5; ++i) {
            auto* r = new CDataFile::slinedata;
            data->construcDataLine(r);
            r->setStringValue(0, QString("Item %1").arg(i), CDataFile::etString, "title");
            data->doc.records.append(r);
        }
        data->setCFilePath("/nowhere");
        data->setCFileName("Grid.hx");
        data->genLocalData();
        // Set before UpdateList, which applies it; the 96 and 94 below are the values of the
        // "scale 1.5" row in gridGeometry_data.
        content.settings->uiScale = 1.5;
        content.UpdateList(false, false, QString());
        CDataGridView* grid = content.listWidget->gridView;
        QCOMPARE(grid->rowCount(), 5);
        QCOMPARE(grid->getRowsHeight(), 96);
        QCOMPARE(grid->iconSize().height(), 94);
        // At least 1, so the sort is on a column other than the first and cannot be mistaken for
        // one on section 0.
        const int last = grid->header->count() - 1;
        QVERIFY(last >= 1);
        grid->sortByColumn(last, Qt::DescendingOrder);
        content.UpdateList(true, false, QString());
        // The sort is stored as one number: the column in the low bits, with 0x10000 added for
        // this descending sort. Column 1 would give 0x10001.
        QCOMPARE(data->doc.sortState, 0x10000 | last);
        QCOMPARE(grid->header->sortIndicatorSection(), last);
        QCOMPARE(grid->header->sortIndicatorOrder(), Qt::DescendingOrder);
    }

    // Exactly one of grid and cards is visible after each switch.
    void gridOrCards() {
        CDedorazor content(nullptr);
        openSomething(content, "Views", false);
        content.OnThumb();
        // isHidden() tells whether the widget itself was hidden. isVisible() would be false for
        // both views here, since the window is never shown.
        QVERIFY(!content.listWidget->cardList->isHidden());
        QVERIFY(content.listWidget->gridView->isHidden());
        content.OnList();
        QVERIFY(content.listWidget->cardList->isHidden());
        QVERIFY(!content.listWidget->gridView->isHidden());
    }
};
HX_TEST(TestContent)
#include "tst_content.moc"
