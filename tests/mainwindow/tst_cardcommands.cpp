// The card view in the window: the cards built when the view is shown, and
// the card scale slider.
#include "tests/common/HxTest.h"

#include "database/CDataFile.h"
#include "mainwindow/CDedorazor.h"
#include "views/CListView.h"
#include "views/CListWidget.h"
#include "views/ICardDesigner.h"

#include <QLabel>
#include <QSlider>

namespace {

using C = CDataFile;

// A content with an open database of two text fields and two records, ready for a view command.
// The fields go into the header first, then the lines are made, then come genLocalData and
// UpdateList, so the list is filled from finished records.
struct Window {
    std::unique_ptr<CDedorazor> content = std::make_unique<CDedorazor>(nullptr);
    // Initialized from content, so it has to stay declared after it; it is a plain pointer to the
    // content's own database.
    C* db = content->datafile;
    Window() {
        for (const char* id : {"name", "country"}) {
            C::sdtype def;
            def.type = C::etString;
            def.fieldId = QString::fromLatin1(id);
            def.caption = def.fieldId;
            def.inList = 1;
            db->doc.docHeader.append(def);
        }
        db->construcDataLine(db->doc.defaultLine);
        db->setCFilePath(QStringLiteral("/nonexistent"));
        db->setCFileName(QStringLiteral("Cards.hx"));
        // Stored as pear, apple, so the ascending sort below has to swap them; records already in
        // order would let a sort that does nothing pass.
        for (const char* name : {"pear", "apple"}) {
            auto* r = new C::slinedata;
            db->construcDataLine(r);
            r->setStringValue(0, QString::fromLatin1(name), C::etString, QStringLiteral("name"));
            db->doc.records.append(r);
        }
        db->genLocalData();
        content->UpdateList(true, false, QString());
    }
};

} // namespace

class TestCardCommands : public QObject {
    Q_OBJECT
private slots:
    void showingTheCardsBuildsThem() {
        Window w;
        w.content->OnThumb();
        CListWidget* list = w.content->listWidget;
        QVERIFY(list->cardDesigner);
        QCOMPARE(list->cardWidth, 112);
        QCOMPARE(list->cardList->model()->rowCount(), 2);
    }

    void cardScale_data() {
        QTest::addColumn<int>("moved");
        QTest::addColumn<int>("percent");
        QTest::addRow("near 100 snaps") << 95 << 100;
        QTest::addRow("150") << 150 << 150;
        QTest::addRow("smallest") << 25 << 25;
    }
    void cardScale() {
        QFETCH(int, moved);
        QFETCH(int, percent);
        Window w;
        w.content->OnThumb();
        CListWidget* list = w.content->listWidget;
        // Cleared after OnThumb, so the check for modified further down can only be met by what
        // follows, not by building the window or showing the cards.
        w.db->localData.modified = false;
        list->cardScaleSlider->setValue(moved);
        QCOMPARE(list->cardScaleSlider->value(), percent);
        QCOMPARE(list->cardScale, percent / 100.0);
        QCOMPARE(list->cardScaleLabel->text(), QString::number(percent) + "%");
        // No card settings yet: the default card's scale is stored.
        QCOMPARE(w.db->doc.viewSettings, (QStringList{"-1", QString::number(percent)}));
        QCOMPARE(CListWidget::getScaled(-1, w.db), percent);
        QVERIFY(w.db->localData.modified);
        // Showing the cards again keeps the stored scale.
        w.content->OnThumb();
        QCOMPARE(list->cardScaleSlider->value(), percent);
    }

    // A sort while the cards are shown places the cards again without
    // building them anew: the picture is the one a fresh showing of the
    // cards gives, in the sorted order, at each card scale.
    void sortWhileTheCardsAreShown_data() {
        QTest::addColumn<int>("percent");
        QTest::addRow("100") << 100;
        QTest::addRow("150") << 150;
    }
    void sortWhileTheCardsAreShown() {
        QFETCH(int, percent);
        Window w;
        // Wide enough for both cards side by side, which the left-to-right check needs: at 150
        // percent each card is 168 wide, 336 for the two, and the viewport is checked to be over
        // 400.
        w.content->resize(900, 700);
        w.content->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.content.get()));
        // isVisible() is true only when every ancestor is shown as well, so the splitter has to be
        // the content on display before the card list is checked.
        w.content->setContentWidget(w.content->pMainSplitter);
        QCoreApplication::processEvents();
        CListWidget* list = w.content->listWidget;
        w.content->OnThumb();
        list->cardScaleSlider->setValue(percent);
        QCoreApplication::processEvents();
        QVERIFY(list->cardList->isVisible());
        QVERIFY(list->cardList->viewport()->width() > 400);
        // The sort command takes a grid column, not a header field index, so the column is looked
        // up by its field id.
        int column = -1;
        for (int c = 0; c < w.db->localData.gridColumns.size(); ++c) {
            if (w.db->localData.gridColumns.at(c).fieldId == QLatin1String("name")) {
                column = c;
            }
        }
        QVERIFY(column >= 0);
        // Gives the name on the card at a model row: the item's data under role 256 goes through
        // getIndex to a position in doc.records. A negative position gives an empty text, which
        // then fails the comparison.
        const auto nameAt = [&](int row) {
            const QModelIndex index = list->cardList->model()->index(row, 0);
            const int at = w.db->getIndex(index.data(256).toInt());
            return at < 0 ? QString() : w.db->fieldToText(w.db->doc.records.at(at), 0, true, false);
        };
        for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            w.content->OnGridMouseClicked(column, order);
            QCoreApplication::processEvents();
            QCOMPARE(nameAt(0), QString::fromLatin1(order == Qt::AscendingOrder ? "apple" : "pear"));
            const QRect first = list->cardList->visualRect(list->cardList->model()->index(0, 0));
            const QRect second = list->cardList->visualRect(list->cardList->model()->index(1, 0));
            QVERIFY(first.right() < second.left());
            // The scaled width is cut to whole pixels: 112 at 100 percent, 112 * 1.5 = 168 at 150.
            QCOMPARE(first.width(), int(112 * percent / 100.0));
            // Taken before the switch to the list and back. The later picture must match it pixel
            // for pixel, so the sort order and the card scale have to survive OnList and OnThumb
            // too.
            const QImage sorted = list->cardList->viewport()->grab().toImage();
            w.content->OnList();
            w.content->OnThumb();
            QCoreApplication::processEvents();
            QCOMPARE(list->cardList->viewport()->grab().toImage(), sorted);
        }
    }
};

HX_TEST(TestCardCommands)
#include "tst_cardcommands.moc"
