// The layout manager: working copies and Ok, dragging between areas, layout
// names, New and Delete, templates, Hide Empty Fields and the side panel.
#include "tests/common/HxTest.h"
#include "tests/widgets/ModalDriver.h"

#include "database/CDataFile.h"
#include "preview/CLMContainer.h"
#include "preview/CLMContainerWidget.h"
#include "preview/CLMItem.h"
#include "preview/CLayoutManagerDlg.h"
#include "settings/CAppSettings.h"
#include "widgets/AweasomeCheckBox.h"
#include "widgets/AweasomeComboBox.h"
#include "widgets/AweasomeListWidget.h"
#include "widgets/CInfoDlg.h"
#include "widgets/CInfoDlgWin.h"
#include "widgets/CTextDlgWin.h"

#include <QDir>
#include <QDrag>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

using DF = CDataFile;
// Lets a QVariant carry the pointer, which is how QSignalSpy keeps the argument of previewData and
// how the tests read it back. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(const CDataFile::layoutType*)

namespace {

// Everything but the area and the ID keeps its default value. Of the areas used here, 0 is Center,
// 3 is Left and 4 is the header.
DF::sLayoutField field(int area, const QString& id) {
    DF::sLayoutField f;
    f.section = area;
    f.fieldId = id;
    return f;
}

// Three fields (title, country, photos) and two layouts: "Default" with
// title in Left and country in Center, "Compact" with a missing field.
struct Layouts {
    // The order of the members matters: db is given the address of settings, so settings must be
    // built before it and destroyed after it.
    QTemporaryDir home;
    CAppSettings settings;
    DF db{nullptr, &settings, false};
    Layouts() {
        // Everything the dialog looks up on disk goes to a temporary folder, so the tests do not
        // depend on the user's own files.
        settings.localDataPath = home.path();
        const QList<QPair<int, QString>> defs{{DF::etString, "title"}, {DF::etString, "country"},
                                              {DF::etImageList, "photos"}};
        for (const auto& d : defs) {
            DF::sdtype def;
            def.type = d.first;
            def.fieldId = d.second;
            // The caption is the ID in capitals, so a test can tell which of the two a tile shows.
            def.caption = d.second.toUpper();
            db.doc.docHeader.append(def);
        }
        DF::layoutType first;
        first.name = "Default";
        first.fields = {field(3, "title"), field(0, "country")};
        DF::layoutType second;
        second.name = "Compact";
        // "gone" matches none of the three fields and 9 is not a known area, so only photos is
        // left when the dialog opens this layout.
        second.fields = {field(4, "gone"), field(9, "title"), field(1, "photos")};
        second.templ = "missing.html";
        db.layTemplList = {first, second};
        // Writes the stored form as well as the list, because the tests for Ok and for cancelling
        // look at what is stored and not only at layTemplList.
        DF::saveLayTemplList(&db, &db.layTemplList);
        db.doc.curLaySet = 0;
    }
    // The window keeps working on db and settings through pointers, so it must go before the
    // Layouts object. Declaring it after that object, as the tests do, ensures this.
    std::unique_ptr<CLayoutManagerDlgWin> open() {
        return std::make_unique<CLayoutManagerDlgWin>(&db, &settings, nullptr);
    }
};

QStringList columnCaptions(CLayoutManagerDlg* dlg, int area) {
    QStringList out;
    // A column may hold null entries for empty places. They are shown as "<gap>", so a comparison
    // also notices a wrong gap.
    for (const CLMItem* tile : dlg->columns[area]->getWidget()->items) {
        out << (tile ? tile->caption : "<gap>");
    }
    return out;
}

// Reads the dialog's working copies and not the database's list, which stays as it was until Ok.
QStringList layoutNames(CLayoutManagerDlg* dlg) {
    QStringList out;
    for (const DF::layoutType& l : dlg->layouts) {
        out << l.name;
    }
    return out;
}

} // namespace

// The tests open the window without running it modally and call the slots of its content directly.
// Only the prompts and boxes the dialog itself opens are modal, and those are answered by handlers
// set up beforehand.
class TestLayoutManager : public QObject {
    Q_OBJECT
private slots:
    void opensOnCurrentLayout_data();
    void opensOnCurrentLayout();
    void dragLeftToHeaderThenCancel();
    void okStoresLayoutsMapAndRow();
    void names_data();
    void names();
    void newLayoutFromThePrompt();
    void deleteLayouts();
    void templates();
    void hideEmptyFieldsCancelled();
    void imageNameBox();
    void unknownSeparator();
    void fontPreview();
    void cancelledFontDialog();
};

void TestLayoutManager::opensOnCurrentLayout_data() {
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("row");
    QTest::addRow("second layout") << 1 << 1;
    // There are two layouts, so 7 and -1 are both outside 0 to 1 and the dialog opens on the first
    // one.
    QTest::addRow("past the list") << 7 << 0;
    QTest::addRow("negative") << -1 << 0;
}

void TestLayoutManager::opensOnCurrentLayout() {
    QFETCH(int, stored);
    QFETCH(int, row);
    Layouts l;
    l.db.doc.curLaySet = stored;
    auto win = l.open();
    CLayoutManagerDlg* dlg = win->content;
    QCOMPARE(win->size(), QSize(800, 590));
    QCOMPARE(dlg->layoutList->currentRow(), row);
    if (row == 0) {
        QCOMPARE(columnCaptions(dlg, 3), QStringList{"TITLE"});
        QCOMPARE(columnCaptions(dlg, 0), QStringList{"COUNTRY"});
        // The first layout can never be deleted, so the button is off whenever it is selected.
        QVERIFY(!dlg->deleteButton->isEnabled());
    } else {
        // The missing field and the unknown area are dropped; the missing
        // template shows "Default" and is written back as "default".
        QCOMPARE(columnCaptions(dlg, 1), QStringList{"PHOTOS"});
        QCOMPARE(dlg->layouts.at(1).fields.size(), 1);
        QCOMPARE(dlg->templateBox->currentIndex(), 0);
        QCOMPARE(dlg->layouts.at(1).templ, QStringLiteral("default"));
        QVERIFY(dlg->deleteButton->isEnabled());
    }
}

void TestLayoutManager::dragLeftToHeaderThenCancel() {
    Layouts l;
    // Taken before the window opens, to be compared with what is stored after cancelling.
    const QStringList stored = l.db.doc.laySet;
    auto win = l.open();
    CLayoutManagerDlg* dlg = win->content;
    // The spy can only record an argument whose type is registered at run time, so this comes
    // before the spy is made.
    qRegisterMetaType<const DF::layoutType*>();
    QSignalSpy preview(dlg, &CLayoutManagerDlg::previewData);
    CLMContainerWidget* left = dlg->columns[3]->getWidget();
    CLMContainerWidget* header = dlg->columns[4]->getWidget();
    // A real drag runs its own blocking event loop and needs a pointer to move. This runner takes
    // its place: it hands the payload straight to the header and reports a move, as a successful
    // drop would.
    left->dragRunner = [header, left](QDrag* drag) {
        header->dropPayload(drag->mimeData(), QPoint(20, 5), left);
        return Qt::MoveAction;
    };
    const QPoint at = left->items.first()->geometry().center();
    QMouseEvent press(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(left, &press);
    // A drag starts only after the pointer has travelled some distance, 10 pixels by Qt's default,
    // so 30 is clearly enough. A move event has no button of its own; the held left button is
    // passed in the set of buttons.
    QMouseEvent move(QEvent::MouseMove, at + QPoint(0, 30), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(left, &move);
    // The number of signals during a drag is not fixed, so only the last one, with the final
    // state, is examined.
    QVERIFY(preview.count() >= 1);
    const auto* sent = preview.last().at(0).value<const DF::layoutType*>();
    // The signal carries the address of the working copy itself. It has to be read while the
    // dialog is alive and its list unchanged, so these checks come before OnExit().
    QCOMPARE(sent, &dlg->layouts[0]);
    // Still two fields, with title now last and in area 4: the field was moved, not copied.
    QCOMPARE(sent->fields.size(), 2);
    QCOMPARE(sent->fields.last().fieldId, QStringLiteral("title"));
    QCOMPARE(sent->fields.last().section, 4);
    dlg->OnExit();
    win.reset();
    QCOMPARE(l.db.doc.laySet, stored);
}

void TestLayoutManager::okStoresLayoutsMapAndRow() {
    Layouts l;
    auto win = l.open();
    CLayoutManagerDlg* dlg = win->content;
    dlg->layoutList->setCurrentRow(1);
    // A key is made of a prefix, the layout, the template and the area, joined by "[,]". The
    // template part is "default" because Compact's missing template was replaced when the dialog
    // opened.
    dlg->properties.insert("item_preview[,]Compact[,]default[,]left", "40%[,]false[|]#ff0000[,]false");
    dlg->OnOk();
    QCOMPARE(dlg->accepted, 1);
    QCOMPARE(l.db.doc.curLaySet, 1);
    QCOMPARE(l.db.doc.docProperties.value("item_preview[,]Compact[,]default[,]left"),
             QStringLiteral("40%[,]false[|]#ff0000[,]false"));
    QList<DF::layoutType> read;
    // Reading the layouts back from their stored form shows that Ok wrote that form and did not
    // just change the list in memory.
    DF::loadLayTemplList(&l.db, &read);
    QCOMPARE(read.size(), 2);
    // The two fields dropped on opening are gone for good once Ok is pressed.
    QCOMPARE(read.at(1).fields.size(), 1);
    QCOMPARE(read.at(1).fields.first().fieldId, QStringLiteral("photos"));
    QCOMPARE(read.at(1).templ, QStringLiteral("default"));
}

void TestLayoutManager::names_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("problem");
    const QString forbidden = "The characters \"&, #, |\" and \"default\" are forbidden!";
    QTest::addRow("empty") << "" << "Wrong name!";
    QTest::addRow("ampersand") << "a&b" << forbidden;
    QTest::addRow("hash") << "a#b" << forbidden;
    QTest::addRow("bar") << "a|b" << forbidden;
    // The word is refused anywhere in the name and in any case, not only as the whole name.
    QTest::addRow("default in any case") << "MyDEFAULT" << forbidden;
    // Property keys join their parts with "[,]", so a name containing it could not be told apart
    // from two parts.
    QTest::addRow("key separator") << "a[,]b" << forbidden;
    // "Compact" exists already, and names that differ only in case count as the same.
    QTest::addRow("taken in other case") << "compact" << "Name is occupied!";
    QTest::addRow("free") << "Two words" << "";
}

void TestLayoutManager::names() {
    QFETCH(QString, name);
    QFETCH(QString, problem);
    Layouts l;
    auto win = l.open();
    QCOMPARE(win->content->nameProblem(name), problem);
    // addLayout() applies the same rule as nameProblem(): it accepts a name exactly when the
    // problem text is empty.
    QCOMPARE(win->content->addLayout(name), problem.isEmpty());
}

void TestLayoutManager::newLayoutFromThePrompt() {
    Layouts l;
    auto win = l.open();
    CLayoutManagerDlg* dlg = win->content;
    // The first answer is refused, then the prompt comes back with it.
    QStringList errors;
    // Each handler must be in place before the call that opens its window, because that call does
    // not return until the window closes. This one answers the prompt opened by slotAddSetting().
    hxtest::whenModal<CInfoDlgWin>([&errors](CInfoDlgWin* prompt) {
        prompt->findChild<QLineEdit*>()->setText("Compact");
        hxtest::whenModal<CInfoDlgWin>([&errors](CInfoDlgWin* box) {
            errors << box->getContent()->textLabel->text();
            box->getContent()->OnOk();
            // Set up only after the error box was told to close. Both windows are of type
            // CInfoDlgWin, so an earlier handler could have caught the box instead of the prompt.
            hxtest::whenModal<CInfoDlgWin>([](CInfoDlgWin* again) {
                // Spaces at the ends are dropped and the run in the middle shrinks to one, which
                // gives "Two words".
                again->findChild<QLineEdit*>()->setText("  Two   words ");
                again->getContent()->OnOk();
            });
        });
        prompt->getContent()->OnOk();
    });
    dlg->slotAddSetting();
    QCOMPARE(errors, QStringList{"Name is occupied!"});
    QCOMPARE(layoutNames(dlg), (QStringList{"Default", "Compact", "Two words"}));
    // A new layout starts with as many fields as the first one, and adding it leaves the selection
    // where it was.
    QCOMPARE(dlg->layouts.last().fields.size(), dlg->layouts.first().fields.size());
    QCOMPARE(dlg->layoutList->currentRow(), 0);
}

void TestLayoutManager::deleteLayouts() {
    Layouts l;
    auto win = l.open();
    CLayoutManagerDlg* dlg = win->content;
    // One name is the beginning of the other on purpose: deleting "A" must not take the properties
    // of "AB" with it. The rows are now Default, Compact, A and AB.
    QVERIFY(dlg->addLayout("A"));
    QVERIFY(dlg->addLayout("AB"));
    dlg->properties.insert("item_preview[,]A[,]default[,]left", "x");
    dlg->properties.insert("item_preview[,]AB[,]default[,]left", "y");
    // The first layout stays.
    dlg->layoutList->setCurrentRow(0);
    dlg->slotDelSetting();
    QCOMPARE(layoutNames(dlg).size(), 4);
    dlg->layoutList->setCurrentRow(2);
    dlg->slotDelSetting();
    QCOMPARE(layoutNames(dlg), (QStringList{"Default", "Compact", "AB"}));
    QVERIFY(!dlg->properties.contains("item_preview[,]A[,]default[,]left"));
    QCOMPARE(dlg->properties.value("item_preview[,]AB[,]default[,]left"), QStringLiteral("y"));
    // AB has moved up from row 3 into the freed row 2, and that row stays selected.
    QCOMPARE(dlg->layoutList->currentRow(), 2);
    // The last one deleted selects the one before it, and its tiles show.
    dlg->slotDelSetting();
    QCOMPARE(dlg->layoutList->currentRow(), 1);
    QCOMPARE(columnCaptions(dlg, 1), QStringList{"PHOTOS"});
    // Ok was not pressed, so the database still has its own two layouts.
    QCOMPARE(l.db.layTemplList.size(), 2);
}

void TestLayoutManager::templates() {
    Layouts l;
    const QString folder = l.home.path() + "/TavrinHX/templatePreview3.hx/";
    QDir().mkpath(folder);
    // Empty files are enough, since only their names are used. They are made out of order and with
    // one that is not HTML, so the result below shows both the sorting and the filter.
    for (const char* name : {"b.html", "A.html", "c.txt"}) {
        QFile file(folder + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    auto win = l.open();
    AweasomeComboBox* box = win->content->templateBox;
    QStringList texts;
    for (int i = 0; i < box->count(); ++i) {
        texts << box->itemText(i);
    }
    QCOMPARE(texts, (QStringList{"Default", "A", "b"}));
    // The box shows the name without its extension, but the item's data keeps the full file name,
    // and that is what a layout stores when the entry is chosen.
    QCOMPARE(box->itemData(1).toString(), QStringLiteral("A.html"));
    box->setCurrentIndex(2);
    QCOMPARE(win->content->layouts.at(0).templ, QStringLiteral("b.html"));
}

void TestLayoutManager::hideEmptyFieldsCancelled() {
    Layouts l;
    {
        auto win = l.open();
        QSignalSpy preview(win->content, &CLayoutManagerDlg::previewData);
        win->content->hideEmptyBox->click();
        // Unlike the layouts, this setting goes to the database as soon as the box is clicked, so
        // cancelling has to put the old value back.
        QVERIFY(l.db.hideEmptyFields);
        QCOMPARE(preview.count(), 1);
        win->content->OnExit();
    }
    QVERIFY(!l.db.hideEmptyFields);
}

void TestLayoutManager::imageNameBox() {
    Layouts l;
    // The database's layout is changed before the window opens, because the dialog works on copies
    // made from it.
    l.db.layTemplList[1].fields = {field(1, "photos"), field(1, "title")};
    l.db.layTemplList[1].fields[0].imageNamePos = "bottom";
    l.db.layTemplList[1].fields[1].imageNamePos = "top";
    l.db.doc.curLaySet = 1;
    auto win = l.open();
    CLayoutManagerDlg* dlg = win->content;
    QList<CLMItem*> tiles = dlg->columns[1]->getWidget()->items;
    dlg->OnItemSelected(tiles.at(0));
    QVERIFY(dlg->imageNameBox->isEnabled());
    // "bottom" is the third entry of the box, index 2.
    QCOMPARE(dlg->imageNameBox->currentIndex(), 2);
    dlg->OnItemSelected(tiles.at(1));
    // The title is a text field and has no image names, so the box is off and shows "Hide".
    // Showing that must not write back to the tile, which keeps its "top".
    QVERIFY(!dlg->imageNameBox->isEnabled());
    QCOMPARE(dlg->imageNameBox->currentText(), QStringLiteral("Hide"));
    QCOMPARE(tiles.at(1)->imageNamePos, QStringLiteral("top"));
    QVERIFY(tiles.at(1)->selected);
    QVERIFY(!tiles.at(0)->selected);
    // A drop clears the tile and the preview.
    dlg->OnItemSelected(nullptr);
    QVERIFY(!dlg->currentItem);
    QVERIFY(dlg->fontPreview->text().isEmpty());
    QVERIFY(!dlg->titleFontButton->isEnabled());
}

void TestLayoutManager::unknownSeparator() {
    Layouts l;
    l.db.layTemplList[0].fields[0].titlePos = "sideways";
    auto win = l.open();
    CLayoutManagerDlg* dlg = win->content;
    CLMItem* tile = dlg->columns[3]->getWidget()->items.first();
    // Moves the box away from "None" first, so that finding "None" later is the result of
    // selecting the tile and not a leftover.
    dlg->separatorBox->setCurrentIndex(2);
    dlg->OnItemSelected(tile);
    QCOMPARE(dlg->separatorBox->currentText(), QStringLiteral("None"));
    // The unknown value is replaced in the tile too, so box and tile agree.
    QCOMPARE(tile->separator, QStringLiteral("none"));
}

void TestLayoutManager::fontPreview() {
    Layouts l;
    DF::sLayoutField& f = l.db.layTemplList[0].fields[0];
    // The family name looks like markup, so the preview must escape it or the label would treat it
    // as an image tag.
    f.titleFont = QFont("<img src=x>", 14);
    // On Qt's scale up to 99, 63 is DemiBold and 75 is Bold; the preview is expected to show
    // DemiBold as bold as well.
    f.titleFont.setWeight(63);
    f.valueFont = QFont("Arial", 10);
    f.valueFont.setItalic(true);
    f.titleColor = QColor("#112233");
    f.valueColor = QColor("#445566");
    f.titlePos = "above";
    f.align = "left";
    auto win = l.open();
    CLayoutManagerDlg* dlg = win->content;
    CLMItem* tile = dlg->columns[3]->getWidget()->items.first();
    dlg->OnItemSelected(tile);
    const QString family = QString("<img src=x>").toHtmlEscaped();
    // The escaped family appears twice, in the style of the title and in the line that names both
    // fonts, so both places are checked.
    const QString expected =
        "<div align=\"center\"><b><font size=\"4\" >Preview</font></b></div><br><br><font size=\"4\" >Title: "
        "Value</font><wbr><div align=\"left\"><br><b><font style=\"font-family: '" +
        family + "'; font-size:14px;\" color=#112233>Title: </font></b><i><font style=\"font-family: 'Arial'; "
                 "font-size:10px;\" color=#445566>Value</font></i></div><wbr><font size=\"4\">" +
        family + ", 14, Bold: Arial, 10, Italic</font>";
    QCOMPARE(dlg->fontPreview->text(), expected);
    // Hiding the title leaves the value part only.
    dlg->titleHidden->click();
    QVERIFY(!tile->titleShown);
    // The fixed heading "Title: Value" stays, so searching for "Title: " alone would always find
    // it. With the closing tag added, only the title part matches; in the same way ">Value</font>"
    // matches only the value part.
    QVERIFY(!dlg->fontPreview->text().contains("Title: </font>"));
    QVERIFY(dlg->fontPreview->text().contains(">Value</font>"));
}

void TestLayoutManager::cancelledFontDialog() {
    Layouts l;
    l.db.layTemplList[0].fields[0].valueFont = QFont("Arial", 11);
    auto win = l.open();
    CLayoutManagerDlg* dlg = win->content;
    CLMItem* tile = dlg->columns[3]->getWidget()->items.first();
    dlg->OnItemSelected(tile);
    qRegisterMetaType<const DF::layoutType*>();
    QSignalSpy preview(dlg, &CLayoutManagerDlg::previewData);
    // The font dialog blocks inside slotFontValue(), so the handler that closes it without
    // accepting is set up first.
    hxtest::whenModal<CTextDlgWin>([](CTextDlgWin* box) { box->close(); });
    dlg->slotFontValue();
    QCOMPARE(tile->valueFont, QFont("Arial", 11));
    // The preview is sent once even though the dialog was cancelled and the font is unchanged.
    QCOMPARE(preview.count(), 1);
}

HX_TEST(TestLayoutManager)
#include "tst_layoutmanager.moc"
