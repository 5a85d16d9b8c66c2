// The designer window on the coins sample: the palette by mode, inserting
// from it, the property rows, pages and blocks, saving reports and cards,
// and closing.
#include "reports/CIconList.h"
#include "reports/CPWItem.h"
#include "reports/CPropertiesWidget.h"
#include "reports/CReportCreator.h"
#include "reports/CReportCreatorWin.h"
#include "reports/CReportPEPages.h"
#include "tests/reports/ReportFixture.h"
#include "tests/widgets/ModalDriver.h"
#include "widgets/AweasomeComboBox.h"
#include "widgets/AweasomeTreeWidget.h"
#include "widgets/CInfoDlgWin.h"

#include <QDir>
#include <QLabel>
#include <QTreeWidgetItem>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>

using reportfixture::place;

namespace {

// Turns one top-level group into strings such as "Images=3", the caption and then the id kept
// under UserRole, so that a test can compare both at once. The group index must exist, and only
// direct children are listed.
QStringList leaves(QTreeWidget* tree, int group) {
    QStringList out;
    QTreeWidgetItem* g = tree->topLevelItem(group);
    for (int i = 0; i < g->childCount(); ++i) {
        out << g->child(i)->text(0) + QLatin1Char('=') + g->child(i)->data(0, Qt::UserRole).toString();
    }
    return out;
}

// Gives the first entry with this caption, or null. The tests use the result unchecked, so the
// caption must be one that the palette offers in the current mode.
QTreeWidgetItem* paletteEntry(CReportCreator* c, const QString& caption) {
    for (QTreeWidgetItem* item : qAsConst(c->paletteItems)) {
        if (item->text(0) == caption) {
            return item;
        }
    }
    return nullptr;
}

// Gathers the labels at any depth below the box. Texts other than the message may be among them,
// so callers look for a phrase with contains() instead of comparing the whole.
QString creatorBoxText(QWidget* box) {
    QStringList texts;
    for (QLabel* label : box->findChildren<QLabel*>()) {
        texts << label->text();
    }
    return texts.join(' ');
}

// Has to be called before the action that opens the dialog, because that action does not return
// until the dialog is closed. The button text is captured by value since the handler runs after
// this function has returned.
void answer(const QString& button) {
    hxtest::whenModal<CInfoDlgWin>([button](CInfoDlgWin* box) { hxtest::buttonWithText(box, button)->click(); });
}

} // namespace

// One coins database is opened for the whole class and shared by all slots, while windows are
// built afresh in each. What a slot leaves in the database is therefore seen by the next one
// unless init() resets it.
class TestReportCreator : public QObject {
    Q_OBJECT
    reportfixture::Coins m_coins;
    // Replaced before every test. QTemporaryDir deletes its folder when destroyed, so reports
    // saved by one test are gone in the next.
    std::unique_ptr<QTemporaryDir> m_docs;

    // Mode 0 opens the report designer and mode 1 the card designer. init() is a separate step
    // after construction. Tests keep the returned window alive for as long as they use its
    // creator.
    std::unique_ptr<CReportCreatorWin> designer(int mode) {
        auto win = std::make_unique<CReportCreatorWin>(m_coins.db.get(), m_coins.settings.get(), nullptr, mode);
        win->creator->init();
        return win;
    }
    // Selects the item alone and builds its rows.
    void select(CReportCreator* c, CREPageItem* content) {
        c->pageEditor->currentPage->unselectAll();
        // The selected flag belongs to the frame around the content, not to the content. Setting
        // the field notifies nobody, so the selection handler is called by hand to build the rows.
        content->parent->selected = true;
        c->OnPageSelectionChanged();
    }

private slots:
    // If this check fails, Qt Test skips all the other slots, so none of them has to test whether
    // the database is open.
    void initTestCase() { QVERIFY(m_coins.open()); }
    void init() {
        m_docs = std::make_unique<QTemporaryDir>();
        // QTemporaryDir gives its path without a final slash, so it is added here, as in the other
        // calls that set the folder.
        m_coins.storage->setDocFolder(m_docs->path() + QLatin1Char('/'));
        // The card tests expect exactly one stored card at index 0, which holds only if the list
        // is empty at the start.
        m_coins.db->doc.cardSettings.clear();
        m_coins.db->doc.docType = 22;
    }

    void windowByMode() {
        for (const int mode : {0, 1}) {
            auto win = designer(mode);
            QCOMPARE(win->size(), QSize(1000, 640));
            QCOMPARE(win->windowTitle(), mode == 0 ? QStringLiteral("Report Creator") : QStringLiteral("Cards Creator"));
            // The window is never shown, so isVisible() would be false in both modes. isHidden()
            // tells whether the pane itself was hidden.
            QCOMPARE(win->creator->leftPane->isHidden(), mode == 1);
        }
    }

    void paletteFollowsTheMode() {
        auto report = designer(0);
        auto card = designer(1);
        // The fields group depends on the sample database, so only single entries are looked up in
        // it. The other two groups are fixed and are compared in full, order included: cards have
        // no page number and no bar code.
        const QStringList reportFields = leaves(report->creator->fieldsTree, 0);
        const QStringList cardFields = leaves(card->creator->fieldsTree, 0);
        QVERIFY(reportFields.contains(QStringLiteral("Images=3")));
        QVERIFY(!reportFields.contains(QStringLiteral("Thumbnail=2")));
        QVERIFY(cardFields.contains(QStringLiteral("Thumbnail=2")));
        QVERIFY(!cardFields.contains(QStringLiteral("Images=3")));
        QCOMPARE(leaves(report->creator->fieldsTree, 1),
                 (QStringList{"Page number=1000", "Date=1001", "DB Name=1002"}));
        QCOMPARE(leaves(card->creator->fieldsTree, 1), (QStringList{"Date=1001", "DB Name=1002"}));
        QCOMPARE(leaves(report->creator->fieldsTree, 2), (QStringList{"Text=2000", "Image=2001", "Bar Code=2002"}));
        QCOMPARE(leaves(card->creator->fieldsTree, 2), (QStringList{"Text=2000", "Image=2001"}));
        // A rating is text, not a barcode.
        QVERIFY(report->creator->textFieldIds.contains(QStringLiteral("rating")));
        QVERIFY(!report->creator->barcodeFieldIds.contains(QStringLiteral("rating")));
    }

    // Authors fields are offered in a books database only.
    void authorsOnlyInBooks_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("listed");
        QTest::addRow("books") << 100 << true;
        QTest::addRow("coins") << 22 << false;
    }
    void authorsOnlyInBooks() {
        QFETCH(int, kind);
        QFETCH(bool, listed);
        CDataFile db(nullptr, nullptr, false);
        // The kind has to be set before the window is built, because the constructor fills the
        // palette. This test reads it without calling init().
        db.doc.docType = kind;
        CDataFile::sdtype field;
        field.type = CDataFile::etAuthors;
        field.fieldId = QStringLiteral("authors");
        field.caption = QStringLiteral("Authors");
        db.doc.docHeader.append(field);
        CReportCreatorWin win(&db, m_coins.settings.get(), nullptr, 0);
        // The tree and the two id lists must agree. A field missing from the tree but left in a
        // list could still be chosen in a property row.
        QCOMPARE(leaves(win.creator->fieldsTree, 0).contains(QStringLiteral("Authors=1")), listed);
        QCOMPARE(win.creator->barcodeFieldIds.contains(QStringLiteral("authors")), listed);
        QCOMPARE(win.creator->textFieldIds.contains(QStringLiteral("authors")), listed);
    }

    void altDropAddsTheCaptionAbove() {
        auto win = designer(0);
        CReportCreator* c = win->creator;
        paletteEntry(c, QStringLiteral("Country"))->setSelected(true);
        // Sets the flag directly in place of a key press. It stays on until cleared, which is why
        // it is reset before the second drop.
        c->withCaption = true;
        // The drop handler takes a position in the view, so the page point (200, 300) is first
        // mapped through the editor's transform.
        const QPoint pos = c->pageEditor->calcDocViewTransform().map(QPointF(200, 300)).toPoint();
        c->OnAddField(pos);
        // A reference to the page's own list, so items.last() further down sees the item added by
        // the second drop.
        const QVector<CREPageItem*>& items = c->pageEditor->currentPage->items;
        QCOMPARE(items.size(), 2);
        CREPageItem* value = items.at(0)->content;
        CREPageItem* caption = items.at(1)->content;
        QCOMPARE(value->type, int(CREPageItem::ItDataField));
        QCOMPARE(value->fieldId, QStringLiteral("country"));
        QCOMPARE(caption->type, int(CREPageItem::ItLabel));
        QVERIFY(caption->isVariable);
        // The value's box prints a line of its font; the caption sits on it.
        const double line = CREPageItem::printedLineHeight(value->font);
        QCOMPARE(value->boundSize, QSizeF(150, std::max(25.0, line)));
        QCOMPARE(caption->boundSize, value->boundSize);
        // The two boxes are equally high and the caption starts exactly one height further up, so
        // they touch without a gap or an overlap.
        QCOMPARE(items.at(1)->getShapeBoundRect().y(), items.at(0)->getShapeBoundRect().y() - value->boundSize.height());
        c->withCaption = false;
        // Without this, Country would still be selected beside Text when the second drop reads the
        // palette.
        c->fieldsTree->clearSelection();
        paletteEntry(c, QStringLiteral("Text"))->setSelected(true);
        c->OnAddField(pos);
        CREPageItem* text = items.last()->content;
        QCOMPARE(text->text, QStringLiteral("Text"));
        QCOMPARE(text->boundSize, QSizeF(120, 25));
        QVERIFY(text->isFreeText);
    }

    // The number of rows depends on the item type, from none for an image to six for a data field.
    // A label has five whether it is variable or not. The items pile up on one page, which does no
    // harm because select() clears the earlier selection.
    void rowsByItemKind() {
        auto win = designer(0);
        CReportCreator* c = win->creator;
        CREPage* page = c->pageEditor->currentPage;
        const struct {
            int type;
            const char* fieldId;
            bool variable;
            int rows;
        } kinds[] = {{CREPageItem::ItLabel, "#text", false, 5},      {CREPageItem::ItLabel, "#date", true, 5},
                     {CREPageItem::ItDataField, "country", false, 6}, {CREPageItem::ItListImage, "images", false, 3},
                     {CREPageItem::ItIcon, "thumb", false, 2},         {CREPageItem::ItBarcode, "", false, 5},
                     {CREPageItem::ItImage, "#image", false, 0}};
        for (const auto& kind : kinds) {
            CREPageItem* item = place(page, kind.type, QString::fromLatin1(kind.fieldId), QRectF(10, 10, 100, 40));
            // Set before select(), since the rows are built there from the state the item has at
            // that moment.
            item->isVariable = kind.variable;
            select(c, item);
            QCOMPARE(c->propertiesWidget->items.size(), kind.rows);
        }
        // The barcode's rows, as the designer names them.
        select(c, place(page, CREPageItem::ItBarcode, QString(), QRectF(10, 10, 100, 40)));
        QStringList names;
        for (const CPWItem* row : qAsConst(c->propertiesWidget->items)) {
            names << row->name;
        }
        // The field row comes first for a barcode. For a data field it is the last of six, which
        // is why the next test takes it at index 5.
        QCOMPARE(names, (QStringList{"Field", "Bar code", "Text", "Color", "Alignment"}));
    }

    void fieldRowConvertsTheItem() {
        auto win = designer(0);
        CReportCreator* c = win->creator;
        CREPageItem* item = place(c->pageEditor->currentPage, CREPageItem::ItDataField, "country",
                                  QRectF(10, 10, 150, 25), "Country");
        select(c, item);
        CPWItem* field = c->propertiesWidget->items.at(5);
        QCOMPARE(field->index, c->textFieldIds.indexOf(QStringLiteral("country")));
        // After the fields: "Text", "Page number", "Date", "DB Name".
        const int N = c->textFieldIds.size();
        QCOMPARE(field->values.size(), N + 4);
        // Entries 0 to N - 1 are the fields and N is "Text", so N + 1 is "Page number". The change
        // takes effect within this call: the data field becomes a variable label and its rows are
        // rebuilt, six becoming five. The field pointer must not be used after that.
        field->combo->setCurrentIndex(N + 1);
        QCOMPARE(item->fieldId, QStringLiteral("#pagenumber"));
        QVERIFY(item->isVariable);
        QCOMPARE(item->type, int(CREPageItem::ItLabel));
        QCOMPARE(c->propertiesWidget->items.size(), 5);
    }

    // Building the rows of a block renumbers the blocks of the page from 0 without gaps. Equal
    // numbers keep their order on the page: 5, 5, 2 becomes 1, 2, 0.
    void blockOrderIsNormalisedAndMoved() {
        auto win = designer(0);
        CReportCreator* c = win->creator;
        CREPage* page = c->pageEditor->currentPage;
        QList<CREPageItem*> blocks;
        for (const int ordinal : {5, 5, 2}) {
            blocks << place(page, CREPageItem::ItBlock, QString(), QRectF(10, 10, 50, 50));
            blocks.last()->blockOrdinal = ordinal;
        }
        select(c, blocks.at(0));
        QCOMPARE(blocks.at(0)->blockOrdinal, 1);
        QCOMPARE(blocks.at(1)->blockOrdinal, 2);
        QCOMPARE(blocks.at(2)->blockOrdinal, 0);
        blocks << place(page, CREPageItem::ItBlock, QString(), QRectF(10, 10, 50, 50));
        blocks.last()->blockOrdinal = 3;
        // Puts the first three back in page order, so that the move below starts from 0, 1, 2, 3.
        for (int i = 0; i < 3; ++i) {
            blocks[i]->blockOrdinal = i;
        }
        select(c, blocks.at(3));
        // Moving the last block to place 1 pushes the blocks at 1 and 2 up by one and leaves the
        // one at 0 alone.
        c->propertiesWidget->items.at(0)->combo->setCurrentIndex(1);
        QCOMPARE(blocks.at(0)->blockOrdinal, 0);
        QCOMPARE(blocks.at(1)->blockOrdinal, 2);
        QCOMPARE(blocks.at(2)->blockOrdinal, 3);
        QCOMPARE(blocks.at(3)->blockOrdinal, 1);
    }

    // A new page is named after the number of pages including itself. After a deletion the count
    // repeats, so two pages can both be called "Pages 3"; tell pages apart by pointer or position,
    // not by name.
    void pagesAreNamedByTheirCount() {
        auto win = designer(0);
        CReportCreator* c = win->creator;
        c->OnAddPage();
        c->OnAddPage();
        const QVector<CREPage*>& group = *c->pageEditor->groups.first();
        QCOMPARE(group.at(1)->name, QStringLiteral("Pages 2"));
        QCOMPARE(group.at(2)->name, QStringLiteral("Pages 3"));
        QCOMPARE(c->pageEditor->currentPage, group.at(2));
        c->pagesPanel->pagesList->setCurrentItemByPData(group.at(1), true);
        // Deleting asks for confirmation, so the reply is prepared before OnDelPage() is called.
        answer(QStringLiteral("Yes"));
        c->OnDelPage();
        QCOMPARE(group.size(), 2);
        QCOMPARE(c->pageEditor->currentPage, group.first());
        c->OnAddPage();
        QCOMPARE(group.at(2)->name, QStringLiteral("Pages 3"));
        // The first page's tile shows the infinity sign where a number of pages would stand.
        QCOMPARE(c->pagesPanel->pagesList->containers.first()->tiles.first()->countText, QString(QChar(0x221E)));
    }

    void savedReportReopensTheSame() {
        auto win = designer(0);
        CReportCreator* c = win->creator;
        c->pageEditor->fileName = QStringLiteral("coins.hxr");
        c->pageEditor->name = QStringLiteral("Coin list");
        place(c->pageEditor->currentPage, CREPageItem::ItDataField, "country", QRectF(10, 10, 150, 25));
        CREPage* first = c->pageEditor->addBlock(QSizeF(200, 100), QStringLiteral("First"));
        CREPage* second = c->pageEditor->addBlock(QSizeF(200, 100), QStringLiteral("Second"));
        c->updatePagesList();
        CREPageItem* blockItem = c->pageEditor->addBlockItem(second, QPoint(100, 100));
        blockItem->block = second;
        // The key is taken while the second block still stands last. The link therefore has to
        // survive a change of order between this line and the save.
        blockItem->fieldId = c->pageEditor->blockKey(second);
        // The blocks swap places in the strip: the item still shows its block.
        c->pageEditor->blocks = {second, first};
        QVERIFY(c->save());
        QCOMPARE(c->unsaved, 0);
        const QString path = m_docs->filePath(QStringLiteral("coins.hxr"));
        QVERIFY(QFileInfo::exists(path));
        // The .000 file is the temporary copy written during a save, and it must not remain after
        // a successful one.
        QVERIFY(!QFileInfo::exists(path + QStringLiteral(".000")));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(!reportfixture::pythonDump(bytes).contains(QStringLiteral("error")));
        // A separate editor does the loading, so everything checked below comes from the saved
        // bytes and not from the open designer.
        CReportPE again(m_coins.db.get(), m_coins.settings.get());
        QCOMPARE(reportfixture::loadFromBytes(again, bytes), 0);
        QCOMPARE(again.name, QStringLiteral("Coin list"));
        QCOMPARE(again.currentPage->items.size(), 2);
        QCOMPARE(again.currentPage->items.at(1)->content->block->name, QStringLiteral("Second"));
    }

    void aReportThatCannotBeWrittenKeepsTheOld() {
        auto win = designer(0);
        CReportCreator* c = win->creator;
        // An ordinary file stands where the folder should be, so no file can be created beneath
        // it. This fails for every user, whereas a read-only folder would not stop a superuser.
        QFile blocker(m_docs->filePath(QStringLiteral("notafolder")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        m_coins.storage->setDocFolder(blocker.fileName() + QLatin1Char('/'));
        QString shown;
        // The handler must close the box, or save() would wait in it for ever. Capturing by
        // reference works because shown is still in scope while save() runs.
        hxtest::whenModal<CInfoDlgWin>([&shown](CInfoDlgWin* box) {
            shown = creatorBoxText(box);
            box->close();
        });
        // Keeps the expected warning out of the log, and also fails the test if the warning never
        // comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("could not be saved"));
        QVERIFY(!c->save());
        QVERIFY2(shown.contains(QStringLiteral("Can't save report!")), qPrintable(shown));
        // A successful save sets this to 0. Here the report has never been written, and the failed
        // attempt leaves it at -1.
        QCOMPARE(c->unsaved, -1);
    }

    // A disk that fills up part way through the write (the file-size limit
    // makes write(2) fail as a full disk does): the saved report stays as it
    // was, no temporary copy is left and the edits still count as unsaved.
    void aWriteFailingPartWayKeepsTheOld() {
        auto win = designer(0);
        CReportCreator* c = win->creator;
        c->pageEditor->fileName = QStringLiteral("coins.hxr");
        QVERIFY(c->save());
        const QString path = m_docs->filePath(QStringLiteral("coins.hxr"));
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray old = saved.readAll();
        saved.close();
        // Makes the report larger than the 64 KiB limit set below, so that the write starts
        // normally and breaks off in the middle.
        for (int i = 0; i < 2000; ++i) {
            place(c->pageEditor->currentPage, CREPageItem::ItLabel, "#text", QRectF(i % 40, i % 30, 50, 20));
        }
        hxtest::whenModal<CInfoDlgWin>([](CInfoDlgWin* box) { box->close(); });
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("could not be saved"));

        rlimit unlimited {};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &unlimited), 0);
        // By default SIGXFSZ ends the process. When it is ignored, the write that crosses the
        // limit returns an error that save() can handle.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = unlimited;
        // Only the soft limit is lowered, because a process may raise that again up to the hard
        // limit without special rights.
        limited.rlim_cur = 64 * 1024;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
        const bool ok = c->save();
        // The limit and the handler are restored before the result is checked. They apply to the
        // whole process, and a failing QVERIFY would return with them still in place.
        setrlimit(RLIMIT_FSIZE, &unlimited);
        std::signal(SIGXFSZ, previousHandler);

        QVERIFY(!ok);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), old);
        QVERIFY(!QFileInfo::exists(path + QStringLiteral(".000")));
        QVERIFY(c->hasUnsavedEdits());
    }

    // A database opened without its image folder: saving a report makes
    // the folder, as storing a picture does.
    void aReportSavedWithoutItsFolderMakesIt() {
        auto win = designer(0);
        CReportCreator* c = win->creator;
        // Neither Coins nor images exists in the fresh temporary folder, so the save has to create
        // both levels.
        const QString folder = m_docs->filePath(QStringLiteral("Coins/images")) + QLatin1Char('/');
        QVERIFY(!QFileInfo::exists(folder));
        m_coins.storage->setDocFolder(folder);
        c->pageEditor->fileName = QStringLiteral("new.hxr");
        QVERIFY(c->save());
        QCOMPARE(c->unsaved, 0);
        QVERIFY(QFileInfo(folder + QStringLiteral("new.hxr")).isFile());
    }

    // Cards go into the document's cardSettings list and not into a file. The first save adds an
    // entry and the second replaces it: the list still has one entry, and loading that entry gives
    // the item placed between the saves.
    void aCardSavedTwiceIsStoredOnce() {
        auto win = designer(1);
        CReportCreator* c = win->creator;
        QVERIFY(c->save());
        place(c->pageEditor->currentPage, CREPageItem::ItDataField, "country", QRectF(10, 10, 150, 25));
        QVERIFY(c->save());
        QCOMPARE(m_coins.db->doc.cardSettings.size(), 1);
        QCOMPARE(c->cardIndex, 0);
        CReportPE card(m_coins.db.get(), m_coins.settings.get());
        QCOMPARE(reportfixture::loadFromBytes(card, m_coins.db->doc.cardSettings.first()), 0);
        QCOMPARE(card.currentPage->items.size(), 1);
    }

    void closeAsksWhileThereIsSomethingToSave() {
        auto win = designer(1);
        CReportCreator* c = win->creator;
        // A new card counts as unsaved even before anything is placed on it, because it has not
        // been stored yet.
        QVERIFY(c->hasUnsavedEdits());
        QVERIFY(c->save());
        QVERIFY(!c->hasUnsavedEdits());
        place(c->pageEditor->currentPage, CREPageItem::ItLabel, "#text", QRectF(10, 10, 50, 20));
        QVERIFY(c->hasUnsavedEdits());
        QString asked;
        hxtest::whenModal<CInfoDlgWin>([&asked](CInfoDlgWin* box) {
            asked = creatorBoxText(box);
            hxtest::buttonWithText(box, QStringLiteral("No"))->click();
        });
        // "No" drops the changes but lets the window close, so the result is true. The text in
        // asked can be read after this call, as the dialog has been answered by then.
        QVERIFY(c->confirmClose());
        QVERIFY(asked.contains(QStringLiteral("Save changes?")));
        QCOMPARE(m_coins.db->doc.cardSettings.size(), 1);
    }
};

HX_TEST(TestReportCreator)
#include "tst_reportcreator.moc"
