// The window's template and database settings commands over an open
// sample: the template editor's question, protected ids, applying, saving
// and reading back; the settings dialog's results applied to the window.
#include "database/CDataFile.h"
#include "entry/CEntryDlg.h"
#include "entry/CEntryDlgWin.h"
#include "entry/FieldGrid.h"
#include "images/CStorage.h"
#include "mainwindow/CDedorazor.h"
#include "mainwindow/CStatusWidget.h"
#include "mainwindow/CTab.h"
#include "preview/CItemPreview.h"
#include "settings/CAppSettings.h"
#include "settings/StaticTranslate.h"
#include "structure/CDBStructureDlg.h"
#include "structure/CDBStructureDlgWin.h"
#include "structure/CTEFieldDlg.h"
#include "structure/CTEFieldDlgWin.h"
#include "structure/CTmplEditor.h"
#include "structure/CTmplEditorWin.h"
#include "tests/common/HxTest.h"
#include "tests/database/BoxAnswerer.h"
#include "tests/mainwindow/SampleFixture.h"
#include "widgets/AweasomeCheckBox.h"
#include "widgets/AweasomeComboBox.h"
#include "widgets/AweasomeListWidget.h"
#include "widgets/AweasomePushButton.h"

#include <QLineEdit>
#include <QMap>
#include <QStackedWidget>
#include <QTextCodec>
#include <QTextStream>

#include <QTemporaryDir>

namespace {

// Runs the template and settings commands of a real main window, with callbacks in place of the
// dialogs. OpenSample opens a sample in a temporary directory and answers the window's questions;
// a test installs a runner, calls the command, and the runner edits the dialog and ends it with
// OnOk or OnCancel before the command goes on. Afterwards the test reads the database, the file on
// disk, the image store or the form. The free helpers find overlapping field rectangles and type
// into the form as a user would.
struct OpenSample {
    QTemporaryDir dir;
    std::unique_ptr<CDedorazor> content;
    QStringList asked;
    int answer = 0;

    bool open(const QString& name) {
        content = samplefixture::openSampleWindow(name, dir.path());
        if (!content) {
            return false;
        }
        // The answer is looked up when a question comes, so a test may change it after open(). The
        // callback holds a pointer to this object, which therefore has to stay where it is while
        // the window lives.
        content->setAskFunction([this](const QString& text, const QString& title) {
            asked << title + QStringLiteral(": ") + text;
            return answer;
        });
        return !content->datafile->isDocEmpty();
    }
    // Copies the texts of the messages the status line still holds; faded messages that were
    // dropped are missing.
    QStringList statuses() const {
        QStringList out;
        for (const auto& m : content->pStatusWidget->messages()) {
            out << m.text;
        }
        return out;
    }
};

// Places and sizes are packed as one number plus 256 times another, so captionPos is 40 + 50 * 256
// = 12840. The caption starts at 50 and takes 2 in the upper part, which is why the editor starts
// at 52 and does not overlap it.
CDataFile::sdtype newField(const QString& id) {
    CDataFile::sdtype def;
    def.type = CDataFile::etString;
    def.fieldId = id;
    def.caption = QStringLiteral("Weight");
    def.page = 1;
    def.captionPos = 40 + 50 * 256;
    def.captionSize = 16 + 2 * 256;
    def.editPos = 40 + 52 * 256;
    def.editSize = 16 + 3 * 256;
    return def;
}

// Every pair of caption and editor rectangles of one page that overlap,
// named "a:c/b:e" (c the caption, e the editor).
QStringList overlaps(const QVector<QPair<QString, QRect>>& items) {
    QStringList found;
    for (int i = 0; i < items.size(); ++i) {
        // Starting at i + 1 names a pair once and does not compare an item with itself.
        for (int j = i + 1; j < items.size(); ++j) {
            // Rectangles that merely touch do not intersect: one covering rows 0 and 1 and another
            // starting at row 2 are apart.
            if (items.at(i).second.intersects(items.at(j).second)) {
                found << items.at(i).first + QLatin1Char('/') + items.at(j).first;
            }
        }
    }
    return found;
}

// The stored places of the fields on each page, as the entry form reads them.
QStringList storedOverlaps(CDataFile* db) {
    QStringList found;
    // Page numbers in the definitions start at 1. Items are collected anew for each page, as
    // fields on different pages may share a place.
    for (int page = 1; page <= db->doc.forms.size(); ++page) {
        QVector<QPair<QString, QRect>> items;
        for (const CDataFile::sdtype& def : db->doc.docHeader) {
            // Icon fields are left out, so their stored places cannot count as overlaps.
            if (def.page != page || def.type == CDataFile::etIcon) {
                continue;
            }
            items.append({def.fieldId + QStringLiteral(":c"),
                          QRect(FieldGrid::unpackPoint(def.captionPos), FieldGrid::unpackSize(def.captionSize))});
            items.append({def.fieldId + QStringLiteral(":e"),
                          QRect(FieldGrid::unpackPoint(def.editPos), FieldGrid::unpackSize(def.editSize))});
        }
        found << overlaps(items);
    }
    return found;
}

// The caption and editor widgets the entry form built that overlap, page by
// page, and those outside the page on show.
QStringList formOverlaps(const CEntryDlg* form, CDataFile* db) {
    // Grouping by parent widget is needed because geometry() is relative to the parent: equal
    // rectangles on two pages do not cover each other. In a field's widget list, entry 0 is the
    // caption and entry 1 the editor.
    QMap<QWidget*, QVector<QPair<QString, QRect>>> pages;
    for (const CEntryDlg::sFieldEditor& e : form->m_fieldEditors) {
        const QString id = db->doc.docHeader.at(e.fieldIndex).fieldId;
        pages[e.widgets.at(0)->parentWidget()].append({id + QStringLiteral(":c"), e.widgets.at(0)->geometry()});
        pages[e.widgets.at(1)->parentWidget()].append({id + QStringLiteral(":e"), e.widgets.at(1)->geometry()});
    }
    QStringList found;
    for (auto page = pages.cbegin(); page != pages.cend(); ++page) {
        found << overlaps(page.value());
        // The page on show grows to hold every item.
        for (const auto& item : page.value()) {
            // The page's rect() starts at its own origin, the system its children's geometry uses,
            // so the two can be compared directly. Pages not on show are checked for overlaps
            // alone.
            if (page.key() == form->m_pPageStack->currentWidget() && !page.key()->rect().contains(item.second)) {
                found << item.first + QStringLiteral(" outside its page");
            }
        }
    }
    return found;
}

// Clicks the Title's editor where the user sees it, near its left end, in
// its middle and near its right end, on whatever widget lies there, and
// types text and the click's number into what took the focus.
void clickTitleAndType(CEntryDlg* form, CDataFile* db, const QString& text) {
    const int title = db->indexByFieldID(QStringLiteral("title"));
    for (const CEntryDlg::sFieldEditor& e : form->m_fieldEditors) {
        if (e.fieldIndex != title) {
            continue;
        }
        QWidget* page = e.widgets.at(1)->parentWidget();
        const QRect shown = e.widgets.at(1)->geometry();
        // The outer points lie 8 pixels inside the editor's ends, so an item that covers just one
        // end of the Title is hit as well.
        const QList<QPoint> points{QPoint(shown.left() + 8, shown.center().y()), shown.center(),
                                   QPoint(shown.right() - 8, shown.center().y())};
        for (int i = 0; i < points.size(); ++i) {
            // Asks the page which child lies at the point instead of clicking the editor directly.
            // If another field covers the Title, that field gets the click and the focus, and the
            // text ends up there for holding() to find.
            QWidget* hit = page->childAt(points.at(i));
            QVERIFY(hit);
            QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(page, points.at(i)));
            QWidget* focus = hit->window()->focusWidget();
            QVERIFY(focus);
            // The click's number is appended, so QQQ is typed as QQQ1, QQQ2 and QQQ3 and a result
            // shows which clicks arrived.
            QTest::keyClicks(focus, text + QString::number(i + 1));
        }
        return;
    }
    QFAIL("the form has no Title editor");
}

// The "id=value" texts of the records that hold text anywhere.
QStringList holding(CDataFile* db, const QString& text) {
    QStringList found;
    for (const CDataFile::slinedata* r : db->doc.records) {
        for (int n = 0; n < db->doc.docHeader.size(); ++n) {
            const QString value = r->getStringValueAnyType(n, db, false);
            if (value.contains(text)) {
                found << db->doc.docHeader.at(n).fieldId + QLatin1Char('=') + value;
            }
        }
    }
    return found;
}

} // namespace

// Each test opens its own sample, so template changes and saved files stay within one test or data
// row.
class TestTemplateCommands : public QObject {
    Q_OBJECT
private slots:
    // Runs after each test and data row, so that settings changed here, such as the language, are
    // not read from the file by the next one.
    void cleanup() { QFile::remove(CAppSettings().settingsFilePath()); }

    void protectedIds_data() {
        QTest::addColumn<QString>("sample");
        QTest::addColumn<QStringList>("ids");
        QTest::addRow("books") << "Books.hx" << QStringList{"", "title", "images", "id", "authors"};
        QTest::addRow("coins") << "Coins.hx" << QStringList{"", "title", "images"};
    }
    void protectedIds() {
        QFETCH(QString, sample);
        QFETCH(QStringList, ids);
        OpenSample s;
        QVERIFY(s.open(sample));
        const QVector<CDataFile::sdtype> before = s.content->datafile->doc.docHeader;
        // Filled inside the runner while the editor is open and compared after the command has
        // returned.
        QStringList seen;
        QStringList icons;
        s.content->setTemplateEditorRunner([&](CTmplEditorWin* frame) {
            seen = frame->m_pTmplEditor->m_protectedIds;
            for (const auto& icon : frame->m_pTmplEditor->m_pageIcons) {
                // A page without an icon gets " none" added to its name, for instance "Main none",
                // so the plain names expected below also prove that the icons are there.
                icons << icon.first + (icon.second.isNull() ? QStringLiteral(" none") : QString());
            }
            // A width limit this large means that the window is not held to a fixed size and can
            // be widened.
            QVERIFY(frame->maximumWidth() > 10000);
            frame->m_pTmplEditor->OnCancel();
        });
        s.content->OnEditTemplate();
        QCOMPARE(seen, ids);
        QCOMPARE(icons, (QStringList{"Main", "Item details", "Add On"}));
        QCOMPARE(s.asked.size(), 1);
        QCOMPARE(s.asked.first(), QStringLiteral("Question: Are You sure?\r\nDo You want to change template?\r\n"
                                                 "Make sure you have reserve copy of your DB.\r\n"
                                                 "Your data in modified fields will be permanently ERASED!"));
        // Cancel leaves the database as it was.
        QCOMPARE(s.content->datafile->doc.docHeader.size(), before.size());
        QVERIFY(!s.content->datafile->localData.modified);
    }

    void declinedQuestionOpensNothing() {
        OpenSample s;
        QVERIFY(s.open(QStringLiteral("Coins.hx")));
        // A result of 0 agrees to the question and -1 turns it down; the editor's runner must then
        // not be called.
        s.answer = -1;
        bool opened = false;
        s.content->setTemplateEditorRunner([&](CTmplEditorWin*) { opened = true; });
        s.content->OnEditTemplate();
        QVERIFY(!opened);
    }

    // Ok applies the editor's copies; the window saves, reads the file back
    // and rebuilds the entry form with the new field.
    void appliedTemplateIsSavedAndReloaded() {
        OpenSample s;
        QVERIFY(s.open(QStringLiteral("Coins.hx")));
        const int fields = s.content->datafile->doc.docHeader.size();
        s.content->setTemplateEditorRunner([](CTmplEditorWin* frame) {
            CTmplEditor* editor = frame->m_pTmplEditor;
            // The editor asks through a function of its own, apart from the window's, so it needs
            // a separate answer; 0 agrees.
            editor->m_askFunction = [](const QString&, const QString&) { return 0; };
            // Appending to the editor's copy skips the field dialog. The database has the field
            // only after OnOk() has applied the copies.
            editor->m_fields.append(newField(QStringLiteral("weight")));
            editor->OnOk();
        });
        s.content->OnEditTemplate();
        CDataFile* db = s.content->datafile;
        QCOMPARE(db->doc.docHeader.size(), fields + 1);
        const int at = db->indexByFieldID(QStringLiteral("weight"));
        // With n fields at indexes 0 to n - 1, the appended one must be found at n, so the
        // existing fields keep their indexes.
        QCOMPARE(at, fields);
        QCOMPARE(db->doc.docHeader.at(at).editPos, 40 + 52 * 256);
        // Read back from the file: one holder per definition in every record.
        for (const CDataFile::slinedata* record : db->doc.records) {
            QCOMPARE(record->fieldsSize(), fields + 1);
        }
        // A second, independent CDataFile reads the file from disk. A field that had been added in
        // memory but not saved would be missing here.
        CDataFile fresh(nullptr, nullptr, false);
        QFile file(s.dir.path() + QStringLiteral("/Coins.hx"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QDataStream in(&file);
        QCOMPARE(fresh.load(in, s.dir.path() + QLatin1Char('/'), QStringLiteral("Coins.hx"), nullptr), 0);
        QCOMPARE(fresh.indexByFieldID(QStringLiteral("weight")), fields);
        QVERIFY2(s.statuses().join('|').contains(QStringLiteral("Loading database...done")),
                 qPrintable(s.statuses().join('|')));
    }

    void cancelledSettingsChangeNothing() {
        OpenSample s;
        QVERIFY(s.open(QStringLiteral("Coins.hx")));
        const QString name = s.content->datafile->doc.docName;
        // Shows that the dialog was really run; without it the checks for an unchanged database
        // would pass even if the command did nothing.
        bool ran = false;
        s.content->setStructureRunner([&](CDBStructureDlgWin* frame) {
            ran = true;
            frame->getContent()->m_pNameEdit->setText(QStringLiteral("Other"));
            frame->getContent()->OnCancel();
        });
        // The argument false runs the dialog; true takes the stored settings without it, as
        // storedSettingsWithoutDialog() shows.
        s.content->OnChangeStructure(false);
        QVERIFY(ran);
        QCOMPARE(s.content->datafile->doc.docName, name);
        QVERIFY(!s.content->datafile->localData.modified);
    }

    // Finish: a new name and title field are stored, the database is marked
    // changed and the preview count reaches the image store.
    void acceptedSettingsApply() {
        OpenSample s;
        QVERIFY(s.open(QStringLiteral("Coins.hx")));
        CDataFile* db = s.content->datafile;
        int entries = 0;
        int chosen = -1;
        s.content->setStructureRunner([&](CDBStructureDlgWin* frame) {
            CDBStructureDlg* dlg = frame->getContent();
            // An empty function takes the place of rescaling the images, so accepting the dialog
            // does no image work in this test.
            dlg->setRescaleFunction([](const QString&, QSize) {});
            entries = dlg->m_pTitleFieldCombo->count();
            // Picks the last entry. Its data, not its row, is what must end up in titleField, so
            // it is copied out for the comparison.
            dlg->m_pTitleFieldCombo->setCurrentIndex(entries - 1);
            chosen = dlg->m_pTitleFieldCombo->currentData().toInt();
            // The list starts at one preview image, so index 2 stands for 3 images, the number
            // expected below in both the database and the image store.
            dlg->m_pPreviewImagesCombo->setCurrentIndex(2);
            dlg->m_pNameEdit->setText(QStringLiteral("My coins"));
            dlg->OnOk();
        });
        s.content->OnChangeStructure(false);
        QCOMPARE(entries, db->localData.gridColumns.size());
        QCOMPARE(db->doc.docName, QStringLiteral("My coins"));
        QCOMPARE(db->doc.titleField, chosen);
        QCOMPARE(int(db->doc.thumbCount), 3);
        QCOMPARE(s.content->m_pStorage->settings.thumbsPerRecord, 3);
        QVERIFY(db->localData.modified);
        QVERIFY(s.statuses().contains(QStringLiteral("Structure changed")));
    }

    // Finish with "Localize to Current Language ?" ticked localizes the
    // database on each of the dialog's roads (image settings changed or not);
    // unticked it stays as it was.
    void settingsLocalize_data() {
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<bool>("imagesChanged");
        QTest::addRow("ticked") << true << false;
        QTest::addRow("ticked, preview images changed") << true << true;
        QTest::addRow("not ticked") << false << false;
    }
    void settingsLocalize() {
        QFETCH(bool, ticked);
        QFETCH(bool, imagesChanged);
        OpenSample s;
        QVERIFY(s.open(QStringLiteral("Coins.hx")));
        const QString table = s.dir.filePath(QStringLiteral("de.txt"));
        {
            // The inner block ends the life of the stream and then of the file, in that order, so
            // the text is flushed and the file closed before setLang() is given the table.
            QFile file(table);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QTextStream out(&file);
            out.setCodec(QTextCodec::codecForName("UTF-16LE"));
            out.setGenerateByteOrderMark(true);
            out << "Title##Titel\n";
        }
        StaticTranslate::setLang(table);
        // Language and table are both set before the command runs, so they are already in place
        // when the dialog is built.
        s.content->settings->language = QStringLiteral("Deutsch");
        s.content->setStructureRunner([&](CDBStructureDlgWin* frame) {
            CDBStructureDlg* dlg = frame->getContent();
            dlg->setRescaleFunction([](const QString&, QSize) {});
            // A failed check leaves just this callback, so the dialog would then not be accepted
            // and the later checks would fail too.
            QVERIFY(dlg->m_pLocalizeCheck);
            dlg->m_pLocalizeCheck->setChecked(ticked);
            if (imagesChanged) {
                dlg->m_pPreviewImagesCombo->setCurrentIndex(2);
            }
            dlg->OnOk();
        });
        // Agrees to the localizing question, which comes as a message box and so does not pass
        // through the window's ask function.
        BoxAnswerer answerer;
        s.content->OnChangeStructure(false);
        // Translation and language are reset before the first comparison, because a failed
        // comparison leaves the function at once and would keep the table loaded for later tests.
        StaticTranslate::setLang(QString());
        s.content->settings->language.clear();
        CDataFile* db = s.content->datafile;
        // Comparing with ticked checks both directions: the mark, the translated caption and the
        // question must be there when the box is ticked and absent when it is not.
        QCOMPARE(db->doc.docProperties.value(QStringLiteral("localized")) == QLatin1String("true"), ticked);
        QCOMPARE(db->doc.docHeader.at(0).caption, ticked ? QStringLiteral("Titel") : QStringLiteral("Title"));
        QCOMPARE(answerer.texts.contains(QStringLiteral("Localize: Localize to Current Language ?")), ticked);
        // Unchanged image settings keep the sample's count of 1; index 2 of the list gives 3.
        QCOMPARE(int(db->doc.thumbCount), imagesChanged ? 3 : 1);
    }

    // Without the dialog the stored image settings reach the image store.
    void storedSettingsWithoutDialog() {
        OpenSample s;
        QVERIFY(s.open(QStringLiteral("Coins.hx")));
        bool ran = false;
        s.content->setStructureRunner([&](CDBStructureDlgWin*) { ran = true; });
        // Written straight into the document, the two differing numbers show that each one reaches
        // its own setting of the image store.
        s.content->datafile->doc.thumbCount = 2;
        s.content->datafile->doc.previewQuality = 3;
        s.content->OnChangeStructure(true);
        QVERIFY(!ran);
        QCOMPARE(s.content->m_pStorage->settings.thumbsPerRecord, 2);
        QCOMPARE(s.content->m_pStorage->settings.previewQuality, 3);
        QVERIFY(s.content->datafile->localData.modified);
    }

    // Fields added on the first page of the Coins sample, eight of them, or
    // seven and a copy, each lie apart from every item of the page, in the
    // template, in the entry form and in the Edit view; clicking the Title
    // and typing changes the Title.
    void newFieldsLieApart_data() {
        QTest::addColumn<bool>("copied"); // the eighth field a copy of the seventh
        QTest::addColumn<bool>("fastEdit"); // else the Edit Item form
        QTest::addRow("eight added, entry form") << false << false;
        QTest::addRow("eight added, Edit view") << false << true;
        QTest::addRow("seven added and a copy, entry form") << true << false;
        QTest::addRow("seven added and a copy, Edit view") << true << true;
    }
    void newFieldsLieApart() {
        QFETCH(bool, copied);
        QFETCH(bool, fastEdit);
        OpenSample s;
        QVERIFY(s.open(QStringLiteral("Coins.hx")));
        CDataFile* db = s.content->datafile;
        const int fields = db->doc.docHeader.size();
        // The sample must be free of overlaps to begin with, or one found later could not be
        // blamed on the new fields.
        QVERIFY2(storedOverlaps(db).isEmpty(), qPrintable(storedOverlaps(db).join(' ')));
        s.content->setTemplateEditorRunner([copied](CTmplEditorWin* frame) {
            CTmplEditor* editor = frame->m_pTmplEditor;
            editor->m_askFunction = [](const QString&, const QString&) { return 0; };
            int n = 0;
            // Takes the place of running the field dialog: it names the field and accepts. The
            // cast relies on the editor passing a CTEFieldDlgWin here. The counter gives the names
            // "Extra field 1", "Extra field 2" and so on; it is a local of the runner, so the
            // dialogs have to run before the runner returns.
            editor->m_runDialog = [&n](QDialog* d) {
                CTEFieldDlg* dlg = static_cast<CTEFieldDlgWin*>(d)->m_pFieldDlg;
                dlg->m_pTitleEdit->setText(QStringLiteral("Extra field %1").arg(++n));
                dlg->OnOk();
            };
            for (int i = 0; i < (copied ? 7 : 8); ++i) {
                editor->OnAddField();
            }
            if (copied) {
                // The copy is made from the selected row, so the last field is selected first.
                // Seven added fields and one copy give the same total of eight as the other rows.
                editor->m_pFieldList->setCurrentRow(editor->m_pFieldList->count() - 1);
                editor->OnCopyField();
            }
            editor->OnOk();
        });
        s.content->OnEditTemplate();
        QCOMPARE(db->doc.docHeader.size(), fields + 8);
        QVERIFY2(storedOverlaps(db).isEmpty(), qPrintable(storedOverlaps(db).join(' ')));

        s.content->onSelectItem(0);
        if (fastEdit) {
            // Sends the button's signal itself with the checked state true, which opens the Edit
            // view for the item selected above.
            emit s.content->pTab->m_pEditButton->clicked(true);
            QVERIFY(s.content->itemPreview->isFastEditActive());
            CEntryDlg* form = s.content->edlg->m_pEntryDlg;
            QVERIFY2(formOverlaps(form, db).isEmpty(), qPrintable(formOverlaps(form, db).join(' ')));
            clickTitleAndType(form, db, QStringLiteral("QQQ"));
            // Moving to another item ends the work on the first one; the typed text must be in its
            // record by the time holding() looks.
            s.content->onSelectItem(1);
        } else {
            QStringList overlapping;
            s.content->setFormRunner([&](CEntryDlgWin* frame) {
                // The runner replaces the running of the form, so it has to show the window itself
                // before places are measured and clicks are sent.
                frame->show();
                // The overlaps are stored and checked outside, as this callback returns an int and
                // QVERIFY's plain return would not compile in it.
                overlapping = formOverlaps(frame->m_pEntryDlg, db);
                clickTitleAndType(frame->m_pEntryDlg, db, QStringLiteral("QQQ"));
                // Accepts the form so that the typed text goes into the record; the 0 returned
                // next reports the form as accepted to the window.
                frame->m_pEntryDlg->OnOk(true);
                return 0;
            });
            s.content->OnEditItem();
            QVERIFY2(overlapping.isEmpty(), qPrintable(overlapping.join(' ')));
        }
        // One entry that begins with "title=" means that the typed text is found in the Title of a
        // single record. A click caught by a neighbouring field would add an entry with another
        // id.
        const QStringList typed = holding(db, QStringLiteral("QQQ"));
        QVERIFY2(typed.size() == 1 && typed.first().startsWith(QStringLiteral("title=")),
                 qPrintable(typed.join(QStringLiteral(" | "))));
    }
};

HX_TEST(TestTemplateCommands)
#include "tst_templatecommands.moc"
