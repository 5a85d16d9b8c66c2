// The template editor's canvas: packing, selection, dropping, the grips and
// the samples of the items.
#include "TmplEditorFixture.h"

#include "entry/CCategoryManager.h"
#include "entry/CRatingWidget.h"
#include "structure/CTEPageItemHandle.h"
#include "tests/common/HxTest.h"
#include "widgets/AweasomeComboBox.h"
#include "widgets/AweasomeListWidget.h"
#include "widgets/CheckBoxCEListWidget.h"
#include "widgets/CheckboxListWidgetItem.h"

#include <QComboBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QTimeEdit>

using namespace tmplfixture;

namespace {

// One step of a selection case, replayed by press(). A whole list of these is one test column,
// which is why the list is declared as a metatype below.
struct Click {
    int item; // clicked in the middle of this item; -1 an empty point
    Qt::MouseButton button;
    Qt::KeyboardModifiers modifiers;
};

// Replays one click on the canvas. The events go to the page and not to the item, so the position
// is in page coordinates. The free point (1500, 1500) has to stay clear of the fixture's items, or
// the -1 steps would hit one of them.
void press(Editor& e, const Click& c) {
    const QPoint at = c.item >= 0 ? e.ed->m_items.at(c.item)->geometry().center() : QPoint(1500, 1500);
    QTest::mousePress(e.ed->m_pPage, c.button, c.modifiers, at);
    QTest::mouseRelease(e.ed->m_pPage, c.button, c.modifiers, at);
    // A right click may leave the context menu open. It is hidden here so that the next step
    // reaches the page.
    e.ed->m_pContextMenu->hide();
}

// Drops at a point given in page coordinates. The mime data carries a format and no payload: what
// moves, and from where, is read from the editor's m_dragged and m_pressPoint, which the caller
// sets first.
void sendDrop(CTmplEditor* ed, const QPoint& pagePoint, const QString& format = QStringLiteral("int/x-tm-item")) {
    QMimeData mime;
    mime.setData(format, QByteArray());
    // The receiver of the event is the editor, so the page point is mapped into the editor's
    // coordinates. The event is then sent through QObject because event() is public there and
    // protected in QWidget; being virtual, it still reaches the editor's own handler.
    QDropEvent drop(ed->m_pPage->mapTo(ed, pagePoint), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // Straight to the editor: the application hands drops only to the
    // target of a running drag.
    static_cast<QObject*>(ed)->event(&drop);
}

// Presses a grip at its middle and moves it by (dx, dy).
void dragGrip(CTEPageItemHandle* grip, int dx, int dy) {
    const QPoint from(4, 4);
    QMouseEvent pressEvent(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grip, &pressEvent);
    // During a move no button changes state, so the button is NoButton and the held left button
    // appears only in the set of buttons. No release follows, so the resize has to take effect on
    // the move itself.
    QMouseEvent move(QEvent::MouseMove, from + QPoint(dx, dy), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grip, &move);
}

} // namespace

// Needed by addColumn and QFETCH for a list of a type of this file's own. The macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(QList<Click>)

class TestTmplEditor : public QObject {
    Q_OBJECT
private slots:
    // Both rows expect the same sizes, types and items, so a difference between these two document
    // types would fail here.
    void windowAndOfferedTypes_data() {
        QTest::addColumn<int>("docType");
        QTest::addRow("general") << 0;
        QTest::addRow("books") << 100;
    }
    void windowAndOfferedTypes() {
        QFETCH(int, docType);
        Editor e(2, docType);
        e.open();
        QCOMPARE(e.win->size(), QSize(850, 595));
        QCOMPARE(e.ed->size(), QSize(850, 595));
        QCOMPARE(e.ed->m_pPage->size(), QSize(2048, 2048));
        // The order counts, not just the set: 14 and 6 come last. 5, 11, 12 and 13 are absent, 13
        // even for books, where samples_data() expects a sample for it.
        QCOMPARE(e.ed->m_offeredTypes, (QList<int>{0, 1, 2, 3, 4, 7, 8, 9, 10, 15, 16, 14, 6}));
        // Icon fields appear neither in the list nor on the canvas.
        QCOMPARE(e.ed->m_pFieldList->count(), 4);
        // Each field gives its caption and then its editor, so field k has items 2k and 2k + 1.
        // The tests below rely on it: 1 is the editor of "title", 3 that of "b" and 5 that of "c".
        QCOMPARE(e.itemIds(), (QStringList{"title:c", "title:e", "b:c", "b:e", "c:c", "c:e"}));
        QCOMPARE(e.ed->m_pPageBox->count(), 2);
    }

    // An item's place and size go into the definition in cells and come back
    // on the grid.
    void packingRoundTrip() {
        Editor e;
        e.open();
        CTEPageItem* editor = e.ed->m_items.at(1);
        // Deliberately off the grid of 8 pixels, so that the cutting to cells shows in the packed
        // values.
        editor->setGeometry(100, 60, 213, 30);
        CTEPageItem* caption = e.ed->m_items.at(0);
        caption->resize(caption->width(), 10);
        e.ed->applyItems();
        // A position is packed as column + row * 256 and rounded down: 100 / 8 gives column 12 and
        // 60 / 8 gives row 7. Sizes are packed the same way: 213 / 8 gives 26 cells and 30 / 8
        // gives 3.
        QCOMPARE(e.ed->m_fields.at(0).editPos, 12 + 7 * 256);
        QCOMPARE(e.ed->m_fields.at(0).editSize, 26 + 3 * 256);
        QCOMPARE(e.ed->m_fields.at(0).captionSize, 16 + 1 * 256);
        // With no page marked as built, setPageData(0) has to build the canvas again from the
        // definitions instead of keeping the items that are there.
        e.ed->m_nBuiltPage = -1;
        e.ed->setPageData(0);
        // 12 * 8 = 96, 7 * 8 = 56, 26 * 8 = 208 and 3 * 8 = 24. The items are looked up again,
        // since the rebuild may have replaced the ones behind the earlier pointers.
        QCOMPARE(e.ed->m_items.at(1)->geometry(), QRect(96, 56, 208, 24));
        QCOMPARE(e.ed->m_items.at(0)->height(), 8);
    }

    // "row" is the expected row of the field list. Row 0 is the empty one, so item i belongs to
    // row i / 2 + 1: item 3, the editor of "b", gives row 2.
    void selection_data() {
        QTest::addColumn<QList<Click>>("clicks");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("row");
        const auto L = Qt::LeftButton;
        const auto R = Qt::RightButton;
        const Qt::KeyboardModifiers none = Qt::NoModifier;
        QTest::addRow("plain") << QList<Click>{{1, L, none}} << QList<int>{1} << 1;
        QTest::addRow("plain moves on") << QList<Click>{{1, L, none}, {3, L, none}} << QList<int>{3} << 2;
        QTest::addRow("free point deselects") << QList<Click>{{1, L, none}, {-1, L, none}} << QList<int>{} << 0;
        QTest::addRow("ctrl adds") << QList<Click>{{1, L, Qt::ControlModifier}, {3, L, Qt::ControlModifier}}
                                   << QList<int>{1, 3} << 2;
        // The list stays on row 2 although the item of "b" has just been deselected: the row
        // follows the item clicked last, not what remains selected.
        QTest::addRow("ctrl toggles off")
            << QList<Click>{{1, L, Qt::ControlModifier}, {3, L, Qt::ControlModifier}, {3, L, Qt::ControlModifier}}
            << QList<int>{1} << 2;
        QTest::addRow("ctrl on free point") << QList<Click>{{1, L, none}, {-1, L, Qt::ControlModifier}}
                                            << QList<int>{1} << 1;
        // Shift adds just the clicked item. It is no range selection, as items 1 to 4 stay out.
        QTest::addRow("shift adds") << QList<Click>{{0, L, Qt::ShiftModifier}, {5, L, Qt::ShiftModifier}}
                                    << QList<int>{0, 5} << 3;
        QTest::addRow("shift never removes") << QList<Click>{{0, L, none}, {0, L, Qt::ShiftModifier}}
                                             << QList<int>{0} << 1;
        QTest::addRow("right adds") << QList<Click>{{1, L, none}, {3, R, none}} << QList<int>{1, 3} << 2;
        QTest::addRow("right on free point") << QList<Click>{{1, L, none}, {-1, R, none}} << QList<int>{1} << 1;
        // A plain click on an item that is already selected leaves the group alone and only moves
        // the list to that item's field. Compare "plain moves on", where the clicked item was not
        // selected.
        QTest::addRow("click in a group keeps it")
            << QList<Click>{{1, L, Qt::ControlModifier}, {3, L, Qt::ControlModifier}, {5, L, Qt::ControlModifier},
                            {3, L, none}}
            << QList<int>{1, 3, 5} << 2;
    }
    // All clicks of a row go to the same editor, so each one starts from the selection the
    // previous one left. Only the final state is compared.
    void selection() {
        QFETCH(QList<Click>, clicks);
        QFETCH(QList<int>, selected);
        QFETCH(int, row);
        Editor e;
        e.open();
        for (const Click& c : clicks) {
            press(e, c);
        }
        QCOMPARE(e.ed->getSelected(), selected);
        QCOMPARE(e.ed->m_pFieldList->currentRow(), row);
    }

    // Drops round to the nearest cell both ways and stay on the page.
    void drop_data() {
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<QPoint>("expected");
        // The item starts at (96, 56). 96 + 13 = 109 is nearest to 112, and 56 + 13 = 69 is
        // nearest to 72.
        QTest::addRow("(+13, +13)") << QPoint(13, 13) << QPoint(112, 72);
        // 96 + 3 = 99 is nearer to 96 than to 104, so the column stays while the row moves on to
        // 72.
        QTest::addRow("mostly down stays in its column") << QPoint(3, 13) << QPoint(96, 72);
        // The whole item has to stay on the page of 2048 pixels, so its left edge stops at 2048
        // less its width of 208. The row is untouched.
        QTest::addRow("far right") << QPoint(5000, 0) << QPoint(2048 - 208, 56);
        QTest::addRow("far left and up") << QPoint(-5000, -5000) << QPoint(0, 0);
    }
    void drop() {
        QFETCH(QPoint, offset);
        QFETCH(QPoint, expected);
        Editor e;
        e.open();
        CTEPageItem* item = e.ed->m_items.at(3);
        item->setGeometry(96, 56, 208, 24);
        // No drag is started here, so the state a drop reads is set by hand. The item moves by the
        // drop point less the press point, so the press point need not lie on the item, and here
        // it does not.
        e.ed->m_pressPoint = QPoint(200, 300);
        e.ed->m_dragged = {3};
        sendDrop(e.ed, e.ed->m_pressPoint + offset);
        QCOMPARE(item->pos(), expected);
        // The grips follow a drop even though the item is not selected. A grip is centred on its
        // corner, hence the 4 pixels up and left.
        QCOMPARE(item->handle(CTEPageItemHandle::TopLeft)->pos(), expected - QPoint(4, 4));
    }

    // Moves three items at once, and checks two drops that must move nothing: a foreign format,
    // and the right format with nothing dragged.
    void groupDropAndRefusals() {
        Editor e;
        e.open();
        const QList<int> group{1, 3, 5};
        QList<QPoint> before;
        for (int i : group) {
            before << e.ed->m_items.at(i)->pos();
        }
        e.ed->m_pressPoint = QPoint(500, 500);
        e.ed->m_dragged = group;
        // The refused drop must also leave m_pressPoint and m_dragged alone, because the accepted
        // drop right after it uses them without setting them again.
        sendDrop(e.ed, QPoint(516, 524), QStringLiteral("text/plain"));
        QCOMPARE(e.ed->m_items.at(1)->pos(), before.at(0));
        sendDrop(e.ed, QPoint(516, 524));
        for (int k = 0; k < group.size(); ++k) {
            // (516, 524) less (500, 500) is (16, 24), two columns and three rows. As whole cells
            // these need no rounding, so the items keep their distances.
            QCOMPARE(e.ed->m_items.at(group.at(k))->pos(), before.at(k) + QPoint(16, 24));
        }
        // A drag of someone else: the editor drags nothing.
        e.ed->m_dragged.clear();
        sendDrop(e.ed, QPoint(600, 600));
        QCOMPARE(e.ed->m_items.at(1)->pos(), before.at(0) + QPoint(16, 24));
    }

    // Grips are numbered clockwise from the top left: 0 top-left, 1 top, 3 right, 4 bottom-right,
    // 5 bottom and 7 left.
    void grips_data() {
        QTest::addColumn<int>("item");
        QTest::addColumn<QRect>("start");
        QTest::addColumn<int>("grip");
        QTest::addColumn<QPoint>("move");
        QTest::addColumn<QRect>("expected");
        // Unlike a drop, a grip cuts down and does not round to the nearest cell: 208 + 13 = 221
        // becomes 216 and 24 + 13 = 37 becomes 32.
        QTest::addRow("bottom-right cut to the grid") << 1 << QRect(96, 56, 208, 24) << 4 << QPoint(13, 13)
                                                      << QRect(96, 56, 216, 32);
        // A move of less than one cell counts as none to the left as well. Rounding down instead
        // of towards zero would turn -5 into -8.
        QTest::addRow("left by -5 does nothing") << 1 << QRect(96, 56, 64, 24) << 7 << QPoint(-5, 0)
                                                 << QRect(96, 56, 64, 24);
        // The right edge stays at 160: x goes from 96 to 88 and the width from 64 to 72.
        QTest::addRow("left by -8") << 1 << QRect(96, 56, 64, 24) << 7 << QPoint(-8, 0) << QRect(88, 56, 72, 24);
        // The opposite corner (160, 80) stays put while the size stops at 16 x 16, which gives x =
        // 160 - 16 = 144 and y = 80 - 16 = 64.
        QTest::addRow("top-left stops at 16 x 16") << 1 << QRect(96, 56, 64, 24) << 0 << QPoint(100, 100)
                                                   << QRect(144, 64, 16, 16);
        // 24 + 48 = 72 is above the caption's limit of 64, and the top grip then changes nothing
        // at all. The bottom grip in the next row goes as far as 64 instead.
        QTest::addRow("caption top grip beyond 64 refused") << 0 << QRect(96, 56, 64, 24) << 1 << QPoint(0, -48)
                                                            << QRect(96, 56, 64, 24);
        QTest::addRow("caption bottom grip stops at 64") << 0 << QRect(96, 56, 64, 24) << 5 << QPoint(0, 80)
                                                         << QRect(96, 56, 64, 64);
        // Pulling the left edge by 50 would pass the right edge of an item 40 wide. Here the item
        // keeps its geometry instead of shrinking to 16 as in the top-left case.
        QTest::addRow("left grip near the right edge") << 1 << QRect(1990, 100, 40, 24) << 7 << QPoint(50, 0)
                                                       << QRect(1990, 100, 40, 24);
        QTest::addRow("right grip near the left edge") << 1 << QRect(0, 100, 40, 24) << 3 << QPoint(-30, 0)
                                                       << QRect(0, 100, 40, 24);
    }
    void grips() {
        QFETCH(int, item);
        QFETCH(QRect, start);
        QFETCH(int, grip);
        QFETCH(QPoint, move);
        QFETCH(QRect, expected);
        Editor e;
        e.open();
        CTEPageItem* target = e.ed->m_items.at(item);
        target->setGeometry(start);
        // The item was not selected, so its grips need not be showing. sendEvent() delivers to a
        // hidden widget all the same.
        dragGrip(target->handle(grip), move.x(), move.y());
        QCOMPARE(target->geometry(), expected);
    }

    void gripsFollowSelection() {
        Editor e;
        e.open();
        CTEPageItem* item = e.ed->m_items.at(1);
        e.ed->selItem(1, true);
        for (int g = 0; g < 8; ++g) {
            // isHidden() reports the grip's own state, whether or not its parents are on screen.
            QVERIFY(!item->handle(g)->isHidden());
        }
        // Computed from width() and height(), because QRect::bottomRight() lies one pixel inside
        // the edge.
        QCOMPARE(item->handle(CTEPageItemHandle::BottomRight)->pos(),
                 item->geometry().topLeft() + QPoint(item->width() - 4, item->height() - 4));
        e.ed->selItem(-1, true);
        QVERIFY(item->handle(0)->isHidden());
    }

    // The sample editor of each type, and which types have none.
    void samples_data() {
        // "content" is what samples() reads from the widget: its text where it knows how,
        // otherwise its class name. An empty string means that the type has no sample, and
        // "translucent" is then not looked at.
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("docType");
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("translucent");
        QTest::addRow("Number") << 0 << 0 << "1.1" << true;
        QTest::addRow("Integer") << 1 << 0 << "1" << true;
        QTest::addRow("String") << 3 << 0 << "Text" << true;
        QTest::addRow("Date") << 2 << 0 << "CDateEdit" << true;
        QTest::addRow("Text") << 4 << 0 << "Multiline text\nWith external hyperlinks" << false;
        QTest::addRow("Image List") << 6 << 0 << "CImageManager" << true;
        QTest::addRow("Category") << 7 << 0 << "Category" << true;
        QTest::addRow("Fixed Category") << 8 << 0 << "Category" << true;
        // The tag names, then after the semicolon the ids found in m_catList.
        QTest::addRow("Tags") << 9 << 0 << "Tag 1,Tag 2,Tag 3;0,2" << true;
        QTest::addRow("Rating") << 10 << 0 << "rating 10" << true;
        // The sample of type 13 depends on the document type, so the same type appears again below
        // with document type 0 and no sample.
        QTest::addRow("Authors in books") << 13 << 100 << "CSLManager" << true;
        QTest::addRow("Authors elsewhere") << 13 << 0 << "" << false;
        QTest::addRow("Formula") << 14 << 0 << "CFormulaWidget" << true;
        QTest::addRow("Location") << 15 << 0 << "CLocationWidget" << true;
        QTest::addRow("Time") << 16 << 0 << "HH:mm" << true;
        QTest::addRow("None") << 5 << 0 << "" << false;
        QTest::addRow("Icon") << 11 << 0 << "" << false;
        QTest::addRow("12") << 12 << 0 << "" << false;
    }
    void samples() {
        QFETCH(int, type);
        QFETCH(int, docType);
        QFETCH(QString, content);
        QFETCH(bool, translucent);
        // The editor is never opened. It only supplies the settings and data for an item that
        // stands alone on a bare canvas.
        Editor e(2, docType);
        QWidget canvas;
        CTEPageItem item(&canvas, &e.settings, &e.data, false);
        item.resize(210, 48);
        item.setType(type);
        QWidget* sample = item.sampleWidget();
        if (content.isEmpty()) {
            QVERIFY(!sample);
            QVERIFY(item.sampleImage().isNull());
            return;
        }
        QVERIFY(sample);
        QCOMPARE(item.sampleImage().size(), QSize(210, 48));
        QCOMPARE(sample->testAttribute(Qt::WA_TranslucentBackground), translucent);
        QString shown = QString::fromLatin1(sample->metaObject()->className());
        // The date sample is left out here so that it keeps its class name, which is what its row
        // expects.
        if (auto* edit = qobject_cast<QLineEdit*>(sample); edit && type != CDataFile::etDate) {
            shown = edit->text();
        } else if (auto* combo = qobject_cast<QComboBox*>(sample)) {
            shown = combo->currentText();
        } else if (auto* text = qobject_cast<QPlainTextEdit*>(sample)) {
            shown = text->toPlainText();
        } else if (auto* time = qobject_cast<QTimeEdit*>(sample)) {
            shown = time->displayFormat();
        } else if (auto* rating = qobject_cast<CRatingWidget*>(sample)) {
            shown = QStringLiteral("rating %1").arg(rating->m_nRating);
        } else if (auto* tags = qobject_cast<CCategoryManager*>(sample)) {
            QStringList names;
            for (int i = 0; i < tags->m_pListWidget->count(); ++i) {
                names << tags->m_pListWidget->item(i)->text().trimmed();
            }
            QStringList ticked;
            for (int id : tags->m_catList) {
                ticked << QString::number(id);
            }
            shown = names.join(',') + ';' + ticked.join(',');
        }
        QCOMPARE(shown, content);
        // A new type replaces the sample; the same type keeps it.
        item.setType(type);
        QCOMPARE(item.sampleWidget(), sample);
    }

    // The editor item's pill under its caption, and the selection frame.
    void pillAndFrame() {
        Editor e;
        QWidget canvas;
        CTEPageItem item(&canvas, &e.settings, &e.data, false);
        item.resize(200, 40);
        item.setCaption(QStringLiteral("Price"));
        // The format needs an alpha channel and the picture starts transparent, so an untouched
        // pixel can be told by its alpha of 0.
        QImage picture(item.size(), QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        int textWidth = 0;
        {
            // The painter lives in its own block so that it has finished before pixels are read.
            // The width is measured with its font, the one drawItem() starts from, and kept
            // outside for the probe below.
            QPainter painter(&picture);
            textWidth = painter.fontMetrics().horizontalAdvance(QStringLiteral("Price"));
            item.drawItem(&painter, true, false);
        }
        // The pill's fill, give or take the rounding of an 8-bit alpha.
        const QColor pill = picture.pixelColor((200 - textWidth) / 2 - 2, 20);
        // The probe lies two pixels left of the centred text, at half height, so it meets the pill
        // and no letter. Expected is (220, 220, 255) at alpha 200. Scaling by the alpha and back
        // may shift 220 slightly, as 220 * 200 / 255 is about 172.5, while 255 comes back exactly.
        QVERIFY2(qAbs(pill.red() - 220) <= 2 && qAbs(pill.green() - 220) <= 2 && pill.blue() == 255 &&
                     pill.alpha() == 200,
                 qPrintable(pill.name(QColor::HexArgb)));
        QCOMPARE(picture.pixelColor(0, 0).alpha(), 0);
        item.setSelected(true);
        // Cleared again so that the corner pixel holds only what the second drawing puts there.
        picture.fill(Qt::transparent);
        {
            QPainter painter(&picture);
            item.drawItem(&painter, true, false);
        }
        QCOMPARE(picture.pixelColor(0, 0), QColor(255, 50, 50));
    }
};

HX_TEST(TestTmplEditor)
#include "tst_tmpleditor.moc"
