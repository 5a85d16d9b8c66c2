// The Statistic Manager and its tile lists, driven through the lists' drop
// handlers with the payloads a drag carries.
#include "statistics/CStatsDlg.h"

#include "settings/CAppSettings.h"
#include "statistics/CSDLContainer.h"
#include "statistics/CSDLContainerWidget.h"
#include "statistics/CSDLItem.h"
#include "statistics/CStats.h"
#include "statistics/CStatsDlgWin.h"
#include "statistics/StatsFace.h"
#include "tests/common/HxTest.h"
#include "tests/statistics/StatsFixture.h"
#include "tests/widgets/ModalDriver.h"
#include "widgets/AweasomeComboBox.h"
#include "widgets/AweasomeListWidget.h"
#include "widgets/AweasomeSpinBox.h"
#include "widgets/CInfoDlg.h"
#include "widgets/CInfoDlgWin.h"

#include <QDrag>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>

using namespace statstest;
using DF = CDataFile;

namespace {

using Lists = CStatsDlg::ListIndex;

// Holds a database, a statistics pane over it and the manager dialog working on that same pane.
// The dialog gets &stats, so a test can edit through dlg and read the outcome straight from
// stats.settings and stats.results. The settings object is only pointed to and has to outlive the
// struct.
struct Manager {
    // The captions "Quantity" and "QUANTITY" differ only in case, so a test can tell from the
    // field id, qty or qty2, which of the two a caption search settled on.
    explicit Manager(CAppSettings* settings)
        : db(makeDatabase({{DF::etCategory, "cat", "Category", {"a", "b"}},
                           {DF::etNumber, "price", "Price"},
                           {DF::etInteger, "qty", "Quantity"},
                           {DF::etInteger, "qty2", "QUANTITY"},
                           {DF::etString, "title", "Title"}})),
          stats(db.get(), settings) {
        // Only "cat" is filled, giving two records in group a and one in group b. The records
        // exist before the dialog is built.
        for (const char* v : {"a", "b", "a"}) {
            setValue(db.get(), addRecord(db.get()), "cat", QString::fromLatin1(v));
        }
        stats.show();
        frame = std::make_unique<CStatsDlgWin>(db.get(), settings, &stats, nullptr);
        dlg = frame->getContent();
        frame->show();
    }
    CSDLContainerWidget* body(int list) const { return dlg->lists.at(list)->getWidget(); }
    // Reads the pane's current setting and not the tiles in the dialog, so a match shows that a
    // drop reached the setting as well as the list.
    QList<int> kinds() const {
        QList<int> out;
        for (const itemStats& i : stats.settings.at(stats.currentSetting).items) {
            out << i.kind;
        }
        return out;
    }
    // Drags tile `row` of list `from` onto list `to` at pos; the drop goes
    // through the target's handlers as a drag would take it.
    Qt::DropAction drag(int from, int row, int to, QPoint pos = QPoint(20, 200)) {
        CSDLContainerWidget* source = body(from);
        CSDLContainerWidget* target = body(to);
        // Stands in for the mouse press that begins a drag. The centre of the tile's geometry
        // keeps the point well inside that tile and off its neighbours.
        source->pressPos = source->items.at(row)->geometry().center();
        Qt::DropAction result = Qt::IgnoreAction;
        // The runner takes the place of the interactive drag loop, so the whole drag finishes
        // inside startDrag() with no real mouse. It returns the action to the source just as a
        // finished drag would, which lets the source keep, remove or restore its tile.
        source->dragRunner = [&](QDrag* drag) {
            // The target is asked first, as on a real drag enter. On refusal dropPayload() is not
            // called and result keeps its initial IgnoreAction.
            if (!target->acceptsDrag(drag->mimeData())) {
                return Qt::IgnoreAction;
            }
            result = target->dropPayload(drag->mimeData(), pos, source) ? Qt::MoveAction : Qt::IgnoreAction;
            return result;
        };
        source->startDrag();
        // The lambda captures locals of this call by reference, so it must not stay in the source
        // after the return.
        source->dragRunner = nullptr;
        return result;
    }

    // The order of the members matters. They are destroyed from the last to the first, so the
    // dialog goes before the pane it edits, and the pane before the database it reads.
    std::unique_ptr<CDataFile> db;
    CStats stats;
    std::unique_ptr<CStatsDlgWin> frame;
    // Points to the content of frame and is not owned here. It dangles once frame is reset.
    CStatsDlg* dlg = nullptr;
};

} // namespace

// Each test builds its own Manager, so tiles and settings start afresh, while m_settings is shared
// by all tests of the class.
class TestStatsManager : public QObject {
    Q_OBJECT
    CAppSettings m_settings;

private slots:
    // The manager opens centred over the main window, kept on the screen.
    void placedOverTheWindow_data() {
        QTest::addColumn<QRect>("window");
        QTest::addColumn<QPoint>("expected");
        // The expected points follow QRect::center(), which rounds down from the inclusive right
        // edge: (200 + 1199) / 2 = 699, less half of 580, gives 409. Likewise (100 + 799) / 2 =
        // 449, less 265, gives 184.
        QTest::addRow("centred in the window") << QRect(200, 100, 1000, 700) << QPoint(409, 184);
        QTest::addRow("window at the screen's corner") << QRect(0, 0, 1440, 900) << QPoint(429, 184);
        // Centring would give x = 1499 - 290 = 1209. The last x at which 580 pixels still fit on a
        // screen 1440 wide is 860.
        QTest::addRow("window past the right edge") << QRect(1200, 300, 600, 400) << QPoint(860, 234);
        // Here both coordinates come out negative, 159 - 290 and 109 - 265, and are held at 0.
        QTest::addRow("window smaller, near the top") << QRect(10, 10, 300, 200) << QPoint(0, 0);
    }
    void placedOverTheWindow() {
        QFETCH(QRect, window);
        QFETCH(QPoint, expected);
        QCOMPARE(StatsFace::placeOver(QSize(580, 530), window, QRect(0, 0, 1440, 900)), expected);
    }

    void opensOnTheStoredSettings() {
        Manager m(&m_settings);
        QCOMPARE(m.frame->size(), QSize(580, 530));
        QCOMPARE(m.dlg->size(), QSize(580, 530));
        QCOMPARE(m.frame->windowTitle(), QStringLiteral("Statistic Manager"));
        // The stored setting starts with eight items of kinds 0 to 7. Later tests count from this
        // number.
        QCOMPARE(m.body(Lists::FieldOrder)->items.size(), 8);
        QCOMPARE(m.body(Lists::AvailableFields)->items.size(), 15);
        QVERIFY(!m.dlg->deleteButton->isEnabled());
        // With no tile selected yet, the style list is hidden and the name cannot be edited.
        QVERIFY(m.dlg->styleList->isHidden());
        QVERIFY(!m.dlg->nameEdit->isEnabled());
        // Templates take the last field captioned "quantity" in any case and
        // the first numeric field as their source.
        for (const CSDLItem* tile : m.body(Lists::AvailableFields)->items) {
            QVERIFY(tile->keepOnDrag);
            QCOMPARE(tile->spare2, 1);
            QCOMPARE(tile->quantityField, QStringLiteral("qty2"));
            QCOMPARE(tile->valueField, QStringLiteral("price"));
            QCOMPARE(tile->size(), QSize(150, 44));
        }
        QCOMPARE(m.dlg->quantityList->itemText(0), QStringLiteral("None"));
        QCOMPARE(m.dlg->groupList->count(), 1);
        // The database has three numeric fields: price, qty and qty2.
        QCOMPARE(m.dlg->valueList->count(), 3);
    }

    void templateDragAddsACopy() {
        Manager m(&m_settings);
        QSignalSpy presses(m.dlg->lists.at(Lists::FieldOrder), &CSDLContainer::signalPress);
        // A template's row equals its kind, so the enum value serves as the row to drag. Rows are
        // 48 pixels high, so a drop at y = 60 falls in row 60 / 48 = 1, and kind 8 lands between 0
        // and 1.
        QCOMPARE(m.drag(Lists::AvailableFields, CStats::PieChart, Lists::FieldOrder, QPoint(20, 60)), Qt::MoveAction);
        QCOMPARE(presses.count(), 1);
        QCOMPARE(m.body(Lists::AvailableFields)->items.size(), 15);
        QCOMPARE(m.kinds(), (QList<int>{0, 8, 1, 2, 3, 4, 5, 6, 7}));
        const CSDLItem* copy = m.body(Lists::FieldOrder)->items.at(1);
        // The flag that keeps a template in its list must not pass to the copy, or the copy could
        // not be moved out of the setting later.
        QVERIFY(!copy->keepOnDrag);
        QCOMPARE(copy->spare2, 1);
        QCOMPARE(copy->quantityField, QStringLiteral("qty2"));
        QVERIFY(!copy->isHidden());
        // The same template can be added again; the pane is recomputed.
        // Below the last tile (row 9 of a body 480 high): appended.
        m.drag(Lists::AvailableFields, CStats::PieChart, Lists::FieldOrder, QPoint(20, 470));
        QCOMPARE(m.kinds().size(), 10);
        QCOMPARE(m.stats.results.size(), 10);
        QCOMPARE(m.stats.results.at(9).kind, int(CStats::PieChart));
    }

    void trashRemovesAndGivesBack() {
        Manager m(&m_settings);
        QSignalSpy trashPresses(m.dlg->lists.at(Lists::Trash), &CSDLContainer::signalPress);
        m.drag(Lists::FieldOrder, 0, Lists::Trash, QPoint(20, 10));
        QCOMPARE(trashPresses.count(), 1);
        QCOMPARE(m.kinds(), (QList<int>{1, 2, 3, 4, 5, 6, 7}));
        QCOMPARE(m.body(Lists::Trash)->items.size(), 1);
        QCOMPARE(m.body(Lists::FieldOrder)->items.size(), 7);
        // Between two ordinary lists the tile moves and is not copied. At y = 100 the row is 100 /
        // 48 = 2, so kind 0 comes back as the third item and not at its old place.
        m.drag(Lists::Trash, 0, Lists::FieldOrder, QPoint(20, 100));
        QCOMPARE(m.kinds(), (QList<int>{1, 2, 0, 3, 4, 5, 6, 7}));
        QVERIFY(m.body(Lists::Trash)->items.isEmpty());
    }

    void refusedDropPutsTheTileBack() {
        Manager m(&m_settings);
        // The pointer is kept so that the check below proves the very same tile returned to its
        // row, not a new one built from the payload.
        CSDLItem* tile = m.body(Lists::FieldOrder)->items.at(2);
        QSignalSpy presses(m.dlg->lists.at(Lists::AvailableFields), &CSDLContainer::signalPress);
        QCOMPARE(m.drag(Lists::FieldOrder, 2, Lists::AvailableFields), Qt::IgnoreAction);
        QCOMPARE(presses.count(), 0);
        QCOMPARE(m.body(Lists::FieldOrder)->items.at(2), tile);
        QVERIFY(!tile->isHidden());
        QCOMPARE(m.kinds(), (QList<int>{0, 1, 2, 3, 4, 5, 6, 7}));
        QCOMPARE(m.body(Lists::AvailableFields)->items.size(), 15);
    }

    void dropFromAnotherWidgetMakesNoTile() {
        Manager m(&m_settings);
        CSDLItem tile(&m_settings);
        tile.kind = 3;
        QMimeData data;
        data.setData(CSDLContainerWidget::mimeType, CSDLContainerWidget::payloadOf(&tile));
        // The payload is complete and valid here. Only the source differs, being a plain widget
        // and not one of the tile lists.
        QWidget stranger;
        QVERIFY(!m.body(Lists::FieldOrder)->dropPayload(&data, QPoint(20, 20), &stranger));
        QCOMPARE(m.body(Lists::FieldOrder)->items.size(), 8);
        // A cut-short payload is refused as well.
        data.setData(CSDLContainerWidget::mimeType, CSDLContainerWidget::payloadOf(&tile).left(13));
        // The source is now a proper list, so the payload alone can cause the refusal. Its first
        // three values take 12 bytes, so 13 bytes end inside the fourth.
        QVERIFY(!m.body(Lists::FieldOrder)->dropPayload(&data, QPoint(20, 20), m.body(Lists::Trash)));
        QCOMPARE(m.body(Lists::FieldOrder)->items.size(), 8);
    }

    void selectingShowsTheControlsOfTheKind_data() {
        // The kind is also the template's row in the list of available fields. The words in
        // "shown" must stand in the order of the controls table in the test, since the two are
        // compared as one joined string.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("styles");
        QTest::addColumn<QString>("shown");
        QTest::addRow("figure") << 0 << QStringList{"2D", "3D", "2D-lines", "3D-lines"} << "colour";
        QTest::addRow("pie") << 8 << QStringList{"2D", "3D", "Toroid"} << "group quantity";
        QTest::addRow("line") << 9 << QStringList{"2D", "3D", "2D Filled"} << "colour group quantity sort";
        QTest::addRow("bar") << 10 << QStringList{"2D", "3D"} << "colour group quantity sort";
        QTest::addRow("summation") << 11 << QStringList{"2D", "3D", "2D-lines", "3D-lines"}
                                   << "colour quantity value format";
        QTest::addRow("script") << 14 << QStringList{"2D", "3D", "2D-lines", "3D-lines"} << "colour format script";
    }
    void selectingShowsTheControlsOfTheKind() {
        QFETCH(int, kind);
        QFETCH(QStringList, styles);
        QFETCH(QString, shown);
        Manager m(&m_settings);
        // A drop at y = 10 falls in row 0, so the new tile is found at index 0 and the stored ones
        // move down.
        m.drag(Lists::AvailableFields, kind, Lists::FieldOrder, QPoint(20, 10));
        CSDLItem* tile = m.body(Lists::FieldOrder)->items.at(0);
        m.dlg->OnItemSelected(tile);
        QCOMPARE(m.dlg->currentItem, tile);
        QVERIFY(tile->selected);
        QStringList offered;
        for (int i = 0; i < m.dlg->styleList->count(); ++i) {
            offered << m.dlg->styleList->itemText(i);
        }
        QCOMPARE(offered, styles);
        QStringList visible;
        const std::pair<const char*, QWidget*> controls[] = {
            {"colour", m.dlg->colorList}, {"group", m.dlg->groupList},   {"quantity", m.dlg->quantityList},
            {"value", m.dlg->valueList},  {"format", m.dlg->formatList}, {"sort", m.dlg->sortList},
            {"script", m.dlg->scriptLine}};
        for (const auto& [name, widget] : controls) {
            // isHidden() tells whether the control itself was hidden, whatever the state of its
            // parents, which isVisible() would mix in.
            if (!widget->isHidden()) {
                visible << QString::fromLatin1(name);
            }
        }
        QCOMPARE(visible.join(QLatin1Char(' ')), shown);
        // A pie shows only two of these lists, and they move up to y = 162 and 208. The other
        // kinds leave the quantity list at y = 300, which is checked even for those that hide it.
        if (kind == 8) {
            QCOMPARE(m.dlg->groupList->pos(), QPoint(400, 162));
            QCOMPARE(m.dlg->quantityList->pos(), QPoint(400, 208));
        } else {
            QCOMPARE(m.dlg->quantityList->pos(), QPoint(400, 300));
        }
    }

    void editsRebuildTheSettingAtOnce() {
        Manager m(&m_settings);
        CSDLItem* tile = m.body(Lists::FieldOrder)->items.at(1);
        m.dlg->OnItemSelected(tile);
        m.dlg->nameEdit->setText(QStringLiteral("Pictures"));
        // QLineEdit::setText() emits textChanged but not textEdited, so the signal that typing
        // would send is emitted by hand.
        emit m.dlg->nameEdit->textEdited(QStringLiteral("Pictures"));
        m.dlg->colorList->setCurrentIndex(4);
        m.dlg->widthBox->setValue(3000);
        // The second value must not raise the stored width, which is still 3000 below.
        m.dlg->widthBox->setValue(5000);
        // Taken after the edits and not used past the next drag, because changes to the list
        // rebuild the items and would leave the reference dangling.
        const itemStats& item = m.stats.settings.at(0).items.at(1);
        QCOMPARE(item.name, QStringLiteral("Pictures"));
        QCOMPARE(item.colorIndex, 4);
        QCOMPARE(item.width, 3000);
        QCOMPARE(m.stats.results.at(1).name, QStringLiteral("Pictures"));
        // A tile of "Trash" can be edited without touching the setting.
        m.drag(Lists::FieldOrder, 0, Lists::Trash, QPoint(20, 10));
        // The drag cleared the selection, although the tile selected before was not the one
        // dragged.
        QVERIFY(!m.dlg->currentItem);
        m.dlg->OnItemSelected(m.body(Lists::Trash)->items.at(0));
        m.dlg->colorList->setCurrentIndex(7);
        QCOMPARE(m.kinds(), (QList<int>{1, 2, 3, 4, 5, 6, 7}));
        QCOMPARE(m.body(Lists::Trash)->items.at(0)->colorIndex, 7);
        // Pressing a template selects nothing.
        QTest::mouseClick(m.body(Lists::AvailableFields)->items.at(0), Qt::LeftButton);
        // The click leaves the earlier selection in place and does not clear it.
        QCOMPARE(m.dlg->currentItem, m.body(Lists::Trash)->items.at(0));
    }

    void newSettingNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("added");
        QTest::addRow("empty is refused") << "" << false;
        QTest::addRow("blanks are a name") << "   " << true;
        // Names need not be unique, so a setting has to be told apart by its index.
        QTest::addRow("a name that exists") << "Default" << true;
    }
    void newSettingNames() {
        QFETCH(QString, name);
        QFETCH(bool, added);
        Manager m(&m_settings);
        bool refused = false;
        // The handler is set up before slotAddSetting(), because that call does not return until
        // its modal box is closed.
        hxtest::whenModal<CInfoDlgWin>([&](CInfoDlgWin* box) {
            box->findChild<QLineEdit*>(QStringLiteral("settingName"))->setText(name);
            if (name.isEmpty()) {
                // For an empty name a second box reports the error. Its handler has to be waiting
                // before OnOk() is called, for the same reason as the outer one.
                hxtest::whenModal<CInfoDlgWin>([&](CInfoDlgWin* info) {
                    refused = info->getContent()->textLabel->text() == QLatin1String("Wrong name!");
                    info->getContent()->OnOk();
                });
            }
            box->getContent()->OnOk();
        });
        m.dlg->slotAddSetting();
        QCOMPARE(refused, !added);
        QCOMPARE(m.stats.settings.size(), added ? 2 : 1);
        if (added) {
            QCOMPARE(m.stats.currentSetting, 1);
            QCOMPARE(m.stats.settings.at(1).name, name);
            QVERIFY(m.body(Lists::FieldOrder)->items.isEmpty());
            // Deleting becomes possible with the second setting. With a single one the button
            // stays disabled.
            QVERIFY(m.dlg->deleteButton->isEnabled());
            QCOMPARE(m.dlg->settingsList->currentRow(), 1);
        }
    }

    void deleteAndSelectSettings() {
        Manager m(&m_settings);
        // The setting is added to the pane directly, bypassing the dialog, so the matching row is
        // added by hand. Rows of settingsList and indices of stats.settings must agree.
        m.stats.addNewSetting(QStringLiteral("Two"), 0);
        m.dlg->settingsList->addItem(QStringLiteral("Two"));
        m.drag(Lists::FieldOrder, 0, Lists::Trash, QPoint(20, 10));
        m.dlg->settingsList->setCurrentRow(1);
        QCOMPARE(m.stats.currentSetting, 1);
        QVERIFY(m.body(Lists::FieldOrder)->items.isEmpty());
        // "Trash" belongs to the dialog and not to a setting, so its tile survives the switch.
        QCOMPARE(m.body(Lists::Trash)->items.size(), 1);
        QVERIFY(m.dlg->deleteButton->isEnabled());
        hxtest::whenModal<CInfoDlgWin>([](CInfoDlgWin* box) { box->getContent()->OnOk(); });
        m.dlg->slotDelSetting();
        QCOMPARE(m.stats.settings.size(), 1);
        QCOMPARE(m.stats.currentSetting, 0);
        QVERIFY(!m.dlg->deleteButton->isEnabled());
        // Seven and not eight: the first setting comes back as it was edited before the switch.
        QCOMPARE(m.body(Lists::FieldOrder)->items.size(), 7);
    }

    void okStoresCancelAndCloseDiscard_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("stored");
        QTest::addRow("Ok") << "ok" << true;
        QTest::addRow("Cancel") << "cancel" << false;
        QTest::addRow("close box") << "close" << false;
    }
    void okStoresCancelAndCloseDiscard() {
        QFETCH(QString, how);
        QFETCH(bool, stored);
        Manager m(&m_settings);
        // The stored form is compared with this copy, taken before the dialog changes anything.
        const QStringList before = m.db->doc.statDiagrams;
        // Filling the database may have set the flag. Cleared here, it shows only what the dialog
        // does.
        m.db->localData.modified = false;
        m.drag(Lists::FieldOrder, 0, Lists::Trash, QPoint(20, 10));
        if (how == QLatin1String("ok")) {
            m.dlg->OnOk();
        } else if (how == QLatin1String("cancel")) {
            m.dlg->OnExit();
        } else {
            m.frame->close();
        }
        // Destroying the dialog first shows that the outcome lasts without it. From here on m.dlg
        // must not be used.
        m.frame.reset();
        QCOMPARE(m.db->localData.modified, stored);
        QCOMPARE(m.db->doc.statDiagrams != before, stored);
        // The drag changed the live setting at once, so leaving without Ok has to bring back the
        // eighth item, and the results have to follow.
        QCOMPARE(m.kinds().size(), stored ? 7 : 8);
        QCOMPARE(m.stats.results.size(), stored ? 7 : 8);
    }

    void keysDoNotCloseTheDialog() {
        Manager m(&m_settings);
        m.frame->show();
        // By default a QDialog rejects on Escape and lets Enter press its default button.
        // Visibility is checked after each key, so a failure points to the key that caused it.
        for (int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
            QTest::keyClick(m.frame.get(), Qt::Key(key));
            QVERIFY(m.frame->isVisible());
        }
    }

    void tilesLayOut() {
        Manager m(&m_settings);
        CSDLContainerWidget* body = m.body(Lists::FieldOrder);
        QCOMPARE(body->width(), 158);
        // Eight tiles and one spare row make 432 pixels, but the body is at least as high as its
        // parent, so drops below the last tile still reach it.
        QCOMPARE(body->height(), std::max(9 * 48, body->parentWidget()->height()));
        for (int i = 0; i < body->items.size(); ++i) {
            // A tile is 44 pixels high in a row of 48, with 4 pixels above it: tile 2 belongs at y
            // = 100.
            QCOMPARE(body->items.at(i)->target, QPoint(6, i * 48 + 4));
        }
        body->prepareItemPlace(10, 100);
        // The gap kept open for a drop is a null entry in items, here at row 100 / 48 = 2. Code
        // that walks the list during a drag has to expect it.
        QCOMPARE(body->items.indexOf(nullptr), 2);
        body->prepareItemPlace(0, 100);
        QCOMPARE(body->items.indexOf(nullptr), -1);
    }

    void payloadCarriesFourteenValues() {
        CSDLItem tile(&m_settings);
        tile.kind = 9;
        tile.spare1 = 7;
        tile.spare2 = 1;
        // Brackets and a comma in the text must come through unchanged.
        tile.text = QStringLiteral("Line [,]");
        tile.diagram = 1;
        tile.colorIndex = 17;
        tile.groupField = QStringLiteral("cat");
        tile.width = 3000;
        tile.valueField = QStringLiteral("price");
        tile.quantityField = QStringLiteral("qty");
        tile.outputFormat = 3;
        tile.script = QStringLiteral("DB.outRes(1)");
        tile.styleIndex = 2;
        tile.sortIndex = 3;
        // Selection and keepOnDrag are set here only to show that they are not carried: the copy
        // below has both false.
        tile.selected = true;
        tile.keepOnDrag = true;
        CSDLItem copy(&m_settings);
        QVERIFY(CSDLContainerWidget::readPayload(CSDLContainerWidget::payloadOf(&tile), &copy));
        const QByteArray a = CSDLContainerWidget::payloadOf(&tile);
        // Writing the copy out again and comparing the bytes covers all carried values in one
        // check.
        QCOMPARE(CSDLContainerWidget::payloadOf(&copy), a);
        QVERIFY(!copy.selected);
        QVERIFY(!copy.keepOnDrag);
        // Big-endian int32 kind first, then spare1 and spare2.
        QCOMPARE(a.left(12), QByteArray::fromHex("000000090000000700000001"));
    }

    void freeTileForTheFormulaEditor() {
        CSDLItem tile(&m_settings);
        // Kind 0 is a real kind, so a tile without one is marked by -1.
        QCOMPARE(tile.kind, -1);
        QVERIFY(tile.text.isEmpty());
        QVERIFY(!tile.timerRunning());
    }
};

HX_TEST(TestStatsManager)
#include "tst_statsmanager.moc"
