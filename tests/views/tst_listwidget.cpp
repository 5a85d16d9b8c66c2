// The item views container: the grid stack it builds, the card list sharing
// its proxy and selection, the scale popups, the row height and drops.
#include "tests/common/HxTest.h"
#include "tests/views/GridFixture.h"
#include "settings/CAppSettings.h"
#include "views/CDataGridView.h"
#include "views/CListView.h"
#include "views/CListWidget.h"
#include "views/CMenu.h"
#include "views/CTableWidgetItem.h"
#include "views/DataGridModel.h"
#include "views/CGridDelegate.h"
#include "views/PixLabel.h"
#include "views/iconDelegate.h"
#include "widgets/AweasomePushButton.h"

#include <QLabel>
#include <QMimeData>
#include <QSignalSpy>
#include <QSlider>

using DF = CDataFile;

namespace {

// A drop reaches the widget that accepted the drag's entry.
void dropOn(QWidget* target, QMimeData* mime) {
    // Both events only borrow the mime data, and sendEvent delivers each before it returns, so a
    // caller may keep the data on its stack.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
}

// The list is given pointers to the settings, the fixture's data file and the condition, and its
// ask function captures this. It is therefore declared last, so that it is destroyed before what
// it points to, and a Pane has to stay where it was built.
struct Pane {
    GridFixture fx;
    CAppSettings settings;
    DF::sFormulaElement condition;
    QStringList asked;
    bool answer = true;
    std::unique_ptr<CListWidget> list;
    // The columns are finished before records are added. The three names are deliberately out of
    // order, so a sort by column 0 visibly moves them: pear, apple, leek becomes apple, leek,
    // pear.
    Pane() {
        fx.addColumn(DF::etString, "name");
        fx.addColumn(DF::etIcon, "icon");
        fx.finish();
        for (const char* name : {"pear", "apple", "leek"}) {
            fx.setText(fx.addRecord(), 0, name);
        }
        list = std::make_unique<CListWidget>(nullptr, &settings, fx.df.get(), &condition, nullptr);
        // The answer is read when the question is put and not when the function is set, so a test
        // can still change it after the Pane is built, as drops() does.
        list->setAskFunction([this](const QString& text) {
            asked << text;
            return answer;
        });
        list->gridView->updateGridView();
        list->resize(400, 300);
    }
    // fromLocalFile only builds a URL and does not look at the disk, so the paths a test passes
    // here need not exist.
    void drop(const QStringList& files) {
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString& f : files) {
            urls << QUrl::fromLocalFile(f);
        }
        mime.setUrls(urls);
        dropOn(list.get(), &mime);
    }
};

} // namespace

class TestListWidget : public QObject {
    Q_OBJECT
private slots:
    void builtAsTheMainWindowExpects() {
        Pane p;
        CListWidget& l = *p.list;
        l.show();
        QVERIFY(QTest::qWaitForWindowExposed(&l));
        QVERIFY(!l.gridView->isHidden());
        QVERIFY(l.cardList->isHidden());
        QCOMPARE(l.gridView->rowCount(), 3);
        // These two checks compare pointers: both views hold the same model object and the same
        // selection object, so nothing has to copy a sort or a selection from one view to the
        // other.
        QCOMPARE(l.cardList->model(), l.gridView->model());
        QCOMPARE(l.cardList->selectionModel(), l.gridView->selectionModel());
        // Column 1 is the Pane's icon column. A delegate set for a column takes precedence over
        // the view's general one, which the next check looks at. The casts are there because
        // QCOMPARE wants the same type on both sides.
        QCOMPARE(l.gridView->itemDelegateForColumn(1), static_cast<QAbstractItemDelegate*>(l.thumbDelegate));
        QCOMPARE(l.gridView->itemDelegate(), static_cast<QAbstractItemDelegate*>(l.gridDelegate));
        QCOMPARE(l.cardScaleSlider->minimum(), 25);
        QCOMPARE(l.cardScaleSlider->maximum(), 400);
        QCOMPARE(l.cardScaleSlider->value(), 100);
        QCOMPARE(l.cardScaleLabel->text(), QStringLiteral("100%"));
        QCOMPARE(l.rowHeightSlider->minimum(), 22);
        QCOMPARE(l.rowHeightSlider->maximum(), 176);
        QCOMPARE(l.rowHeightLabel->text(), QStringLiteral("  22 px  "));
        QCOMPARE(l.scaleBox->objectName(), QStringLiteral("slinderContainer"));
        QCOMPARE(l.scaleMark->size(), QSize(150, 31));
        // The mark is 31 px high, so y = 30 is its last row. The three probes pin its outline:
        // opaque in the top row at x = 31, opaque in the bottom row at x = 27, and clear just one
        // pixel above that.
        QCOMPARE(l.scaleMark->pixelColor(31, 0).alpha(), 255);
        QCOMPARE(l.scaleMark->pixelColor(27, 30).alpha(), 255);
        QCOMPARE(l.scaleMark->pixelColor(27, 29).alpha(), 0);
        // Of the 400 x 300 the Pane gives the list, the grid gets the full width and all but 6 px
        // of the height. The window has to be exposed first, because a layout need not have been
        // applied before the show.
        QCOMPARE(l.gridView->size(), QSize(400, 294));
    }

    void pixelSizeText_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("text");
        // A number below 100 gets two leading spaces and one of three digits gets none; 99 and 100
        // are the two sides of that limit.
        QTest::addRow("small") << 22 << "  22 px  ";
        QTest::addRow("99") << 99 << "  99 px  ";
        QTest::addRow("100") << 100 << "100 px  ";
    }
    void pixelSizeText() {
        QFETCH(int, n);
        QFETCH(QString, text);
        PixLabel label;
        label.setPixelSizeText(n);
        QCOMPARE(label.text(), text);
    }

    void sharedSelectionAndOrder() {
        Pane p;
        // The selection is made through the grid and read through the card list, so the check
        // fails if each view had a selection model of its own.
        p.list->gridView->selectRow(1);
        QVERIFY(p.list->cardList->selectionModel()->isRowSelected(1, QModelIndex()));
        p.list->gridView->model()->sort(0);
        QCOMPARE(p.list->cardList->model()->index(0, 0).data().toString(), QStringLiteral("apple"));
    }

    void rowHeight() {
        Pane p;
        p.settings.uiScale = 1.5;
        p.fx.df->doc.thumbCount = 2;
        // Cleared after the fixture's changes, so that the check further down shows that it was
        // the height change that marked the data as modified.
        p.fx.df->localData.modified = false;
        // The owner's slot, as the main window wires it.
        int base = 22;
        // The value is stored before it is applied, so that a height source asked during
        // applyGridRowHeight gives the new height, 44, and not the old 22.
        connect(p.list->rowHeightSlider, &QSlider::valueChanged, p.list.get(), [&](int v) {
            base = v;
            p.list->applyGridRowHeight(v);
        });
        p.list->setRowHeightSource([&] { return base; });
        // A slider signals only when its value changes, so the test needs a height other than the
        // one it starts from.
        p.list->rowHeightSlider->setValue(44);
        QCOMPARE(base, 44);
        // The slider and the source work in unscaled pixels, while rows and label use scaled ones:
        // 44 * 1.5 = 66. The icons are 2 px lower than the row, hence 64.
        QCOMPARE(p.list->gridView->getRowsHeight(), 66);
        QCOMPARE(p.list->gridView->rowHeight(0), 66);
        QCOMPARE(p.list->gridView->iconSize(), QSize(158, 64));
        QCOMPARE(p.list->rowHeightLabel->text(), QStringLiteral("  66 px  "));
        QVERIFY(p.fx.df->localData.modified);
        p.list->gridView->updateGridView();
        QCOMPARE(p.list->gridView->rowHeight(2), 66); // rows after a reset too
    }

    // Rows get the height that resizing them to their contents gives, from
    // one row measured, also where the painters' height is below what the
    // header needs; rows a reset makes take it too.
    void rowHeightsAsByContents_data() {
        QTest::addColumn<int>("height");
        // A value of -1 leaves the header's minimum section size as the grid has it; 1 lets rows
        // shrink to practically any height, so that the height asked for decides.
        QTest::addColumn<int>("minimumSection");
        QTest::addRow("tiny rows, the header's minimum") << 4 << -1;
        QTest::addRow("the least stored height") << 16 << 1;
        QTest::addRow("the start height") << 22 << 1;
        QTest::addRow("the default") << 64 << 1;
        QTest::addRow("the largest") << 176 << 1;
        // 264 is the largest height, 176, at an interface scale of 1.5.
        QTest::addRow("scaled") << 264 << 1;
    }
    void rowHeightsAsByContents() {
        QFETCH(int, height);
        QFETCH(int, minimumSection);
        Pane p;
        // With the Pane's three records this makes 43 rows. The long names give sizing by contents
        // a reason to arrive at other heights than the fixed one, should wrapped text count.
        for (int i = 0; i < 40; ++i) {
            p.fx.setText(p.fx.addRecord(), 0, QStringLiteral("a longer name that wraps %1").arg(i));
        }
        CDataGridView* grid = p.list->gridView;
        if (minimumSection > 0) {
            grid->verticalHeader()->setMinimumSectionSize(minimumSection);
        }
        grid->updateGridView();
        grid->show();
        grid->setRowsHeight(height);
        // The heights are copied out because resizeRowsToContents below overwrites them in the
        // same header.
        QVector<int> fixed;
        for (int r = 0; r < grid->rowCount(); ++r) {
            fixed << grid->rowHeight(r);
        }
        // What the grid did before: each row sized to its contents.
        grid->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
        grid->resizeRowsToContents();
        QVector<int> byContents;
        for (int r = 0; r < grid->rowCount(); ++r) {
            byContents << grid->rowHeight(r);
        }
        QCOMPARE(fixed, byContents);
        // Sizing by contents has changed the header's mode and its rows, so the fixed height is
        // set again before testing that a row added later takes it.
        grid->setRowsHeight(height);
        p.fx.setText(p.fx.addRecord(), 0, QStringLiteral("added"));
        grid->updateGridView();
        QCOMPARE(grid->rowHeight(grid->rowCount() - 1), byContents.first());
    }

    void rowHeightPopup() {
        Pane p;
        p.settings.uiScale = 2;
        // The size and position are fixed because the popup's expected place is worked out from
        // the button's top left corner and its height of 30.
        AweasomePushButton button(nullptr, fa::noGlyph, Qt::black, 0.5, false, false);
        button.resize(40, 30);
        button.move(100, 50);
        button.show();
        CListWidget::ScaleAnchors anchors;
        anchors.rowHeightButton = &button;
        p.list->setScaleAnchors(anchors);
        p.list->setRowHeightSource([] { return 50; });
        // The spy is in place before the popup opens: loading the stored height into the slider
        // must not look like a change made by the user, or opening the menu would already write a
        // height.
        QSignalSpy moved(p.list->rowHeightSlider, &QSlider::valueChanged);
        p.list->slotPopupScaleGrid();
        QCOMPARE(moved.count(), 0);
        QCOMPARE(p.list->rowHeightSlider->value(), 50);
        // The slider shows the stored 50, the label the scaled 50 * 2 = 100, which has three
        // digits and so no leading spaces.
        QCOMPARE(p.list->rowHeightLabel->text(), QStringLiteral("100 px  "));
        QVERIFY(!p.list->rowHeightSlider->isHidden());
        QVERIFY(p.list->cardScaleSlider->isHidden());
        QTRY_VERIFY_WITH_TIMEOUT(p.list->scaleMenu->getIsShowed(), 5000);
        const QPoint corner = button.mapToGlobal(QPoint(0, 0));
        // The menu is aligned with the button's left edge; 0.7 * 30 + 19 = 40 puts it 40 px below
        // the button's top, which is 10 px under its lower edge.
        QCOMPARE(p.list->scaleMenu->pos(), QPoint(corner.x(), int(corner.y() + 0.7 * 30) + 19));
        QSignalSpy hidden(p.list->scaleMenu, &CMenu::hideEventSignal);
        p.list->scaleMenu->hide();
        QCOMPARE(hidden.count(), 1);
        QVERIFY(!p.list->scaleMenu->getIsShowed());

        p.list->slotPopupScaleThumbs(); // no card view button: nothing pops up
        // The sliders are swapped even though the menu stays closed, so the choice of slider does
        // not depend on an anchor being there.
        QVERIFY(!p.list->cardScaleSlider->isHidden());
        QVERIFY(p.list->rowHeightSlider->isHidden());
        QVERIFY(!p.list->scaleMenu->isVisible());
    }

    void drops_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("questions");
        QTest::addColumn<QStringList>("emitted");
        // One question covers the whole drop, the text file is left out, and the images keep their
        // order and the case of their names.
        QTest::addRow("two images and a text")
            << QStringList{"/tmp/a.JPG", "/tmp/notes.txt", "/tmp/b.jpeg"} << true << 1
            << QStringList{"/tmp/a.JPG", "/tmp/b.jpeg"};
        QTest::addRow("every kind") << QStringList{"/x/1.bmp", "/x/2.GIF", "/x/3.png", "/x/4.Tif", "/x/5.tiff"}
                                    << true << 1
                                    << QStringList{"/x/1.bmp", "/x/2.GIF", "/x/3.png", "/x/4.Tif", "/x/5.tiff"};
        // "/tmp/jpg" has the name of an image type but no suffix, so it does not count as an image
        // and no question is asked.
        QTest::addRow("text only") << QStringList{"/tmp/notes.txt", "/tmp/jpg"} << true << 0 << QStringList();
        QTest::addRow("answered no") << QStringList{"/tmp/a.png"} << false << 1 << QStringList();
    }
    void drops() {
        QFETCH(QStringList, files);
        QFETCH(bool, answer);
        QFETCH(int, questions);
        QFETCH(QStringList, emitted);
        Pane p;
        p.answer = answer;
        QSignalSpy spy(p.list.get(), &CListWidget::pleaseCrateItemsFromImages);
        p.drop(files);
        QCOMPARE(p.asked.size(), questions);
        // first() needs a non-empty list, so the wording is checked only where a question was
        // expected.
        if (questions) {
            QCOMPARE(p.asked.first(), QStringLiteral("Create item(s) from images?"));
        }
        QCOMPARE(spy.count(), emitted.isEmpty() ? 0 : 1);
        if (!emitted.isEmpty()) {
            QCOMPARE(spy.at(0).at(0).toStringList(), emitted);
        }
    }

    void dropWithoutFields() {
        GridFixture fx;
        fx.finish();
        CAppSettings settings;
        DF::sFormulaElement condition;
        CListWidget list(nullptr, &settings, fx.df.get(), &condition, nullptr);
        bool asked = false;
        // The assignment is also the return value, so the function would answer yes: only the lack
        // of fields keeps the question from being asked for this image.
        list.setAskFunction([&](const QString&) { return asked = true; });
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile("/tmp/a.png")});
        dropOn(&list, &mime);
        QVERIFY(!asked);
    }

    void returnOpensLastSelected() {
        Pane p;
        // The spy stores signal arguments as QVariant, which needs the pointer type registered to
        // read it back below.
        qRegisterMetaType<CTableWidgetItem*>();
        QSignalSpy spy(p.list->gridView, &CDataGridView::itemDoubleClicked);
        p.list->gridView->selectRow(0);
        // Select without Clear adds row 2 and keeps row 0 selected. It does not move the current
        // index either, so row 2 can only be found through the selection.
        p.list->gridView->selectionModel()->select(p.list->gridView->model()->index(2, 0),
                                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // The key goes to the container and not to the grid, yet the signal is expected from the
        // grid.
        QTest::keyClick(p.list.get(), Qt::Key_Return);
        QCOMPARE(spy.count(), 1);
        auto* item = spy.at(0).at(0).value<CTableWidgetItem*>();
        QVERIFY(item);
        QCOMPARE(p.list->gridView->row(item), 2);
    }
};
HX_TEST(TestListWidget)
#include "tst_listwidget.moc"
