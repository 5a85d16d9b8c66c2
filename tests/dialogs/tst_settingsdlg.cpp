// Preferences: what each list shows for a stored value and what Ok stores,
// the language notice, Cancel, the two delete confirmations of the database,
// the folder chooser, the keys the window ignores and its layout.
#include "tests/common/HxTest.h"
#include "tests/database/BoxAnswerer.h"

#include "database/CDataFile.h"
#include "dialogs/CSettingsDlg.h"
#include "dialogs/CSettingsDlgWin.h"
#include "settings/CAppSettings.h"
#include "widgets/AweasomeCheckBox.h"
#include "widgets/AweasomeComboBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>

namespace {

// Tests the preferences window against settings kept in memory and a settings file in a temporary
// folder. SettingsFixture owns the folder, the settings, the database and the window frame. A test
// changes the stored values first and then calls open(), because the controls take their state
// when the window is built. It then works the controls, calls OnOk or OnCancel, and compares the
// settings, the bytes of the file and the texts of message boxes. The helpers listOf, setStored
// and stored let one table of rows cover five settings by name.
struct SettingsFixture {
    QTemporaryDir dir;
    // Declared before data and frame, which are given its address. Members are destroyed in
    // reverse order, so the window goes first, then the database, the settings and last the
    // folder.
    CAppSettings settings{nullptr, nullptr};
    CDataFile data{nullptr, &settings, false};
    std::unique_ptr<CSettingsDlgWin> frame;

    SettingsFixture() {
        // Sends a save made by Ok into the temporary folder, unless a test sets another path
        // before open().
        settings.localDataPath = dir.path();
        settings.languageNames = QStringList{"English", "Deutsch"};
        settings.language = "English";
    }
    CSettingsDlg* open() {
        // The pointer handed back is meant for use only while frame holds this window. A second
        // call would replace the window.
        frame = std::make_unique<CSettingsDlgWin>(&settings, &data, nullptr);
        return frame->getContent();
    }
    QByteArray fileBytes() {
        QFile file(settings.settingsFilePath());
        // An empty result stands for a file that is missing or unreadable as well as for an empty
        // one, so a non-empty result shows that a save took place.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

// The list and the stored value of one setting, by name.
AweasomeComboBox* listOf(CSettingsDlg* dlg, const QString& name) {
    if (name == "autosave") {
        return dlg->autoSaveList;
    }
    if (name == "backups") {
        return dlg->backupsList;
    }
    if (name == "update") {
        return dlg->updateList;
    }
    if (name == "scale") {
        return dlg->scaleList;
    }
    // A name not matched above, even a mistyped one, ends up at copy mode. setStored and stored
    // fall through the same way, so a new setting needs a branch in the three helpers.
    return dlg->copyModeList;
}

// Takes a double because the scale has fractions such as 1.25. The casts for the other settings
// cut off a fraction, so their rows use whole numbers.
void setStored(CAppSettings& s, const QString& name, double value) {
    if (name == "autosave") {
        s.autoSaveMinutes = int(value);
    } else if (name == "backups") {
        s.backupCount = int(value);
    } else if (name == "update") {
        s.updateCheck = int(value);
    } else if (name == "scale") {
        s.uiScale = value;
    } else {
        s.copyFilesMode = qint8(value);
    }
}

double stored(const CAppSettings& s, const QString& name) {
    if (name == "autosave") {
        return s.autoSaveMinutes;
    }
    if (name == "backups") {
        return s.backupCount;
    }
    if (name == "update") {
        return s.updateCheck;
    }
    if (name == "scale") {
        return s.uiScale;
    }
    return s.copyFilesMode;
}

} // namespace

class TestSettingsDlg : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the value stored before opening, the text the list then shows, and the value
    // stored after Ok with the list left alone.
    void storedShownAndKept_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<double>("before");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("after");
        // 7 is not offered, so the list shows 5 min and Ok writes 5 back. Opening and confirming
        // can thus change a stored value that nobody touched.
        QTest::addRow("auto-save 7 min") << "autosave" << 7.0 << "5 min" << 5.0;
        // A negative time does not mean off: -3 becomes 1 min, while 0 in the next row gives
        // AutoSave OFF.
        QTest::addRow("auto-save negative") << "autosave" << -3.0 << "1 min" << 1.0;
        QTest::addRow("auto-save off") << "autosave" << 0.0 << "AutoSave OFF" << 0.0;
        // 45 lies as far from 30, which the list also offers, as from 60, and goes to the higher
        // one.
        QTest::addRow("auto-save 45 min") << "autosave" << 45.0 << "60 min" << 60.0;
        QTest::addRow("auto-save 500 min") << "autosave" << 500.0 << "120 min" << 120.0;
        // 4 goes up to 5, while 8 further down goes down to 7, so the choice is not a plain
        // rounding in one direction.
        QTest::addRow("backups 4") << "backups" << 4.0 << "5" << 5.0;
        // Unlike auto-save, a negative count gives 5 and not the smallest number. Here too only 0
        // means off.
        QTest::addRow("backups negative") << "backups" << -1.0 << "5" << 5.0;
        QTest::addRow("backups 8") << "backups" << 8.0 << "7" << 7.0;
        QTest::addRow("backups off") << "backups" << 0.0 << "Backup OFF" << 0.0;
        QTest::addRow("backups 40") << "backups" << 40.0 << "10" << 10.0;
        QTest::addRow("update weekly") << "update" << 2.0 << "Once a week" << 2.0;
        // Code 5 has no entry, so the list shows the monthly one and Ok stores its code, 3.
        QTest::addRow("update unknown code") << "update" << 5.0 << "Once a month" << 3.0;
        QTest::addRow("update never") << "update" << 0.0 << "Don't check" << 0.0;
        // 1.25 lies midway between 1.0 and 1.5 and goes to the lower one, the opposite of the 45
        // min row.
        QTest::addRow("scale 1.25") << "scale" << 1.25 << "Normal" << 1.0;
        QTest::addRow("scale large") << "scale" << 1.5 << "Large" << 1.5;
        QTest::addRow("scale big") << "scale" << 2.0 << "Big" << 2.0;
        QTest::addRow("copy shortcut") << "copy" << 2.0 << "Shortcut" << 2.0;
        // No entry: Ok stores -1, the byte 255 an unsigned reader sees.
        QTest::addRow("copy mode 3") << "copy" << 3.0 << "" << -1.0;
    }
    void storedShownAndKept() {
        QFETCH(QString, setting);
        QFETCH(double, before);
        QFETCH(QString, shown);
        QFETCH(double, after);
        SettingsFixture f;
        // Has to come before open(), since the list picks its entry from the stored value at that
        // time.
        setStored(f.settings, setting, before);
        CSettingsDlg* dlg = f.open();
        QCOMPARE(listOf(dlg, setting)->currentText(), shown);
        // Created before OnOk so that a message box raised by it would be noted in texts, which
        // must stay empty here.
        BoxAnswerer answerer;
        dlg->OnOk();
        QCOMPARE(stored(f.settings, setting), after);
        // 0 is the result after Ok. Cancel and closing the window give 1, as other tests below
        // check.
        QCOMPARE(dlg->getResult(), 0);
        QVERIFY(answerer.texts.isEmpty());
        QVERIFY(!f.fileBytes().isEmpty());
    }

    void language_data() {
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("choice"); // -1 leaves the list as opened
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("notice");
        const QStringList two{"English", "Deutsch"};
        // The list falls back to English. Ok stores that, and since it differs from the stored
        // name the notice appears.
        QTest::addRow("unknown language") << two << "Klingon" << -1 << "English" << "English" << true;
        // An empty stored name counts as English: choosing English stores the name but is no
        // change worth a notice, while Deutsch in the next row is one.
        QTest::addRow("unset, English chosen") << two << "" << 0 << "English" << "English" << false;
        QTest::addRow("unset, other chosen") << two << "" << 1 << "English" << "Deutsch" << true;
        QTest::addRow("same language") << two << "Deutsch" << -1 << "Deutsch" << "Deutsch" << false;
        // With nothing to choose from the list shows no text, and Ok must keep the stored name
        // instead of writing an empty one over it.
        QTest::addRow("no languages") << QStringList() << "Deutsch" << -1 << "" << "Deutsch" << false;
    }
    void language() {
        QFETCH(QStringList, languages);
        QFETCH(QString, before);
        QFETCH(int, choice);
        QFETCH(QString, shown);
        QFETCH(QString, after);
        QFETCH(bool, notice);
        SettingsFixture f;
        // Replaces the two languages set by the fixture, and must do so before open() fills the
        // list.
        f.settings.languageNames = languages;
        f.settings.language = before;
        CSettingsDlg* dlg = f.open();
        QCOMPARE(dlg->languageList->currentText(), shown);
        // Passing -1 on would deselect the entry instead of leaving the list as it was opened.
        if (choice >= 0) {
            dlg->languageList->setCurrentIndex(choice);
        }
        BoxAnswerer answerer;
        dlg->OnOk();
        QCOMPARE(f.settings.language, after);
        // Comparing the whole list also proves that the notice comes once and that no other box
        // appears.
        QCOMPARE(answerer.texts, notice ? QStringList{"Information: Please RESTART to change Language"} : QStringList());
    }

    // A settings file that cannot be written is told with its folder as
    // typed, with markup or without.
    void failedSaveShowsTheFolderAsTyped_data() {
        QTest::addColumn<QString>("name");
        QTest::addRow("markup") << "Tom & Jerry <b>1</b>";
        QTest::addRow("ampersand") << "Tom & Jerry";
    }
    void failedSaveShowsTheFolderAsTyped() {
        QFETCH(QString, name);
        SettingsFixture f;
        // The folder's place is taken by a file.
        const QString folder = f.dir.path() + "/" + name;
        // The slash in "</b>" splits the markup name into a folder "Tom & Jerry <b>1<" and a file
        // "b>", so that folder must exist before the file can be created. For the plain name the
        // parent is the temporary folder, which is there already.
        QVERIFY(QDir().mkpath(QFileInfo(folder).absolutePath()));
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        f.settings.localDataPath = folder;
        CSettingsDlg* dlg = f.open();
        BoxAnswerer answerer;
        dlg->OnOk();
        QCOMPARE(answerer.texts.size(), 1);
        const QStringList lines = shownLines(answerer.texts.first());
        // The folder must stand whole within one shown line, with "&" and "<b>" as ordinary
        // characters. If markup were interpreted, "<b>" would vanish and the search would fail.
        QVERIFY2(std::any_of(lines.begin(), lines.end(), [&](const QString& line) { return line.contains(folder); }),
                 qPrintable(lines.join(" | ")));
    }

    // Cancel after every control was changed leaves the settings and their
    // file as they were; only the missing switch keys appear, empty.
    void cancelStoresNothing() {
        SettingsFixture f;
        // Puts a real file in place first, so the later comparison shows that Cancel left existing
        // content alone.
        QVERIFY(f.settings.saveSettings());
        const QByteArray before = f.fileBytes();
        const qint32 autoSave = f.settings.autoSaveMinutes;
        CSettingsDlg* dlg = f.open();
        for (AweasomeComboBox* list : {dlg->autoSaveList, dlg->backupsList, dlg->updateList, dlg->languageList,
                                       dlg->scaleList, dlg->copyModeList}) {
            // The last entry of the language list is Deutsch, which differs from the stored
            // English, so the language check below would notice a stored choice.
            list->setCurrentIndex(list->count() - 1);
        }
        dlg->backupFolder->setText("/elsewhere/");
        for (AweasomeCheckBox* box : {dlg->savePositionBox, dlg->hidePathBox, dlg->askItemsBox, dlg->askImageBox}) {
            // Inverting the box changes it whatever state it was opened in.
            box->setChecked(!box->isChecked());
        }
        dlg->OnCancel();
        QCOMPARE(dlg->getResult(), 1);
        QCOMPARE(f.fileBytes(), before);
        QCOMPARE(f.settings.autoSaveMinutes, autoSave);
        QCOMPARE(f.settings.language, QStringLiteral("English"));
        QVERIFY(f.data.doc.docProperties.contains("askDeleteItemDB"));
        // value() returns "missing" for an absent key, so this tells a key with an empty value
        // from no key at all.
        QCOMPARE(f.data.doc.docProperties.value("askDeleteItemDB", "missing"), QString());
        QCOMPARE(f.data.doc.docProperties.value("askDeleteImage", "missing"), QString());
    }

    void askSwitches_data() {
        QTest::addColumn<QString>("storedValue");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<bool>("tickTo");
        QTest::addColumn<QString>("after");
        QTest::addRow("untick") << "" << true << false << "skip_ask";
        QTest::addRow("tick again") << "skip_ask" << false << true << "";
        // Only the exact text turns asking off.
        QTest::addRow("other case asks") << "Skip_Ask" << true << true << "";
    }
    void askSwitches() {
        QFETCH(QString, storedValue);
        QFETCH(bool, ticked);
        QFETCH(bool, tickTo);
        QFETCH(QString, after);
        SettingsFixture f;
        f.data.doc.docProperties.insert("askDeleteItemDB", storedValue);
        // Both switches start with the same text, but only askItemsBox is set later. The other one
        // shows what Ok stores for a box left alone.
        f.data.doc.docProperties.insert("askDeleteImage", storedValue);
        CSettingsDlg* dlg = f.open();
        QCOMPARE(dlg->askItemsBox->isChecked(), ticked);
        QCOMPARE(dlg->askImageBox->isChecked(), ticked);
        dlg->askItemsBox->setChecked(tickTo);
        dlg->OnOk();
        QCOMPARE(f.data.doc.docProperties.value("askDeleteItemDB"), after);
        // The untouched box keeps its opening state: ticked gives an empty text, unticked gives
        // skip_ask. From "Skip_Ask" the result is therefore empty.
        QCOMPARE(f.data.doc.docProperties.value("askDeleteImage"), ticked ? QString() : QStringLiteral("skip_ask"));
        // Storing the two switches must not mark the database as changed.
        QVERIFY(!f.data.localData.modified);
    }

    void browse_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("shown");
        QTest::addRow("slash appended") << "/data/backups" << "/data/backups/";
        QTest::addRow("ends with slash") << "/data/backups/" << "/data/backups/";
        QTest::addRow("backslashes") << "C:\\backups" << "C:/backups/";
        // An empty answer means the chooser was cancelled, so the text in the field stays.
        QTest::addRow("cancelled") << "" << "/old/";
        // A last part named "untitled" is dropped, and the folder above it is taken.
        QTest::addRow("untitled cut") << "/nowhere-hx/untitled" << "/nowhere-hx/";
    }
    void browse() {
        QFETCH(QString, answer);
        QFETCH(QString, shown);
        SettingsFixture f;
        f.settings.backupFolder = "/old/";
        CSettingsDlg* dlg = f.open();
        QString startedAt;
        // Takes the place of the real folder dialog. The function refers to local variables of
        // this test, so it may be called only while they exist, as OnBrowse does below.
        dlg->setFolderChooser([&](QWidget*, const QString& caption, const QString& start) {
            // Caption and start folder go into one string, so one comparison checks both. The
            // string would stay empty if the chooser were never called.
            startedAt = caption + "|" + start;
            return answer;
        });
        dlg->OnBrowse();
        QCOMPARE(startedAt, QStringLiteral("Backup folder|/old/"));
        QCOMPARE(dlg->backupFolder->text(), shown);
        QCOMPARE(f.settings.backupFolder, QStringLiteral("/old/")); // only Ok stores it
    }

    // A settings file that cannot be written is reported; the values stay.
    void failedSaveIsReported() {
        SettingsFixture f;
        QFile blocker(f.dir.filePath("file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The path leads through "file", which is a regular file, so no folder can be created
        // below it and the save must fail.
        f.settings.localDataPath = f.dir.filePath("file/below");
        CSettingsDlg* dlg = f.open();
        dlg->autoSaveList->setCurrentIndex(4);
        BoxAnswerer answerer;
        dlg->OnOk();
        // Entry 4 stands for 30 minutes. The new value stays in the settings object although
        // writing the file failed.
        QCOMPARE(f.settings.autoSaveMinutes, 30);
        QCOMPARE(answerer.texts.size(), 1);
        QVERIFY2(answerer.texts.at(0).startsWith("Error: ") && answerer.texts.at(0).contains(f.dir.filePath("file")),
                 qPrintable(answerer.texts.at(0)));
    }

    void keysAndCloseButton() {
        SettingsFixture f;
        CSettingsDlg* dlg = f.open();
        f.frame->show();
        // The window has to be on screen, or the visibility checks after the keys would prove
        // nothing.
        QVERIFY(QTest::qWaitForWindowExposed(f.frame.get()));
        for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
            QTest::keyClick(f.frame.get(), key);
            QVERIFY(f.frame->isVisible());
        }
        f.frame->close();
        QVERIFY(!f.frame->isVisible());
        // Closing the window counts as Cancel, and the result can still be read afterwards.
        QCOMPARE(dlg->getResult(), 1);
    }

    void layout() {
        SettingsFixture f;
        CSettingsDlg* dlg = f.open();
        QCOMPARE(f.frame->size(), QSize(333, 560));
        // Equal minimum and maximum sizes mean that the user cannot resize the window.
        QCOMPARE(f.frame->minimumSize(), f.frame->maximumSize());
        QCOMPARE(dlg->size(), QSize(333, 560));
        // The buttons are 80 wide with 20 between them: 76 + 80 = 156, and Ok starts at 176. That
        // leaves 76 on the left and 333 - 256 = 77 on the right.
        QCOMPARE(dlg->cancelButton->geometry(), QRect(76, 530, 80, 20));
        QCOMPARE(dlg->okButton->geometry(), QRect(176, 530, 80, 20));
        QCOMPARE(f.frame->windowTitle(), QStringLiteral("Preferences"));
        QVERIFY(f.frame->windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!f.frame->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    }
};

HX_TEST(TestSettingsDlg)
#include "tst_settingsdlg.moc"
