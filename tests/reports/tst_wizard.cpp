// The checklist and cards wizard: its controls, the fields it offers, and
// the report file it writes, read back with the designer's reader.
#include "reports/CWizardContentList.h"
#include "reports/CWizardContentListWin.h"

#include "reports/CPaperSizeDlg.h"
#include "reports/CPaperSizeDlgWin.h"
#include "reports/CREPage.h"
#include "reports/CREPageItem.h"
#include "reports/CReportPE.h"
#include "reports/CWCLContainer.h"
#include "reports/CWCLContainerWidget.h"
#include "reports/CWCLItem.h"
#include "settings/CAppSettings.h"
#include "tests/common/HxTest.h"
#include "tests/reports/CsvFixture.h"
#include "widgets/AweasomeCheckBox.h"
#include "widgets/AweasomeComboBox.h"
#include "widgets/AweasomeSpinBox.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>

using C = CDataFile;

namespace {

// One column of the test database. The id comes back as the key in placed(), the caption is what
// the wizard's tiles show and choose() searches for.
struct FieldDef {
    C::EntryTypes type;
    const char* id;
    const char* caption;
};

// The order matters: header indexes and "the last Image List field" are checked against it. Two
// Image List fields are there so that taking the first one, "pics", would show up as an error.
const QList<FieldDef> kStampFields = {
    {C::etString, "title", "Title"},     {C::etImageList, "pics", "Pictures"}, {C::etNumber, "price", "Price"},
    {C::etIcon, "icon", "Icon"},         {C::etImageList, "scans", "Scans"},   {C::etDate, "bought", "Bought"},
};

// A wizard over a database of `fields` whose image folder is a temporary one.
struct Wizard {
    Wizard(CAppSettings* settings, int mode, const QList<FieldDef>& fields = kStampFields)
        : store(std::make_unique<FolderImageStore>(dir.path() + QStringLiteral("/images/"))),
          db(std::make_unique<C>(store.get(), nullptr, false)) {
        // Reports are saved into this folder, so it has to exist before Ok is clicked. Creating it
        // here also lets files() start from an empty listing.
        QDir().mkpath(store->folder);
        for (const FieldDef& f : fields) {
            C::sdtype def;
            def.type = f.type;
            def.fieldId = QString::fromLatin1(f.id);
            def.caption = QString::fromLatin1(f.caption);
            // The header must be complete before the frame is built below, because the available
            // fields are on offer as soon as the wizard exists.
            db->doc.docHeader.append(def);
        }
        frame = std::make_unique<CWizardContentListWin>(db.get(), settings, mode, nullptr);
        w = frame->content();
        // Messages are collected instead of shown, as "title: text". The lambda holds this, so a
        // Wizard must stay where it was built and not be copied or moved.
        w->setInfoFunction([this](const QString& title, const QString& text) { errors << title + ": " + text; });
        frame->show();
    }
    // The index picks the list, and the body returned is the widget that holds the tiles and takes
    // the drops.
    CWCLContainerWidget* body(int list) const { return w->containers.at(list)->getWidget(); }
    QStringList captions(int list) const {
        QStringList out;
        for (const CWCLItem* tile : body(list)->items) {
            out << tile->text;
        }
        return out;
    }
    // Drags the available field of that caption to the end of "Field order".
    void choose(const QStringList& fields) {
        CWCLContainerWidget* from = body(CWizardContentList::AvailableFields);
        CWCLContainerWidget* to = body(CWizardContentList::FieldOrder);
        // The events below are built by hand and do not come from a running drag, so the target is
        // told which list the tile comes from.
        to->dropSource = [from] { return from; };
        for (const QString& caption : fields) {
            // The row is looked up again for each caption. Available tiles stay in their list when
            // dragged, so a row is found by name and not by counting what was taken.
            const int row = captions(CWizardContentList::AvailableFields).indexOf(caption);
            // On failure this returns from choose() only. The failure is recorded, but the calling
            // test runs on with fewer fields chosen.
            QVERIFY2(row >= 0, qPrintable(caption));
            // startDrag() has no tile argument; the press position, here the middle of the tile,
            // decides which one is dragged.
            from->pressPos = from->items.at(row)->geometry().center();
            // Two pixels above the bottom lies below the last tile, so the drop appends. The point
            // is computed anew for each field because the list can grow with its tiles.
            const QPoint end(20, to->height() - 2);
            // Stands in for running the drag, which would wait for a real mouse. It is called
            // while startDrag() runs, so capturing the loop's locals by reference works.
            from->dragRunner = [&](QDrag* drag) {
                // Enter, move and drop, as a drag delivers them.
                QDragEnterEvent enter(end, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(to, &enter);
                QDragMoveEvent move(end, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(to, &move);
                QDropEvent drop(end, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(to, &drop);
                // The result goes back to startDrag() as the outcome of the drag: a refused drop
                // must read as IgnoreAction, not as a move.
                return drop.isAccepted() ? Qt::MoveAction : Qt::IgnoreAction;
            };
            from->startDrag();
        }
        // The runner refers to locals of the loop that are gone by now, so it must not stay set.
        from->dragRunner = nullptr;
    }
    // The saved report, read back.
    bool load(CReportPE& doc) const {
        // The path is empty until a save succeeds. Opening then fails and load() returns false, so
        // the tests also use it as proof that a report was written.
        QFile file(w->reportPath);
        if (!file.open(QIODevice::ReadOnly)) {
            return false;
        }
        QDataStream in(&file);
        // The stream version fixes how Qt encodes its types, so it has to be set before the first
        // read and match the one the report was written with.
        in.setVersion(12);
        return doc.load(in) == 0;
    }
    // Names only, without the folder and sorted by name, which lets the tests compare the whole
    // list at once. Subfolders do not count.
    QStringList files() const { return QDir(store->folder).entryList(QDir::Files); }

    // The declaration order is needed: the store's path lies in dir, the database uses the store
    // and the frame uses the database. Destruction runs the other way, so the folder is removed
    // last.
    QTemporaryDir dir;
    std::unique_ptr<FolderImageStore> store;
    std::unique_ptr<C> db;
    std::unique_ptr<CWizardContentListWin> frame;
    CWizardContentList* w = nullptr;
    QStringList errors;
};

QString number(double v) {
    return QString::number(qRound(v * 100) / 100.0);
}

// One placed frame: its content's key (blocks: "block"), content type and
// page rectangle.
QString placed(const CREPageItem* frame) {
    const CREPageItem* c = frame->content;
    const QRectF r = frame->getBoundRect();
    // Blocks have no field of their own to name them, so they get a fixed key. A title field at
    // the origin reads "title 5 0,0 195x30", a placed block "block 8 40,60 390x30".
    const QString key = c->type == CREPageItem::ItBlock ? QStringLiteral("block") : c->fieldId;
    return QStringLiteral("%1 %2 %3,%4 %5x%6")
        .arg(key)
        .arg(c->type)
        .arg(number(r.x()), number(r.y()), number(r.width()), number(r.height()));
}

// Keeps the order of the page's own list, which is the order the wizard added the frames in. The
// layout tests index into it.
QStringList placedItems(const CREPage* page) {
    QStringList out;
    for (const CREPageItem* frame : page->items) {
        out << placed(frame);
    }
    return out;
}

QString sizeOf(const CREPage* page) {
    return number(page->width) + QLatin1Char('x') + number(page->height);
}

} // namespace

// Each test builds its own Wizard with its own folder and database; only the settings object is
// shared between them.
class TestWizard : public QObject {
    Q_OBJECT
    CAppSettings m_settings;

private slots:
    void defaults_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("columnsWidth");
        QTest::addColumn<int>("lineHeight");
        QTest::addColumn<QStringList>("offered");
        QTest::addRow("checklist") << 0 << "Checklist Wizard" << 285 << 170 << 3
                                   << QStringList{"Title", "Pictures", "Price", "Scans", "Bought"};
        // Icon fields are offered in neither mode. Cards also leave out both Image List fields,
        // since pictures reach a card through imageField and not through the chosen fields.
        QTest::addRow("cards") << 1 << "Cards Wizard" << 385 << 80 << 4 << QStringList{"Title", "Price", "Bought"};
    }
    void defaults() {
        QFETCH(int, mode);
        QFETCH(QString, title);
        QFETCH(int, height);
        QFETCH(int, columnsWidth);
        QFETCH(int, lineHeight);
        QFETCH(QStringList, offered);
        Wizard z(&m_settings, mode);
        CWizardContentList* w = z.w;
        QCOMPARE(z.frame->windowTitle(), title);
        QCOMPARE(z.frame->size(), QSize(580, height));
        // Equal minimum and maximum sizes make the window fixed, which the absolute button
        // positions below depend on.
        QCOMPARE(z.frame->minimumSize(), z.frame->maximumSize());
        QCOMPARE(w->size(), QSize(580, height));
        // -1 stands for no report written and turns to 0 only after a successful save, so a caller
        // can tell the two apart.
        QCOMPARE(w->result, -1);
        QCOMPARE(w->reportName, QStringLiteral("Untitled"));
        QCOMPARE(w->titleCombo->currentText(), QStringLiteral("Hide"));
        QCOMPARE(w->titleCombo->count(), 3);
        // Date and page numbers are part of the title line, and the title starts on "Hide", so
        // both boxes start disabled.
        QVERIFY(!w->dateCheck->isEnabled());
        QVERIFY(!w->pageNumbersCheck->isEnabled());
        QCOMPARE(w->columnsBox->value(), 2);
        QCOMPARE(w->columnsBox->width(), columnsWidth);
        QCOMPARE(w->lineHeightBox->value(), lineHeight);
        QCOMPARE(w->lineHeightBox->minimum(), 3);
        QCOMPARE(w->lineHeightBox->maximum(), 10);
        // Columns and rows can not be 0: the layout divides by them.
        w->columnsBox->setValue(0);
        QCOMPARE(w->columnsBox->value(), 1);
        QCOMPARE(w->columnsBox->maximum(), 10);
        // The rows box does not exist at all in a checklist, so code for both modes must test the
        // pointer. The layout and images boxes exist in both modes and are only hidden.
        QCOMPARE(w->rowsBox != nullptr, mode == 1);
        QCOMPARE(w->layoutCombo->isVisible(), mode == 1);
        QCOMPARE(w->imagesBox->isVisible(), mode == 1);
        if (mode == 1) {
            QCOMPARE(w->rowsBox->value(), 5);
            QCOMPARE(w->rowsBox->maximum(), 20);
            w->rowsBox->setValue(0);
            QCOMPARE(w->rowsBox->value(), 1);
            QCOMPARE(w->imagesBox->value(), 1);
            QCOMPARE(w->layoutCombo->currentText(), QStringLiteral("Vertical"));
            // The last Image List field gives the cards their pictures.
            QCOMPARE(w->imageField, 4);
        }
        QCOMPARE(w->okButton->geometry(), QRect(300, height - 30, 80, 20));
        QCOMPARE(w->cancelButton->geometry(), QRect(200, height - 30, 80, 20));
        QCOMPARE(w->containers.at(0)->geometry(), QRect(16, 26, 178, 188));
        QCOMPARE(w->containers.at(1)->geometry(), QRect(206, 26, 178, 188));
        QCOMPARE(z.captions(CWizardContentList::AvailableFields), offered);
        QVERIFY(z.body(CWizardContentList::FieldOrder)->items.isEmpty());
        for (const CWCLItem* tile : z.body(CWizardContentList::AvailableFields)->items) {
            QVERIFY(tile->keepOnDrag);
            QCOMPARE(tile->spare1, 0);
            QCOMPARE(tile->spare2, 1);
            QCOMPARE(tile->size(), QSize(150, 22));
            // fieldIndex counts in the database header, not in the list. In the checklist "Scans"
            // is in row 3 but has index 4, because the icon field is skipped.
            QCOMPARE(tile->fieldType, int(z.db->doc.docHeader.at(tile->fieldIndex).type));
        }
        // The page-size dialog starts on the Letter size and the name.
        QStringList shown;
        // The runner takes the place of showing the dialog, so the test reads its fields without
        // blocking. It clicks neither button.
        w->setDialogRunner([&](QDialog* d) {
            CPaperSizeDlg* paper = static_cast<CPaperSizeDlgWin*>(d)->content;
            shown << paper->m_pTitle->text() << paper->m_pWidth->text() << paper->m_pHeight->text();
        });
        w->pageSettingsButton->click();
        // The dialog works in inches, the wizard in units of 101.6 to the inch: 8.5 x 101.6 =
        // 863.6 and 11 x 101.6 = 1117.6.
        QCOMPARE(shown, (QStringList{"Untitled", "8.50", "11.00"}));
    }

    void titleEnablesDateAndPageNumbers_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("enabled");
        QTest::addRow("Top") << 1 << true;
        QTest::addRow("Bottom") << 2 << true;
        QTest::addRow("Hide again") << 0 << false;
    }
    void titleEnablesDateAndPageNumbers() {
        QFETCH(int, index);
        QFETCH(bool, enabled);
        Wizard z(&m_settings, 0);
        // Going to "Bottom" first makes the "Hide again" row a real change. The combo starts on
        // index 0, and setting it to 0 again would send no signal.
        z.w->titleCombo->setCurrentIndex(2);
        z.w->titleCombo->setCurrentIndex(index);
        QCOMPARE(z.w->dateCheck->isEnabled(), enabled);
        QCOMPARE(z.w->pageNumbersCheck->isEnabled(), enabled);
    }

    // Ok of the page-size dialog takes its name and size; Cancel nothing.
    void pageSettings_data() {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("size");
        // 4 and 6 inches at 101.6 units each: 406.4 and 609.6.
        QTest::addRow("ok") << true << "Labels" << "406.4x609.6";
        QTest::addRow("cancel") << false << "Untitled" << "863.6x1117.6";
    }
    void pageSettings() {
        QFETCH(bool, confirm);
        QFETCH(QString, name);
        QFETCH(QString, size);
        Wizard z(&m_settings, 0);
        // The same values are typed in both rows, so only the button clicked decides whether they
        // reach the wizard. The cast relies on slotOnListSetting() opening just this dialog.
        z.w->setDialogRunner([&](QDialog* d) {
            CPaperSizeDlg* paper = static_cast<CPaperSizeDlgWin*>(d)->content;
            paper->m_pTitle->setText(QStringLiteral("Labels"));
            paper->m_pWidth->setText(QStringLiteral("4"));
            paper->m_pHeight->setText(QStringLiteral("6"));
            (confirm ? paper->m_pOk : paper->m_pCancel)->click();
        });
        z.w->slotOnListSetting();
        QCOMPARE(z.w->reportName, name);
        QCOMPARE(number(z.w->pageWidth) + 'x' + number(z.w->pageHeight), size);
    }

    void rowsPerPage_data() {
        QTest::addColumn<double>("height");
        QTest::addColumn<int>("lineHeight");
        QTest::addColumn<int>("rows");
        // 1117.6 - 370 = 747, on the grid 742, 98 lines, 98 div 4.
        QTest::addRow("Letter, line height 3") << 1117.6 << 3 << 24;
        // The same 98 lines as above, but a row now takes 10 + 1 lines: 98 div 11 = 8.
        QTest::addRow("Letter, line height 10") << 1117.6 << 10 << 8;
        QTest::addRow("A4, line height 4") << 1188.0 << 4 << 21;
        // 300 - 370 is below zero, and the count is not clamped to 0 but stays negative.
        QTest::addRow("shorter than the margins") << 300.0 << 3 << -2;
    }
    void rowsPerPage() {
        QFETCH(double, height);
        QFETCH(int, lineHeight);
        QFETCH(int, rows);
        QCOMPARE(CWizardContentList::rowsPerPage(height, lineHeight), rows);
    }

    void freeReportName_data() {
        QTest::addColumn<QList<int>>("present");
        QTest::addColumn<QString>("name");
        QTest::addRow("none") << QList<int>{} << "wizard_report1.hxr";
        QTest::addRow("1 and 2") << QList<int>{1, 2} << "wizard_report3.hxr";
        // The lowest free number from 1 up is taken, not the highest plus one, so gaps are filled.
        QTest::addRow("only 2") << QList<int>{2} << "wizard_report1.hxr";
        QTest::addRow("1 and 3") << QList<int>{1, 3} << "wizard_report2.hxr";
    }
    void freeReportName() {
        QFETCH(QList<int>, present);
        QFETCH(QString, name);
        QTemporaryDir dir;
        for (int n : present) {
            QFile file(dir.filePath(QStringLiteral("wizard_report%1.hxr").arg(n)));
            // Opening for writing is enough to create an empty file; the search looks at the name
            // and not at the content.
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QCOMPARE(CWizardContentList::freeReportName(dir.path() + '/'), name);
    }

    // The checklist: one row block of the chosen fields side by side, 2
    // columns of 24 rows on Letter, the fields at the block's top.
    void checklistLayout() {
        Wizard z(&m_settings, 0);
        z.choose({"Title", "Price"});
        z.w->okButton->click();
        QCOMPARE(z.errors, QStringList());
        QCOMPARE(z.w->result, 0);
        QCOMPARE(z.w->reportPath, z.store->folder + "wizard_report1.hxr");
        QCOMPARE(z.files(), QStringList{"wizard_report1.hxr"});
        QVERIFY(!z.frame->isVisible());
        CReportPE doc(z.db.get(), &m_settings);
        QVERIFY(z.load(doc));
        QCOMPARE(doc.name, QStringLiteral("Untitled"));
        QCOMPARE(doc.gridStepX, 10.0);
        QCOMPARE(doc.blocks.size(), 1);
        const CREPage* block = doc.blocks.first();
        QCOMPARE(sizeOf(block), QStringLiteral("390x30"));
        // Each field is half of the 390 wide block. The second starts at 190.67, a little before
        // the first ends at 195, and ends at 385.67, inside the block.
        QCOMPARE(placedItems(block), (QStringList{"title 5 0,0 195x30", "price 5 190.67,0 195x30"}));
        QCOMPARE(block->items.at(0)->content->text, QStringLiteral("Title"));
        QVERIFY(!block->items.at(0)->content->isVariable);
        const CREPage* page = doc.groups.first()->first();
        QCOMPARE(sizeOf(page), QStringLiteral("863.6x1117.6"));
        const QStringList items = placedItems(page);
        // 2 columns of 24 rows. They are filled downwards: items 0 to 23 are the left column at
        // steps of 40, so the last is at 60 + 23 x 40 = 980, and item 24 opens the right column.
        QCOMPARE(items.size(), 48);
        QCOMPARE(items.at(0), QStringLiteral("block 8 40,60 390x30"));
        QCOMPARE(items.at(1), QStringLiteral("block 8 40,100 390x30"));
        QCOMPARE(items.at(23), QStringLiteral("block 8 40,980 390x30"));
        QCOMPARE(items.at(24), QStringLiteral("block 8 440,60 390x30"));
        for (const CREPageItem* frame : page->items) {
            // Compares pointers: the 48 frames share the one block of the document after loading,
            // so a change to the block shows in every row.
            QCOMPARE(frame->content->block, block);
        }
    }

    // The design is never shown: the page's origin in its view is the
    // margin, also for a page narrower than any view.
    void narrowPageIsNotCentred() {
        Wizard z(&m_settings, 0);
        // Two inches, 2 x 101.6. It is set directly because the wizard reads the page size only
        // when Ok is clicked.
        z.w->pageWidth = 203.2;
        z.choose({"Price"});
        z.w->okButton->click();
        CReportPE doc(z.db.get(), &m_settings);
        QVERIFY(z.load(doc));
        QCOMPARE(placedItems(doc.blocks.first()), QStringList{"price 5 0,0 60x30"});
        const QStringList items = placedItems(doc.groups.first()->first());
        QCOMPARE(items.at(0), QStringLiteral("block 8 40,60 60x30"));
        // Still item 24, as the height and so the rows per column are unchanged. The columns now
        // touch: 40 + 60 = 100.
        QCOMPARE(items.at(24), QStringLiteral("block 8 100,60 60x30"));
    }

    void titleLine_data() {
        QTest::addColumn<int>("place");
        QTest::addColumn<bool>("date");
        QTest::addColumn<bool>("pages");
        QTest::addColumn<QStringList>("line");
        QTest::addRow("top, all three") << 1 << true << true
                                        << QStringList{"#text 6 401.33,9.33 160x22", "#date 6 40,9.33 160x22",
                                                       "#pagenumber 6 702.6,9.33 160x22"};
        QTest::addRow("bottom, name only") << 2 << false << false << QStringList{"#text 6 401.33,1064 160x22"};
        // Both boxes are ticked here and still nothing is placed: a hidden title takes the date
        // and the page number with it.
        QTest::addRow("hidden") << 0 << true << true << QStringList{};
    }
    void titleLine() {
        QFETCH(int, place);
        QFETCH(bool, date);
        QFETCH(bool, pages);
        QFETCH(QStringList, line);
        Wizard z(&m_settings, 0);
        z.w->reportName = QStringLiteral("My stamps");
        z.w->titleCombo->setCurrentIndex(place);
        // setChecked() works on a disabled box too, which is how the "hidden" row gets its ticks.
        z.w->dateCheck->setChecked(date);
        z.w->pageNumbersCheck->setChecked(pages);
        z.choose({"Title"});
        z.w->okButton->click();
        CReportPE doc(z.db.get(), &m_settings);
        QVERIFY(z.load(doc));
        QCOMPARE(doc.name, QStringLiteral("My stamps"));
        const CREPage* page = doc.groups.first()->first();
        // The first 48 frames are the checklist's blocks; the title line is added after them, in
        // the order name, date, page number and not from left to right.
        QCOMPARE(placedItems(page).mid(48), line);
        for (const CREPageItem* frame : page->items.mid(48)) {
            const CREPageItem* c = frame->content;
            const bool text = c->fieldId == QLatin1String("#text");
            // Only the report name is stored as literal text. Date and page number are variables,
            // and the text they carry is a placeholder.
            QCOMPARE(c->isVariable, !text);
            QCOMPARE(c->isFreeText, text);
            QCOMPARE(c->text, text ? QStringLiteral("My stamps")
                              : c->fieldId == QLatin1String("#date") ? QStringLiteral("DATE")
                                                                      : QStringLiteral("PAGE #"));
        }
    }

    // Cards: the chosen fields as lines beside or under the pictures of the
    // last Image List field, the card repeated 2 x 5 times.
    void cardsLayout_data() {
        QTest::addColumn<int>("layout");
        QTest::addColumn<QStringList>("card");
        // Vertical puts the picture at the left, 157 wide, and the fields from 164 on, ending at
        // 164 + 232 = 396 of 397. Horizontal puts it across the top, 75 high, with the fields from
        // 100 down. Lines are 40 apart in both.
        QTest::addRow("vertical") << 0
                                  << QStringList{"title 5 164,20 232x32", "price 5 164,60 232x32",
                                                 "scans 7 0,0 157x180"};
        QTest::addRow("horizontal") << 1
                                    << QStringList{"title 5 9.33,100 285x32", "price 5 9.33,140 285x32",
                                                   "scans 7 0,0 390x75"};
    }
    void cardsLayout() {
        QFETCH(int, layout);
        QFETCH(QStringList, card);
        Wizard z(&m_settings, 1);
        z.w->layoutCombo->setCurrentIndex(layout);
        z.choose({"Title", "Price"});
        z.w->okButton->click();
        QCOMPARE(z.w->result, 0);
        CReportPE doc(z.db.get(), &m_settings);
        QVERIFY(z.load(doc));
        const CREPage* block = doc.blocks.first();
        QCOMPARE(sizeOf(block), QStringLiteral("397x187"));
        QCOMPARE(placedItems(block), card);
        // Pictures are added after the chosen fields, so with a single picture it is the last item
        // of the card.
        const CREPageItem* picture = block->items.last()->content;
        QCOMPARE(picture->index, 0);
        QCOMPARE(picture->alignment, int(Qt::AlignHCenter));
        const QStringList items = placedItems(doc.groups.first()->first());
        QCOMPARE(items.size(), 10);
        QCOMPARE(items.at(0), QStringLiteral("block 8 20,60 397x187"));
        QCOMPARE(items.at(1), QStringLiteral("block 8 20,240 397x187"));
        // With 5 rows to a column, item 5 is the first card of the second column, 400 to the right
        // of item 0.
        QCOMPARE(items.at(5), QStringLiteral("block 8 420,60 397x187"));
        // The list the user sees is left as it was.
        QCOMPARE(z.captions(CWizardContentList::FieldOrder), (QStringList{"Title", "Price"}));
    }

    // Pictures numbered down the card; without an Image List field the
    // picture places take field 0, shown as a plain field.
    void cardPictures_data() {
        QTest::addColumn<bool>("withImageList");
        QTest::addColumn<QStringList>("card");
        QTest::addRow("two pictures") << true
                                      << QStringList{"price 5 164,20 232x32", "scans 7 0,0 157x82",
                                                     "scans 7 0,80 157x82"};
        // Field 0 is "title", which was not chosen here. It is used for each picture place and,
        // being a plain field, has content type 5 and not 7.
        QTest::addRow("no Image List field")
            << false << QStringList{"price 5 164,20 232x32", "title 5 0,0 157x82", "title 5 0,80 157x82"};
    }
    void cardPictures() {
        QFETCH(bool, withImageList);
        QFETCH(QStringList, card);
        QList<FieldDef> fields{{C::etString, "title", "Title"}, {C::etNumber, "price", "Price"}};
        if (withImageList) {
            fields.append({C::etImageList, "scans", "Scans"});
        }
        Wizard z(&m_settings, 1, fields);
        // Two pictures share the height one had: 82 each instead of 180, the second starting at
        // 80.
        z.w->imagesBox->setValue(2);
        z.choose({"Price"});
        z.w->okButton->click();
        CReportPE doc(z.db.get(), &m_settings);
        QVERIFY(z.load(doc));
        QCOMPARE(placedItems(doc.blocks.first()), card);
        if (withImageList) {
            // The index says which picture of the field's list a place shows, so the second place
            // must carry 1 or both would show the same picture.
            QCOMPARE(doc.blocks.first()->items.at(2)->content->index, 1);
        }
    }

    // A failed save keeps the wizard open with its result; the pictures
    // added for the card do not pile up in the next attempt.
    void failedSaveKeepsTheWizard() {
        Wizard z(&m_settings, 1);
        const QString folder = z.store->folder;
        // Only the store's path changes, after the real folder was made. The new one does not
        // exist, so the report file can not be created there.
        z.store->folder = z.dir.path() + QStringLiteral("/missing/");
        z.choose({"Title"});
        z.w->okButton->click();
        QCOMPARE(z.errors, QStringList{"Error: Can't save report!"});
        QCOMPARE(z.w->result, -1);
        QVERIFY(z.w->reportPath.isEmpty());
        QVERIFY(z.frame->isVisible());
        QCOMPARE(z.captions(CWizardContentList::FieldOrder), QStringList{"Title"});
        z.store->folder = folder;
        z.w->okButton->click();
        QCOMPARE(z.w->result, 0);
        CReportPE doc(z.db.get(), &m_settings);
        QVERIFY(z.load(doc));
        // One field and one picture. A picture left over from the failed attempt would make it
        // three.
        QCOMPARE(doc.blocks.first()->items.size(), 2);
    }

    // An existing report of the same name is never overwritten; a
    // temporary file is not left behind.
    void savesUnderTheNextFreeName() {
        Wizard z(&m_settings, 0);
        QFile old(z.store->folder + "wizard_report1.hxr");
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("mine");
        old.close();
        z.choose({"Title"});
        z.w->okButton->click();
        QCOMPARE(z.w->reportPath, z.store->folder + "wizard_report2.hxr");
        // The exact list shows both that the old report kept its name and that no helper file of
        // the save is left.
        QCOMPARE(z.files(), (QStringList{"wizard_report1.hxr", "wizard_report2.hxr"}));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("mine"));
    }

    void closingWithoutAReport_data() {
        QTest::addColumn<bool>("choose");
        QTest::addColumn<bool>("ok");
        // Ok with an empty "Field order" acts like Cancel: the window closes with result -1, with
        // no file and no message.
        QTest::addRow("ok with no fields") << false << true;
        QTest::addRow("cancel") << true << false;
    }
    void closingWithoutAReport() {
        QFETCH(bool, choose);
        QFETCH(bool, ok);
        Wizard z(&m_settings, 0);
        if (choose) {
            z.choose({"Title"});
        }
        (ok ? z.w->okButton : z.w->cancelButton)->click();
        QCOMPARE(z.w->result, -1);
        QVERIFY(!z.frame->isVisible());
        QVERIFY(z.files().isEmpty());
        QVERIFY(z.errors.isEmpty());
    }

    void keysDoNotClose_data() {
        QTest::addColumn<int>("key");
        QTest::addRow("Escape") << int(Qt::Key_Escape);
        QTest::addRow("Return") << int(Qt::Key_Return);
        QTest::addRow("Enter") << int(Qt::Key_Enter);
    }
    void keysDoNotClose() {
        QFETCH(int, key);
        Wizard z(&m_settings, 0);
        // A chosen field gives Ok something to save. Without it, an Ok set off by the key would
        // leave no file either, and the check on files() would prove nothing.
        z.choose({"Title"});
        QTest::keyClick(z.frame.get(), Qt::Key(key));
        QVERIFY(z.frame->isVisible());
        QCOMPARE(z.w->result, -1);
        QVERIFY(z.files().isEmpty());
    }

    // A press on a tile of "Field order" selects it alone; a drop clears.
    void selection() {
        Wizard z(&m_settings, 0);
        z.choose({"Title", "Price"});
        // A copy of the list's pointers. It stays usable after the next choose(), because
        // appending a field leaves the two existing tiles alive.
        const QList<CWCLItem*> tiles = z.body(CWizardContentList::FieldOrder)->items;
        QTest::mousePress(tiles.at(1), Qt::LeftButton);
        QCOMPARE(z.w->currentItem, tiles.at(1));
        QVERIFY(tiles.at(1)->selected);
        QTest::mousePress(tiles.at(0), Qt::LeftButton);
        QCOMPARE(z.w->currentItem, tiles.at(0));
        QVERIFY(!tiles.at(1)->selected);
        z.choose({"Bought"});
        QCOMPARE(z.w->currentItem, nullptr);
        QVERIFY(!tiles.at(0)->selected);
        // A press on an available field selects nothing.
        QTest::mousePress(z.body(CWizardContentList::AvailableFields)->items.at(0), Qt::LeftButton);
        QCOMPARE(z.w->currentItem, nullptr);
    }
};


HX_TEST(TestWizard)
#include "tst_wizard.moc"
