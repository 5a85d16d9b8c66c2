// The new-database command: a built-in kind through the wizard, and a
// template database with its pictures, written, opened and given the
// wizard's name, icon and a new id.
#include "database/CDataFile.h"
#include "images/CStorage.h"
#include "mainwindow/CDedorazor.h"
#include "mainwindow/COpenFileDlg.h"
#include "mainwindow/COpenFileDlgWin.h"
#include "mainwindow/CStatusWidget.h"
#include "settings/CAppSettings.h"
#include "settings/StaticTranslate.h"
#include "structure/CLoadTemplateDlg.h"
#include "structure/CLoadTemplateDlgWin.h"
#include "structure/CNewFileDlg.h"
#include "structure/CNewFileDlgWin.h"
#include "tests/common/HxHttpsSite.h"
#include "tests/common/HxTest.h"
#include "tests/database/BoxAnswerer.h"
#include "widgets/AweasomeComboBox.h"
#include "widgets/CEListWidget.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSaveFile>
#include <QTextCodec>
#include <QTextStream>
#include <QTemporaryDir>

namespace {

// Goes through the whole message list and not just the newest entry, so a message that later ones
// have followed is still found. The text must match exactly; a longer message that merely contains
// it does not count.
bool lastStatusIs(const CDedorazor& content, const QString& text) {
    for (const auto& message : content.pStatusWidget->messages()) {
        if (message.text == text) {
            return true;
        }
    }
    return false;
}

// Gives an empty array both for an empty file and for one that can't be opened. In the picture
// comparisons the expected names come from a listing of the samples, so a copy that was not
// written shows up as empty against the sample's bytes.
QByteArray readNewFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Each test builds its own CDedorazor and replaces the dialogs with lambdas before running the
// command, because the command calls them while it runs. OnNewDoc(false) makes a built-in kind,
// OnNewDoc(true) uses what is in templateBuffers, and OnLoadTemplate fetches the template first.
// The temporary folder is declared before the CDedorazor in each test, so it is deleted after it.
class TestNewDoc : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this after each test function and each data row. Removing the settings file
    // keeps the database list and language of one test from reaching the next. A missing file only
    // makes remove return false, which is ignored.
    void cleanup() { QFile::remove(CAppSettings().settingsFilePath()); }

    void standardKind() {
        QTemporaryDir dir;
        CDedorazor content(nullptr);
        // Answers just the one caption the command is expected to ask with. Any other caption gets
        // an empty path, which counts as a cancelled dialog, so a changed caption makes the test
        // fail.
        content.setFolderChooser([&](const QString& caption, const QString&) {
            return caption == QLatin1String("Add DataBase") ? dir.path() : QString();
        });
        content.setWizardRunner([](CNewFileDlgWin* win) {
            CNewFileDlg* dlg = win->m_pNewFileDlg;
            // The kind is looked up by its item data, so the test doesn't depend on the order or
            // the wording of the combo's entries. The same 23 is expected as docType afterwards.
            dlg->m_pKindCombo->setCurrentIndex(dlg->m_pKindCombo->findData(23));
            dlg->m_pCollectionNameEdit->setText(QStringLiteral("My stamps"));
            dlg->OnOk();
        });
        content.OnNewDoc(false);
        // The file name field was left alone, so this is the wizard's default name. It is used
        // twice: a folder mycollection.hx with the database file of the same name inside.
        const QString path = dir.path() + QStringLiteral("/mycollection.hx/mycollection.hx");
        QVERIFY(QFileInfo(path).isFile());
        QCOMPARE(content.datafile->getCFileName(), QString("mycollection.hx"));
        QCOMPARE(content.datafile->doc.docType, 23);
        QCOMPARE(content.datafile->doc.docName, QString("My stamps"));
        // The field count here and the row height below belong to kind 23. A change to that kind's
        // built-in definition has to be followed here.
        QCOMPARE(content.datafile->doc.docHeader.size(), 28);
        QCOMPARE(content.gridRowHeight, 64);
        QVERIFY(content.settings->databases.contains(path));
        QVERIFY(lastStatusIs(content, QStringLiteral("New document created")));
        // The new document is already on disk when the command returns, so it starts unmodified.
        QVERIFY(!content.datafile->localData.modified);
    }

    // A collection made in this session shows, in the database manager, the
    // item count and size of its file once it is saved with items.
    void newCollectionTileFollowsASave() {
        QTemporaryDir dir;
        CDedorazor content(nullptr);
        content.settings->firstStart = false;
        content.setFolderChooser([&](const QString& caption, const QString&) {
            return caption == QLatin1String("Add DataBase") ? dir.path() : QString();
        });
        content.setWizardRunner([](CNewFileDlgWin* win) {
            CNewFileDlg* dlg = win->m_pNewFileDlg;
            dlg->m_pKindCombo->setCurrentIndex(dlg->m_pKindCombo->findData(23));
            dlg->m_pCollectionNameEdit->setText(QStringLiteral("My stamps"));
            dlg->OnOk();
        });
        content.resize(1200, 800);
        content.show();
        // The manager has been shown before the collection is made, as at a
        // first start.
        content.settings->databases.clear();
        content.OnOpenDoc(false);
        content.pDbManagerWin->reject();
        // Closing the manager window doesn't by itself mean the manager has finished. The wait
        // keeps the event loop running until the flag falls, so that the new-database command
        // doesn't start while the manager is still running.
        QTRY_VERIFY_WITH_TIMEOUT(!content.managerRunning, 5000);
        content.OnNewDoc(false);
        const QString path = dir.path() + QStringLiteral("/mycollection.hx/mycollection.hx");
        QVERIFY(QFileInfo(path).isFile());
        CDataFile* db = content.datafile;
        for (int i = 0; i < 5; ++i) {
            auto* record = new CDataFile::slinedata;
            // The record is set up first and then filled from the document's default line, so the
            // five records have the fields of this kind. The list holds plain pointers, and the
            // test doesn't delete the records itself.
            db->construcDataLine(record);
            db->copyDataLine(db->doc.defaultLine, record, nullptr);
            db->doc.records.append(record);
        }
        // Appending straight to the record list is done without any editing command, so the flag
        // is set by hand. Without it the check after OnSaveDoc would prove nothing, as a new
        // document starts unmodified.
        db->localData.modified = true;
        content.OnSaveDoc();
        QVERIFY(!db->localData.modified);
        // Taken after the save, since the five records change the file. Measured earlier, it would
        // be the size of the empty database.
        const QString size = CDataFile::calcDbSize(path);
        // Saving must neither drop the path nor add it a second time.
        QCOMPARE(content.settings->databases, QStringList{path});
        content.OnOpenDoc(false);
        COpenFileDlg* manager = content.pDbManagerWin->getContent();
        // The list is filled while the event loop runs, so the item has to be there before item(0)
        // is used in the next checks.
        QTRY_VERIFY_WITH_TIMEOUT(manager->pList->count() == 1, 20000);
        // The line break is part of the searched text: "Items: 5" alone would also match "Items:
        // 50".
        QTRY_VERIFY2_WITH_TIMEOUT(manager->pList->item(0)->text().contains(QStringLiteral("Items: 5\n")),
                                  qPrintable(manager->pList->item(0)->text()), 20000);
        QVERIFY2(manager->pList->item(0)->text().endsWith(QStringLiteral("Size: ") + size),
                 qPrintable(manager->pList->item(0)->text() + QStringLiteral(" / ") + size));
        content.pDbManagerWin->reject();
    }

    // In another language the new database is offered in it: Yes translates
    // the kind's texts, and the database counts as changed until saved.
    void standardKindLocalized() {
        QTemporaryDir dir;
        const QString table = dir.filePath(QStringLiteral("de.txt"));
        {
            // The inner block closes the file before setLang reads it. The stream is declared
            // after the file, so it is destroyed first and can still flush its text into it.
            QFile file(table);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QTextStream out(&file);
            // The codec and the byte order mark are set before the first write, because they apply
            // only to what is written after them.
            out.setCodec(QTextCodec::codecForName("UTF-16LE"));
            out.setGenerateByteOrderMark(true);
            // One entry per line, the English text and its translation separated by "##". Both
            // words are captions of kind 23, so they can be checked in its header later.
            out << "Country##Land\nTitle##Titel\n";
        }
        // The translation table is static state shared by the whole process, not part of the
        // CDedorazor made below.
        StaticTranslate::setLang(table);
        CDedorazor content(nullptr);
        content.settings->language = QStringLiteral("Deutsch");
        content.setFolderChooser([&](const QString&, const QString&) { return dir.path(); });
        content.setWizardRunner([](CNewFileDlgWin* win) {
            CNewFileDlg* dlg = win->m_pNewFileDlg;
            dlg->m_pKindCombo->setCurrentIndex(dlg->m_pKindCombo->findData(23));
            dlg->m_pCollectionNameEdit->setText(QStringLiteral("Marken"));
            dlg->OnOk();
        });
        // Has to exist while the command runs, as it answers the question box and keeps its text
        // for the check below.
        BoxAnswerer answerer;
        content.OnNewDoc(false);
        // The language is put back before the first check. A failing QCOMPARE returns from the
        // function at once and would otherwise leave the German table in force for the tests after
        // it.
        StaticTranslate::setLang(QString());
        content.settings->language.clear();
        // Compares the whole list, so a second box, or none at all, fails too.
        QCOMPARE(answerer.texts, QStringList{"Localize: Localize to Current Language ?"});
        QCOMPARE(content.datafile->doc.docProperties.value(QStringLiteral("localized")), QStringLiteral("true"));
        QVERIFY(content.datafile->localData.modified);
        QStringList captions;
        for (const CDataFile::sdtype& field : qAsConst(content.datafile->doc.docHeader)) {
            captions << field.caption;
        }
        QVERIFY(captions.contains(QStringLiteral("Titel")));
        // The list's contains compares whole captions, so "Titel" and "Title" can't be mistaken
        // for each other. Together the checks show that the caption was replaced and not added
        // beside the old one.
        QVERIFY(!captions.contains(QStringLiteral("Title")));
        QVERIFY(!captions.contains(QStringLiteral("Country")));
    }

    void cancelled_data() {
        QTest::addColumn<bool>("folderChosen");
        QTest::addRow("folder dialog cancelled") << false;
        QTest::addRow("wizard cancelled") << true;
    }
    void cancelled() {
        QFETCH(bool, folderChosen);
        QTemporaryDir dir;
        CDedorazor content(nullptr);
        // An empty path stands for a cancelled folder dialog. In the second row the folder is
        // given and the wizard is cancelled instead.
        content.setFolderChooser([&](const QString&, const QString&) { return folderChosen ? dir.path() : QString(); });
        int wizards = 0;
        content.setWizardRunner([&](CNewFileDlgWin* win) {
            ++wizards;
            win->m_pNewFileDlg->OnCancel();
        });
        content.OnNewDoc(false);
        // Without a folder the wizard must not open at all; with one it opens exactly once.
        QCOMPARE(wizards, folderChosen ? 1 : 0);
        QVERIFY(content.datafile->isDocEmpty());
        // With the wizard cancelled, the chosen folder must still be empty: the collection folder
        // may not be made before the wizard is accepted.
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 0);
    }

    // A copy of the coins sample as template: its records, the wizard's name,
    // a new id, pictures byte for byte.
    void fromTemplate() {
        QTemporaryDir dir;
        const QString samples = hxtest::resourcesFolder() + QStringLiteral("samples/");
        CDedorazor content(nullptr);
        // Fills the buffers by hand with local files, in place of the gallery's download, so the
        // template path can be tested without a server.
        content.templateBuffers.bytes = readNewFile(samples + "Coins.hx");
        QVERIFY(!content.templateBuffers.bytes.isEmpty());
        const QStringList pictures = QDir(samples + "Coins").entryList({"*.jpg"}, QDir::Files, QDir::Name);
        for (const QString& name : pictures) {
            content.templateBuffers.imagePaths << samples + "Coins/" + name;
        }
        content.setFolderChooser([&](const QString&, const QString&) { return dir.path(); });
        content.setWizardRunner([](CNewFileDlgWin* win) {
            win->m_pNewFileDlg->m_pCollectionNameEdit->setText(QStringLiteral("My coins"));
            win->m_pNewFileDlg->OnOk();
        });
        content.OnNewDoc(true);
        const QString path = dir.path() + QStringLiteral("/mycollection.hx/mycollection.hx");
        QVERIFY(QFileInfo(path).isFile());
        QCOMPARE(content.datafile->doc.docName, QString("My coins"));
        QCOMPARE(content.datafile->doc.records.size(), 40);
        QVERIFY(content.datafile->doc.cfuid != QLatin1String("5a3c0de1"));
        for (const QString& name : pictures) {
            // Pictures lie in a folder beside the database file, named like it but without the
            // extension.
            QCOMPARE(readNewFile(dir.path() + "/mycollection.hx/mycollection/" + name), readNewFile(samples + "Coins/" + name));
        }
        // The command must empty the buffers once they are used, or the next template would start
        // with these pictures.
        QVERIFY(content.templateBuffers.bytes.isEmpty());
        QVERIFY(content.templateBuffers.imagePaths.isEmpty());
        // Read back by the independent reader: the wizard's name, a new id.
        QByteArray out;
        QVERIFY(hxtest::runPython(hxtest::dataFolder() + "../database/hxfile.py", {"dump", path}, &out) == 0);
        QVERIFY(out.contains("\"docName\": \"My coins\""));
        // Searches the whole dump, so the template's id may not remain in any field that the
        // reader prints.
        QVERIFY(!out.contains("5a3c0de1"));
    }

    // A template with pictures: the copied pictures get their thumbnails
    // with the wizard's preview settings, not the template's.
    void templatePicturesThumbnails() {
        QTemporaryDir dir;
        const QString samples = hxtest::resourcesFolder() + QStringLiteral("samples/");
        CDedorazor content(nullptr);
        content.templateBuffers.bytes = readNewFile(samples + "Coins.hx");
        for (const QString& name : QDir(samples + "Coins").entryList({"*.jpg"}, QDir::Files, QDir::Name)) {
            content.templateBuffers.imagePaths << samples + "Coins/" + name;
        }
        content.setFolderChooser([&](const QString&, const QString&) { return dir.path(); });
        content.setWizardRunner([](CNewFileDlgWin* win) {
            win->m_pNewFileDlg->m_pCollectionNameEdit->setText(QStringLiteral("My coins"));
            // The combos are set by index, while the document keeps values: index 0 gives one
            // thumbnail and index 2 gives quality 3, as checked below.
            win->m_pNewFileDlg->m_pPreviewImagesCombo->setCurrentIndex(0);
            win->m_pNewFileDlg->m_pPreviewQualityCombo->setCurrentIndex(2);
            win->m_pNewFileDlg->OnOk();
        });
        content.OnNewDoc(true);
        QCOMPARE(int(content.datafile->doc.thumbCount), 1);
        QCOMPARE(int(content.datafile->doc.previewQuality), 3);
        // The picture storage keeps its own copy of both settings, and they must agree with the
        // document's.
        QCOMPARE(content.m_pStorage->settings.thumbsPerRecord, 1);
        QCOMPARE(content.m_pStorage->settings.previewQuality, 3);
        // Thumbnails are made by separate tasks, so the names are read only after these are done.
        content.m_pStorage->waitForThumbTasks();
        const QHash<int, QStringList> thumbs = content.m_pStorage->thumbFileNames();
        // Guards the loop below, which would pass without checking anything if no thumbnail had
        // been made.
        QVERIFY(!thumbs.isEmpty());
        for (auto it = thumbs.cbegin(); it != thumbs.cend(); ++it) {
            QVERIFY2(it.value().size() <= 1, qPrintable(it.value().join(',')));
            for (const QString& file : it.value()) {
                QVERIFY2(QFileInfo(file).isFile(), qPrintable(file));
            }
        }
    }

    // The gallery road: a template link of a site on this machine; its
    // pictures and database come down, the wizard names the new database,
    // which is written with them and opened.
    void galleryTemplate() {
        QTemporaryDir dir;
        QTemporaryDir site;
        const QString samples = hxtest::resourcesFolder() + QStringLiteral("samples/");
        const QString templates = site.path() + QStringLiteral("/www/hxtemplates/");
        // Lays out the site like the samples: Coins.hx with a Coins folder beside it. Three
        // pictures are enough and keep the link short.
        QVERIFY(QDir().mkpath(templates + "Coins"));
        QVERIFY(QFile::copy(samples + "Coins.hx", templates + "Coins.hx"));
        const QStringList pictures =
            QDir(samples + "Coins").entryList({"*.jpg"}, QDir::Files, QDir::Name).mid(0, 3);
        QCOMPARE(pictures.size(), 3);
        QStringList link;
        for (const QString& name : pictures) {
            QVERIFY(QFile::copy(samples + "Coins/" + name, templates + "Coins/" + name));
            link << "Coins/" + name;
        }
        hxtest::HttpsSite https(site.path() + QStringLiteral("/www"));
        if (!https.start()) {
            QSKIP("no openssl or python3 HTTPS server here");
        }
        CDedorazor content(nullptr);
        // The gallery takes its host from this setting, so it must be set before OnLoadTemplate.
        // The runner checks that the page's base address was built from it.
        content.settings->valueMap.insert(CLoadTemplateDlg::hostKey, https.host());
        content.setFolderChooser([&](const QString&, const QString&) { return dir.path(); });
        content.setWizardRunner([](CNewFileDlgWin* win) {
            win->m_pNewFileDlg->m_pCollectionNameEdit->setText(QStringLiteral("From the gallery"));
            win->m_pNewFileDlg->OnOk();
        });
        content.setGalleryRunner([&](CLoadTemplateDlgWin* gallery) {
            CLoadTemplateDlg* page = gallery->getContent();
            QCOMPARE(page->base, https.address(QStringLiteral("hxtemplates/")));
            // The link names the database, then after "?" the pictures, separated by commas and
            // relative to the base: Coins.hx?Coins/a.jpg,Coins/b.jpg for two of them.
            page->loadPage(QUrl(page->base + "Coins.hx?" + link.join(QLatin1Char(','))));
            // The download goes on in the event loop, so the runner must stay here until the new
            // database is open. A failed check in a lambda leaves only the lambda; the checks
            // after OnLoadTemplate still run.
            QTRY_COMPARE_WITH_TIMEOUT(content.datafile->getCFileName(), QString("mycollection.hx"), 30000);
        });
        content.OnLoadTemplate();
        const QString folder = dir.path() + QStringLiteral("/mycollection.hx/");
        QVERIFY(QFileInfo(folder + "mycollection.hx").isFile());
        QCOMPARE(content.datafile->doc.docName, QString("From the gallery"));
        QCOMPARE(content.datafile->doc.records.size(), 40);
        QVERIFY(content.datafile->doc.cfuid != QLatin1String("5a3c0de1"));
        // Exactly the linked pictures may arrive, whatever else the sample's own folder holds.
        QCOMPARE(QDir(folder + "mycollection").entryList(QDir::Files, QDir::Name), pictures);
        for (const QString& name : pictures) {
            QCOMPARE(readNewFile(folder + "mycollection/" + name), readNewFile(samples + "Coins/" + name));
        }
        QVERIFY(content.templateBuffers.bytes.isEmpty());
        QVERIFY(content.templateBuffers.images.isEmpty());
        // The server's log shows that the database and the first picture were really requested
        // over HTTPS.
        const QString requests = https.requests();
        QVERIFY(requests.contains("/hxtemplates/Coins.hx?"));
        QVERIFY(requests.contains("/hxtemplates/" + link.first()));
    }

    void templateNotWritable() {
        QTemporaryDir dir;
        CDedorazor content(nullptr);
        // The bytes needn't be a database, because the command is meant to fail at the picture,
        // whose source file doesn't exist.
        content.templateBuffers.bytes = "not used";
        content.templateBuffers.imagePaths << dir.filePath("missing.jpg");
        QString shown;
        content.setInfoFunction([&](const QString& text, const QString&) { shown = text; });
        content.setFolderChooser([&](const QString&, const QString&) { return dir.path(); });
        content.setWizardRunner([](CNewFileDlgWin* win) {
            win->m_pNewFileDlg->m_pCollectionNameEdit->setText(QStringLiteral("X"));
            win->m_pNewFileDlg->OnOk();
        });
        content.OnNewDoc(true);
        // The message must name the target of the failed copy, inside the new collection's picture
        // folder, and not the source path.
        QVERIFY2(shown.startsWith("Can't create DB!") && shown.contains("/mycollection/missing.jpg"), qPrintable(shown));
        // The collection folder was not there before, so nothing of it may be left after the
        // failure.
        QVERIFY(!QFileInfo::exists(dir.path() + "/mycollection.hx"));
        QVERIFY(content.datafile->isDocEmpty());
    }

    // A failed write into a collection folder that is there by the time
    // the files are written (the wizard refuses one that is there when it
    // checks, so the user's files appear after that) removes nothing of it.
    void templateFailureKeepsExistingFolder() {
        QTemporaryDir dir;
        CDedorazor content(nullptr);
        content.templateBuffers.bytes = "not used";
        content.templateBuffers.imagePaths << dir.filePath("missing.jpg");
        QString shown;
        content.setInfoFunction([&](const QString& text, const QString&) { shown = text; });
        content.setFolderChooser([&](const QString&, const QString&) { return dir.path(); });
        QString collection;
        content.setWizardRunner([&](CNewFileDlgWin* win) {
            win->m_pNewFileDlg->m_pCollectionNameEdit->setText(QStringLiteral("X"));
            win->m_pNewFileDlg->OnOk();
            // OnOk has already accepted the name here, but the command writes only after the
            // runner returns. Making the folder in between reproduces that moment. newDBPath is
            // the database file, so its absolutePath is the collection folder.
            collection = QFileInfo(win->m_pNewFileDlg->newDBPath).absolutePath();
            QVERIFY(QDir().mkpath(collection));
            QFile kept(collection + "/notes.txt");
            QVERIFY(kept.open(QIODevice::WriteOnly));
            kept.write("mine");
        });
        content.OnNewDoc(true);
        // Also shows that the runner got as far as making the folder; otherwise the string would
        // be empty.
        QCOMPARE(collection, dir.path() + "/mycollection.hx");
        QVERIFY2(shown.contains("/mycollection/missing.jpg"), qPrintable(shown));
        QCOMPARE(readNewFile(collection + "/notes.txt"), QByteArray("mine"));
        QVERIFY(content.datafile->isDocEmpty());
    }

    // A collection folder that is there already is refused by the wizard:
    // nothing is written and the user's files stay.
    void existingCollectionFolderIsRefused() {
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.path() + "/mine.hx"));
        QFile kept(dir.path() + "/mine.hx/notes.txt");
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.write("mine");
        // Closed by hand, since the object lives to the end of the test and the text must be on
        // disk before it is read back.
        kept.close();
        CDedorazor content(nullptr);
        content.templateBuffers.bytes = "not used";
        content.setFolderChooser([&](const QString&, const QString&) { return dir.path(); });
        QStringList refusals;
        content.setWizardRunner([&](CNewFileDlgWin* win) {
            CNewFileDlg* dlg = win->m_pNewFileDlg;
            // Set before OnOk, so the refusal is collected here instead of being shown in a box.
            dlg->setMessageFunction([&](const QString&, const QString& text) { refusals << text; });
            dlg->m_pCollectionNameEdit->setText(QStringLiteral("X"));
            // The wizard adds the extension, so "mine" leads to the folder mine.hx made above.
            dlg->m_pFileNameEdit->setText(QStringLiteral("mine"));
            dlg->OnOk();
        });
        content.OnNewDoc(true);
        QCOMPARE(refusals.size(), 1);
        QVERIFY2(refusals.first().startsWith("Files or folders for new collection already exists!"),
                 qPrintable(refusals.first()));
        // The listing takes in files and folders, so a database file or a picture folder put
        // beside the notes would fail the check.
        QCOMPARE(QDir(dir.path() + "/mine.hx").entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList{"notes.txt"});
        QCOMPARE(readNewFile(dir.path() + "/mine.hx/notes.txt"), QByteArray("mine"));
        QVERIFY(content.datafile->isDocEmpty());
    }
};
// The class has Q_OBJECT inside a .cpp file, so its moc output must be included at the end, after
// the class is complete.
HX_TEST(TestNewDoc)
#include "tst_newdoc.moc"
