// The database settings dialog: what it shows of the database, its steps,
// and what Finish writes (name, icon, image size with the rescaling of the
// stored pictures, author order, captions).
#include "database/CDataFile.h"
#include "images/CStorage.h"
#include "platform/CredentialStore.h"
#include "settings/CAppSettings.h"
#include "structure/CDBStructureDlg.h"
#include "structure/CDBStructureDlgWin.h"
#include "tests/common/HxTest.h"
#include "widgets/AweasomeCheckBox.h"
#include "widgets/AweasomeComboBox.h"
#include "widgets/AweasomeListWidget.h"
#include "widgets/AweasomeTableWidget.h"

#include <QImageReader>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>

namespace {

// Sets just the members these tests look at; the others keep their defaults. A page of 0 keeps the
// field out of the dialog's field table.
CDataFile::sdtype field(const QString& id, const QString& caption, int type, int page) {
    CDataFile::sdtype f;
    f.fieldId = id;
    f.caption = caption;
    f.type = type;
    f.page = page;
    return f;
}

// The constructor only prepares the database, and open() builds the dialog from it. A test that
// needs other stored values changes data between the two calls, because the dialog's widgets are
// filled from the database when it is built.
struct Settings {
    explicit Settings(int kind = 22, const QString& language = QStringLiteral("Deutsch"))
        : settings(nullptr, std::make_shared<MemoryCredentialStore>()) {
        settings.language = language;
        settings.imagesPath = hxtest::resourcesFolder() + QStringLiteral("images/");
        data.doc.docType = kind;
        data.doc.docName = QStringLiteral("My coins");
        QImage icon(40, 40, QImage::Format_ARGB32);
        icon.fill(Qt::red);
        data.doc.icon = icon;
        // The field on page 0 stands in the middle on purpose: table rows and header positions
        // differ after it, so row 1 of the table belongs to header entry 2.
        data.doc.docHeader = {field(QStringLiteral("title"), QStringLiteral("Title"), CDataFile::etString, 1),
                              field(QStringLiteral("hidden"), QStringLiteral("Hidden"), CDataFile::etInteger, 0),
                              field(QStringLiteral("tags"), QStringLiteral("Tags"), CDataFile::etTags, 2)};
    }
    // Must run before dlg is used, which is null until then. The message and rescale functions are
    // replaced right after construction, so that tests see recorded texts and no picture is
    // touched.
    void open() {
        win = std::make_unique<CDBStructureDlgWin>(&data, &settings, nullptr);
        dlg = win->getContent();
        dlg->setMessageFunction([this](const QString& title, const QString& text) { messages << title + ": " + text; });
        // Records one call as "folder WIDTHxHEIGHT". With an empty folder the entry starts with
        // the space, as in " 4096x4096".
        dlg->setRescaleFunction([this](const QString& folder, QSize size) {
            rescaled << folder + QLatin1Char(' ') + QString::number(size.width()) + QLatin1Char('x') +
                            QString::number(size.height());
        });
    }
    QStringList comboTexts(AweasomeComboBox* combo) const {
        QStringList out;
        for (int i = 0; i < combo->count(); ++i) {
            out << combo->itemText(i);
        }
        return out;
    }
    // Asks isHidden() and not isVisible(), because most tests leave the window unshown and
    // isVisible() would then be false for every button. The result has the fixed order Next, Back,
    // Finish, whatever their place on screen.
    QStringList shown() const {
        QStringList out;
        const QList<QPushButton*> buttons = {dlg->m_pNextButton, dlg->m_pBackButton, dlg->m_pFinishButton};
        for (QPushButton* b : buttons) {
            if (!b->isHidden()) {
                out << b->text();
            }
        }
        return out;
    }

    CDataFile data{nullptr, nullptr, false};
    CAppSettings settings;
    // Declared after data and settings, so the window is destroyed while both objects it points to
    // still exist.
    std::unique_ptr<CDBStructureDlgWin> win;
    CDBStructureDlg* dlg = nullptr;
    QStringList messages;
    QStringList rescaled;
};

// QVERIFY needs a function returning void, and on failure it leaves only this helper: the test is
// marked as failed, but the caller carries on.
void writeJpeg(const QString& path, int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QVERIFY(image.save(path, "JPG"));
}

} // namespace

class TestDBStructureDlg : public QObject {
    Q_OBJECT
private slots:
    void window() {
        Settings s;
        s.open();
        QCOMPARE(s.win->windowTitle(), QStringLiteral("Database Settings"));
        QCOMPARE(s.win->size(), QSize(700, 620));
        // Equal minimum and maximum sizes mean that the user cannot resize the window.
        QCOMPARE(s.win->minimumSize(), s.win->maximumSize());
        QCOMPARE(s.dlg->m_pNameEdit->text(), QStringLiteral("My coins"));
        QCOMPARE(s.dlg->m_pIconList->count(), 1);
        QCOMPARE(s.dlg->m_pIconList->currentRow(), 0);
        QCOMPARE(s.dlg->m_pFinishButton->pos(), QPoint(400, 590));
        QCOMPARE(s.dlg->m_pCancelButton->pos(), QPoint(215, 590));
    }

    void sizeList_data() {
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<int>("current");
        QTest::addRow("unset shows 4096") << QSize(-1, -1) << 0;
        QTest::addRow("one of the nine") << QSize(1024, 1024) << 4;
        // The stored size must equal an entry in both dimensions. 1024x800 shares only its width
        // with 1024x1024, so the first entry is shown, just as for an unset size.
        QTest::addRow("not square") << QSize(1024, 800) << 0;
        QTest::addRow("last") << QSize(3072, 3072) << 8;
    }
    void sizeList() {
        QFETCH(QSize, stored);
        QFETCH(int, current);
        Settings s;
        s.data.doc.maxImageSize = stored;
        s.open();
        // The largest size but one rule stands out: 4096x4096 comes first as the default and the
        // rest ascend, so 1024x1024 is found at index 4 and 3072x3072 at index 8.
        QCOMPARE(s.comboTexts(s.dlg->m_pSizeCombo),
                 (QStringList{"4096x4096", "320x320", "640x640", "800x800", "1024x1024", "1280x1280", "1600x1600",
                              "2048x2048", "3072x3072"}));
        QCOMPARE(s.dlg->m_pSizeCombo->itemData(1).toSize(), QSize(320, 320));
        QCOMPARE(s.dlg->m_pSizeCombo->currentIndex(), current);
    }

    void previewLists_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("quality");
        QTest::addColumn<int>("countIndex");
        QTest::addColumn<int>("qualityIndex");
        // The stored numbers count from 1 and the list indexes from 0, so 3 gives index 2 and 1
        // gives index 0.
        QTest::addRow("in range") << 3 << 1 << 2 << 0;
        // Values without an entry leave the list with no selection, which Qt reports as -1; they
        // are not moved to the nearest valid one.
        QTest::addRow("outside 1 to 3") << 0 << 4 << -1 << -1;
    }
    void previewLists() {
        QFETCH(int, count);
        QFETCH(int, quality);
        Settings s;
        s.data.doc.thumbCount = uchar(count);
        s.data.doc.previewQuality = uchar(quality);
        s.open();
        QTEST(s.dlg->m_pPreviewImagesCombo->currentIndex(), "countIndex");
        QTEST(s.dlg->m_pPreviewQualityCombo->currentIndex(), "qualityIndex");
        QCOMPARE(s.dlg->m_pPreviewQualityCombo->itemData(0).toSize(), QSize(256, 256));
        QCOMPARE(s.dlg->m_pPreviewQualityCombo->itemData(1).toSize(), QSize(384, 384));
        QCOMPARE(s.dlg->m_pPreviewQualityCombo->itemData(2).toSize(), QSize(512, 512));
    }

    void fieldTable() {
        Settings s;
        s.open();
        AweasomeTableWidget* table = s.dlg->m_pFieldTable;
        QCOMPARE(table->columnCount(), 3);
        // Two rows for three header entries, as the field on page 0 is left out.
        QCOMPARE(table->rowCount(), 2);
        QCOMPARE(table->columnWidth(0), 120);
        QCOMPARE(table->columnWidth(1), 380);
        QCOMPARE(table->columnWidth(2), 120);
        QCOMPARE(table->horizontalHeaderItem(2)->text(), QStringLiteral("Type"));
        QCOMPARE(table->item(1, 0)->text(), QStringLiteral("tags"));
        QCOMPARE(table->item(1, 2)->text(), CDataFile::dtypeName(CDataFile::etTags));
        // The caption column alone accepts input; id and type are for reading, so Finish has only
        // captions to take from the table.
        QVERIFY(table->item(0, 1)->flags() & Qt::ItemIsEditable);
        QVERIFY(!(table->item(0, 0)->flags() & Qt::ItemIsEditable));
        QVERIFY(!(table->item(0, 2)->flags() & Qt::ItemIsEditable));
    }

    void localizeBox_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("localized");
        QTest::addColumn<bool>("visible");
        QTest::addRow("another language") << "Deutsch" << "" << true;
        QTest::addRow("no language") << "" << "" << false;
        QTest::addRow("English") << "English" << "" << false;
        QTest::addRow("already localized") << "Deutsch" << "true" << false;
        // The property is compared letter for letter with "true", so "True" does not count as
        // localized and the box is offered.
        QTest::addRow("localized is exact") << "Deutsch" << "True" << true;
    }
    void localizeBox() {
        QFETCH(QString, language);
        QFETCH(QString, localized);
        Settings s(22, language);
        // An empty column stands for a property that is absent, not for one stored with an empty
        // value.
        if (!localized.isEmpty()) {
            s.data.doc.docProperties.insert(QStringLiteral("localized"), localized);
        }
        s.open();
        QTEST(!s.dlg->m_pLocalizeCheck->isHidden(), "visible");
        QCOMPARE(s.dlg->m_pLocalizeCheck->pos().x(), 0);
        // Kind 22 has no author box at all, so the pointer stays null and code using it has to
        // check first. Kind 100 creates it, and the localize box then moves from x 0 to x 350.
        QVERIFY(!s.dlg->m_pAuthorOrderCheck);
    }

    void steps() {
        Settings s;
        s.open();
        QCOMPARE(s.shown(), QStringList{"Next"});
        // Ticking the box swaps Next for Finish on the first page, so the dialog can be ended
        // there without the second step.
        s.dlg->m_pLocalizeCheck->setChecked(true);
        QCOMPARE(s.shown(), QStringList{"Finish"});
        s.dlg->m_pNextButton->click(); // hidden: does nothing visible
        // Called directly, because the Next button is hidden while the box is ticked. The second
        // page offers both Back and Finish.
        s.dlg->OnStep2();
        QVERIFY(s.dlg->m_pPage1->isHidden());
        QVERIFY(!s.dlg->m_pPage2->isHidden());
        QCOMPARE(s.shown(), (QStringList{"Back", "Finish"}));
        s.dlg->m_pBackButton->click();
        QCOMPARE(s.shown(), QStringList{"Next"});
        QVERIFY(!s.dlg->m_pPage1->isHidden());
    }

    void authorOrder_data() {
        QTest::addColumn<QString>("stored"); // "-" when absent
        QTest::addColumn<bool>("tick");
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("changed");
        // Finishing writes the property even when it was absent. The old value is then not equal
        // to "false", so this counts as a change although the box was left clear.
        QTest::addRow("absent, clear") << "-" << false << "false" << true;
        QTest::addRow("false, clear") << "false" << false << "false" << false;
        QTest::addRow("false, ticked") << "false" << true << "true" << true;
        QTest::addRow("true, kept") << "true" << true << "true" << false;
    }
    void authorOrder() {
        QFETCH(QString, stored);
        QFETCH(bool, tick);
        Settings s(100);
        if (stored != QLatin1String("-")) {
            s.data.doc.docProperties.insert(QStringLiteral("rew_author_name"), stored);
        }
        s.open();
        QVERIFY(s.dlg->m_pAuthorOrderCheck);
        QCOMPARE(s.dlg->m_pAuthorOrderCheck->isChecked(), stored == QLatin1String("true"));
        QCOMPARE(s.dlg->m_pLocalizeCheck->pos(), QPoint(350, 520));
        s.dlg->m_pAuthorOrderCheck->setChecked(tick);
        s.dlg->OnOk();
        // Zero marks a finished dialog; the result stands at -1 until a Finish goes through.
        QCOMPARE(s.dlg->m_nResult, 0);
        QTEST(s.data.doc.docProperties.value(QStringLiteral("rew_author_name")), "written");
        QTEST(s.dlg->m_bAuthorOrderChanged, "changed");
    }

    void showAll_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("entries");
        QTest::addRow("stamps") << 23 << 8;
        QTest::addRow("books") << 100 << 17;
        QTest::addRow("insects: the general list") << 5 << 183;
    }
    void showAll() {
        QFETCH(int, kind);
        QFETCH(int, entries);
        Settings s(kind);
        s.open();
        // Answers any request for a picture file with an empty name, so no file dialog can hold up
        // the run.
        s.dlg->setImageFileFunction([](QWidget*, const QString&, const QString&) { return QString(); });
        s.dlg->OnShowAll();
        QCOMPARE(s.dlg->m_pIconList->count(), entries);
        // The database's own icon stays first and selected, without a text. The labels of the
        // others follow their position counted from 1: for stamps, row 1 is "Custom 2" and row 7,
        // the last of 8, is "Custom 8".
        QCOMPARE(s.dlg->m_pIconList->currentRow(), 0);
        QCOMPARE(s.dlg->m_pIconList->item(0)->text(), QString());
        QCOMPARE(s.dlg->m_pIconList->item(1)->text(), QStringLiteral("Custom 2"));
        QCOMPARE(s.dlg->m_pIconList->item(entries - 1)->text(), QStringLiteral("Custom %1").arg(entries));
        QVERIFY(!s.dlg->m_pShowAllButton->isEnabled());
    }

    void customIcon() {
        QTemporaryDir dir;
        QImage wide(200, 100, QImage::Format_RGB32);
        wide.fill(Qt::blue);
        QVERIFY(wide.save(dir.filePath("wide.png")));
        Settings s;
        s.open();
        QString answer = QStringLiteral("abc");
        // The stub holds answer by reference, so each new assignment below changes what the next
        // OnCustomIcon() receives.
        s.dlg->setImageFileFunction([&answer](QWidget*, const QString&, const QString&) { return answer; });
        s.dlg->OnCustomIcon(); // too short
        answer = dir.filePath("missing.png");
        s.dlg->OnCustomIcon(); // unreadable
        QCOMPARE(s.dlg->m_pIconList->count(), 1);
        answer = dir.filePath("wide.png");
        s.dlg->OnCustomIcon();
        QCOMPARE(s.dlg->m_pIconList->count(), 2);
        // A picture that loads is appended and selected at once, which makes it the icon that
        // Finish stores.
        QCOMPARE(s.dlg->m_pIconList->currentRow(), 1);
        s.dlg->m_pSizeCombo->setCurrentIndex(1);
        s.dlg->OnOk();
        QCOMPARE(s.data.doc.icon.size(), QSize(96, 96));
        // Shows that the picture fills the whole square. Scaling 200x100 with its proportions kept
        // would give 96x48, and row 90 would lie outside it.
        QCOMPARE(QColor(s.data.doc.icon.pixel(90, 90)), QColor(Qt::blue));
        QCOMPARE(s.data.doc.maxImageSize, QSize(320, 320));
    }

    void finishWritesCaptions() {
        Settings s;
        s.open();
        s.dlg->m_pFieldTable->item(0, 1)->setText(QStringLiteral("Name"));
        // Row 1 is the "tags" field, header entry 2. Its emptied caption is written as empty,
        // while the skipped entry 1 keeps "Hidden".
        s.dlg->m_pFieldTable->item(1, 1)->setText(QString());
        s.dlg->m_pNameEdit->setText(QStringLiteral("  Coins  "));
        s.dlg->OnOk();
        QCOMPARE(s.dlg->m_nResult, 0);
        // The name is stored with its outer spaces; blanks matter only when there is nothing else
        // in it.
        QCOMPARE(s.data.doc.docName, QStringLiteral("  Coins  "));
        QCOMPARE(s.data.doc.docHeader.at(0).caption, QStringLiteral("Name"));
        QCOMPARE(s.data.doc.docHeader.at(1).caption, QStringLiteral("Hidden"));
        QCOMPARE(s.data.doc.docHeader.at(2).caption, QString());
        QVERIFY(s.messages.isEmpty());
    }

    void wrongNameKeepsEverything_data() {
        QTest::addColumn<QString>("name");
        QTest::addRow("empty") << "";
        QTest::addRow("three spaces") << "   ";
    }
    void wrongNameKeepsEverything() {
        QFETCH(QString, name);
        // Kind 100 creates the author box, whose property a successful Finish would write; its
        // absence below therefore shows that nothing was stored.
        Settings s(100);
        s.open();
        s.win->show();
        s.dlg->m_pNameEdit->setText(name);
        // Valid changes next to the wrong name: none of them may reach the database, so the name
        // has to be checked before anything is written.
        s.dlg->m_pFieldTable->item(0, 1)->setText(QStringLiteral("Name"));
        s.dlg->m_pSizeCombo->setCurrentIndex(4);
        s.dlg->OnOk();
        QCOMPARE(s.messages, QStringList{"Error: Wrong collection name!"});
        QCOMPARE(s.dlg->m_nResult, -1);
        QVERIFY(s.win->isVisible());
        QCOMPARE(s.dlg->m_pNameEdit->text(), name);
        QCOMPARE(s.data.doc.docName, QStringLiteral("My coins"));
        QCOMPARE(s.data.doc.docHeader.at(0).caption, QStringLiteral("Title"));
        QCOMPARE(s.data.doc.maxImageSize, QSize(-1, -1));
        QVERIFY(!s.data.doc.docProperties.contains(QStringLiteral("rew_author_name")));
        QVERIFY(s.rescaled.isEmpty());
    }

    void finishRescalesStoredImages() {
        QTemporaryDir dir;
        const QString folder = dir.path() + QStringLiteral("/coins/");
        QVERIFY(QDir().mkpath(folder));
        writeJpeg(folder + QStringLiteral("img0000000a.jpg"), 5000, 3000);
        CStorageSettings storageSettings;
        storageSettings.setDocFolder(folder);
        // Declared before the fixture, so it outlives the dialog and the database object that
        // point to it.
        CStorage store(nullptr, storageSettings);
        Settings s;
        s.data.storage = &store;
        s.open();
        // Replaces the recorder set by open() with the real rescaling, so this test changes the
        // file on disk.
        s.dlg->setRescaleFunction([&s](const QString& f, QSize size) {
            CStorage::limitationImageSize(f, size, nullptr, s.dlg);
        });
        s.dlg->m_pSizeCombo->setCurrentIndex(4);
        s.dlg->OnOk();
        QCOMPARE(s.data.doc.maxImageSize, QSize(1024, 1024));
        QCOMPARE(store.settings.maxImageSize, QSize(1024, 1024));
        // The longer side is brought to the limit and the other follows: 3000 * 1024 / 5000 =
        // 614.4, stored as 614.
        QCOMPARE(QImageReader(folder + QStringLiteral("img0000000a.jpg")).size(), QSize(1024, 614));
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"img0000000a.jpg"});
    }

    void unsetSizeIsStoredAs4096() {
        Settings s;
        CStorage store(nullptr, CStorageSettings());
        s.data.storage = &store;
        s.open();
        s.dlg->OnOk();
        // The list shows 4096x4096 for an unset size, and Finish stores what is shown, so the size
        // is set even though the user never touched the list.
        QCOMPARE(s.data.doc.maxImageSize, QSize(4096, 4096));
        QCOMPARE(s.rescaled, QStringList{" 4096x4096"});
    }

    void titleField() {
        Settings s;
        s.open();
        QCOMPARE(s.win->getTitleFieldName(), 0);
        s.dlg->m_pTitleFieldCombo->addItem(QStringLiteral("Title"), 0);
        s.dlg->m_pTitleFieldCombo->addItem(QStringLiteral("Tags"), 2);
        s.dlg->m_pTitleFieldCombo->setCurrentIndex(1);
        // The result is the number attached to the selected entry, here 2, and not its index 1.
        // Before the entries are added it is 0.
        QCOMPARE(s.win->getTitleFieldName(), 2);
    }

    void keysDoNothing_data() {
        QTest::addColumn<int>("key");
        QTest::addRow("Escape") << int(Qt::Key_Escape);
        QTest::addRow("Return") << int(Qt::Key_Return);
        QTest::addRow("Enter") << int(Qt::Key_Enter);
    }
    void keysDoNothing() {
        QFETCH(int, key);
        Settings s;
        s.open();
        s.win->show();
        // A changed name makes an unwanted Finish visible: docName would then read "Changed".
        s.dlg->m_pNameEdit->setText(QStringLiteral("Changed"));
        s.dlg->m_pNameEdit->setFocus();
        // The key goes to the window and to the name field, since a focused child gets it first
        // and may pass it on to its parents.
        QTest::keyClick(s.win.get(), Qt::Key(key));
        QTest::keyClick(s.dlg->m_pNameEdit, Qt::Key(key));
        QVERIFY(s.win->isVisible());
        QCOMPARE(s.dlg->m_nResult, -1);
        QCOMPARE(s.data.doc.docName, QStringLiteral("My coins"));
    }
};

HX_TEST(TestDBStructureDlg)
#include "tst_dbstructuredlg.moc"
