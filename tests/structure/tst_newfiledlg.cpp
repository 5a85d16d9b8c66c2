// The new-collection wizard: proposed names, the input checks and their
// texts, the place on disk, window sizes, the kinds and the icon lists.
#include "database/CDataFile.h"
#include "platform/CredentialStore.h"
#include "settings/CAppSettings.h"
#include "structure/CNewFileDlg.h"
#include "structure/CNewFileDlgWin.h"
#include "structure/CollectionIconSets.h"
#include "tests/common/HxTest.h"
#include "tests/widgets/ModalDriver.h"
#include "widgets/AweasomeComboBox.h"
#include "widgets/AweasomeListWidget.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>

namespace {

// Builds the new-collection window with its own data and settings and records what the dialog
// would show as messages. The mode is 0 for choosing a kind, 1 for a template passed in bytes and
// 2 for naming a file only.
struct Wizard {
    explicit Wizard(int mode = 0, QByteArray* bytes = nullptr, const QString& images = QString())
        : settings(nullptr, std::make_shared<MemoryCredentialStore>()) {
        // The images folder goes in before the window exists, so that icons loaded during
        // construction already come from it.
        if (!images.isEmpty()) {
            settings.imagesPath = images;
        }
        win = std::make_unique<CNewFileDlgWin>(&data, &settings, nullptr, mode, bytes);
        dlg = win->m_pNewFileDlg;
        // Messages are collected as "title: text" instead of being shown. The function is set only
        // after construction, so a message raised by the constructor itself would not land in the
        // list. It holds this, so a Wizard has to stay where it was built.
        dlg->setMessageFunction([this](const QString& title, const QString& text) { messages << title + ": " + text; });
    }
    // Fills the inputs as if typed. The folder is passed on unchanged, so callers give it with its
    // trailing slash.
    void place(const QString& folder, const QString& name, const QString& collection) {
        dlg->m_pFolderEdit->setText(folder);
        dlg->m_pFileNameEdit->setText(name);
        dlg->m_pCollectionNameEdit->setText(collection);
    }
    QStringList captions() const {
        QStringList out;
        for (int i = 0; i < dlg->m_pIconList->count(); ++i) {
            out << dlg->m_pIconList->item(i)->text();
        }
        return out;
    }
    // Takes the kind's id, not its row: id 100 sits at row 18 and id 12 at row 13. For an id that
    // is not in the list findData() gives -1, which clears the selection.
    void chooseKind(int kind) { dlg->m_pKindCombo->setCurrentIndex(dlg->m_pKindCombo->findData(kind)); }

    // data and settings stand before win because members are destroyed in reverse order: the
    // window holds pointers to both and has to go first.
    CDataFile data{nullptr, nullptr, false};
    CAppSettings settings;
    std::unique_ptr<CNewFileDlgWin> win;
    CNewFileDlg* dlg = nullptr;
    QStringList messages;
};

// Expected icon captions, both ends included: numbered("Keys", 1, 2) gives "Keys 1" and "Keys 2".
// The list is empty when first is greater than last.
QStringList numbered(const QString& word, int first, int last) {
    QStringList out;
    for (int n = first; n <= last; ++n) {
        out << word + QLatin1Char(' ') + QString::number(n);
    }
    return out;
}

// Saves a one-field database into memory, to be handed to the wizard as a template. The count is
// narrowed to uchar, so previewImages has to be within 0 to 255.
QByteArray templateBytes(int previewImages) {
    CDataFile db(nullptr, nullptr, false);
    CDataFile::sdtype title;
    title.type = CDataFile::etString;
    title.fieldId = QStringLiteral("title");
    db.doc.docHeader.append(title);
    db.construcDataLine(db.doc.defaultLine);
    db.doc.thumbCount = uchar(previewImages);
    // A plain red icon, so that templateMode() can recognise it in the icon list by a single
    // pixel.
    QImage icon(40, 40, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    db.doc.icon = icon;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream out(&buffer);
    db.save(out, QDir::tempPath() + QLatin1Char('/'), QStringLiteral("T.hx"), false, true);
    return bytes;
}

} // namespace

// Qt Test runs a slot that has a partner ending in _data once for each row the partner adds. A
// failing QCOMPARE or QVERIFY returns from its function at once, so cleanup outside the temporary
// folders has to come before the checks.
class TestNewFileDlg : public QObject {
    Q_OBJECT
private slots:
    // The cloud sync's place prompt: the package's name made free in the
    // documents folder, its collection name shown disabled; Create hands
    // back folder and name, Cancel nothing; the open database stays as it is.
    void packagePlace_data() {
        QTest::addColumn<bool>("create");
        QTest::addRow("create") << true;
        QTest::addRow("cancel") << false;
    }
    void packagePlace() {
        QFETCH(bool, create);
        const QString documents = CAppSettings::getDefaultDocFolder(QString());
        QVERIFY(QDir().mkpath(documents));
        // Occupies the package's own name, so the prompt has to move on to pkgcoins1.
        QFile taken(documents + QStringLiteral("/pkgcoins.hx"));
        QVERIFY(taken.open(QIODevice::WriteOnly));
        taken.close();
        CAppSettings settings(nullptr, std::make_shared<MemoryCredentialStore>());
        CDataFile data(nullptr, nullptr, false);
        data.doc.docName = QStringLiteral("Open one");
        // The prompt's state is copied out while the window is open, because the checks run after
        // choosePackagePlace() has returned.
        bool disabled = false;
        QString shownName;
        QSize size;
        // Has to be set up before choosePackagePlace(), which does not return until its window is
        // closed. The function given here looks at the window and then closes it through OnOk() or
        // OnCancel().
        hxtest::whenModal<CNewFileDlgWin>([&](CNewFileDlgWin* win) {
            CNewFileDlg* dlg = win->m_pNewFileDlg;
            disabled = !dlg->m_pCollectionNameEdit->isEnabled();
            shownName = dlg->m_pCollectionNameEdit->text();
            size = win->size();
            create ? dlg->OnOk() : dlg->OnCancel();
        });
        QString folder = QStringLiteral("/elsewhere");
        QString name = QStringLiteral("pkgcoins");
        const bool chosen =
            CNewFileDlgWin::choosePackagePlace(&data, &settings, nullptr, QStringLiteral("My coins"), folder, name);
        // Removed before the first check: this file lies in the documents folder rather than a
        // temporary one, and a failed check would leave it there to disturb later runs.
        taken.remove();
        QCOMPARE(chosen, create);
        QVERIFY(disabled);
        QCOMPARE(shownName, QStringLiteral("My coins"));
        QCOMPARE(size, QSize(800, 150));
        QCOMPARE(name, create ? QStringLiteral("pkgcoins1") : QStringLiteral("pkgcoins"));
        // After Cancel the folder is still "/elsewhere". canonicalPath() gives an empty string for
        // a path that does not exist, which is what the comparison expects there.
        QCOMPARE(QDir(folder).canonicalPath(), create ? QDir(documents).canonicalPath() : QString());
        QCOMPARE(data.doc.docName, QStringLiteral("Open one"));
        QVERIFY(!QFileInfo::exists(documents + QStringLiteral("/pkgcoins1.hx")));
    }

    void proposedName_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QString>("expected");
        QTest::addRow("empty folder") << QStringList() << QStringList() << "mycollection";
        QTest::addRow("taken once") << QStringList{"mycollection.hx"} << QStringList() << "mycollection1";
        // A numbered proposal is passed over when a folder has exactly that name: mycollection.hx
        // rules out the first name and the folder mycollection1 the second, which leaves
        // mycollection2. The row below shows that the unnumbered name is not held back by such a
        // folder.
        QTest::addRow("taken twice") << QStringList{"mycollection.hx"} << QStringList{"mycollection1"}
                                     << "mycollection2";
        QTest::addRow("a plain folder blocks nothing") << QStringList() << QStringList{"mycollection"}
                                                       << "mycollection";
    }
    void proposedName() {
        QFETCH(QStringList, files);
        QFETCH(QStringList, folders);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        for (const QString& f : files) {
            QFile file(dir.filePath(f));
            // Opening for writing is enough to create the empty file; it is closed when file goes
            // out of scope.
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        for (const QString& f : folders) {
            QVERIFY(QDir(dir.path()).mkpath(f));
        }
        Wizard w;
        w.dlg->m_pFolderEdit->setText(dir.path());
        // Emptied first, so the name checked below can only come from this call of initDBName(),
        // made after the folder was changed.
        w.dlg->m_pFileNameEdit->clear();
        w.dlg->initDBName();
        QCOMPARE(w.dlg->m_pFileNameEdit->text(), expected);
    }

    void refusals_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("collection");
        QTest::addColumn<QString>("blocker"); // made in the folder first: "file:x" or "folder:x"
        QTest::addColumn<QString>("message");
        const QString badName = "Error: Wrong database file name!";
        QTest::addRow("space") << "my coins" << "Coins" << "" << badName;
        QTest::addRow("dot") << "a.b" << "Coins" << "" << badName;
        QTest::addRow("hyphen") << "a-b" << "Coins" << "" << badName;
        QTest::addRow("extension typed") << "coins.hx" << "Coins" << "" << badName;
        QTest::addRow("empty") << "" << "Coins" << "" << badName;
        QTest::addRow("spaces only") << "abc" << "   " << "" << "Error: Wrong collection name!";
        const QString exists = "Error: Files or folders for new collection already exists!\r\nUse another file name!";
        // A collection abc gets a folder of its own called abc.hx, so anything already bearing
        // that name blocks it, whether file or folder.
        QTest::addRow("collection folder is a file") << "abc" << "Coins" << "file:abc.hx" << exists;
        QTest::addRow("collection folder exists") << "abc" << "Coins" << "folder:abc.hx" << exists;
        QTest::addRow("folder through a file") << "abc" << "Coins" << "through:plain"
                                               << "Error: Bad DB name or destination folder is write-protected!"
                                                  "\r\nUse another file name!";
        // An empty message means the input is accepted. Letters outside ASCII, digits and the
        // underscore are allowed in the file name.
        QTest::addRow("any script") << "Марки_2" << "Марки" << "" << "";
        // Only spaces count as an empty collection name; a single tab passes.
        QTest::addRow("a tab is a name") << "abc" << "\t" << "" << "";
    }
    void refusals() {
        QFETCH(QString, name);
        QFETCH(QString, collection);
        QFETCH(QString, blocker);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QString folder = dir.path() + QLatin1Char('/');
        // Splits at the first colon: "file:abc.hx" gives the kind "file" and the name "abc.hx". An
        // empty blocker gives an empty kind, so nothing is created.
        const QString what = blocker.section(':', 0, 0);
        const QString path = dir.filePath(blocker.section(':', 1));
        if (what == QLatin1String("file") || what == QLatin1String("through")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (what == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
        }
        if (what == QLatin1String("through")) {
            folder = path + QStringLiteral("/sub/"); // a folder path through a regular file
        }
        Wizard w;
        w.place(folder, name, collection);
        // Remembered because a successful validateDB() rewrites the folder box, while a refused
        // one has to leave the user's input alone.
        const QString before = w.dlg->m_pFolderEdit->text();
        QCOMPARE(w.dlg->validateDB(), message.isEmpty());
        // value(0) gives an empty string when no message was recorded, so the same line also
        // checks that accepted input stays silent.
        QCOMPARE(w.messages.value(0), message);
        if (!message.isEmpty()) {
            QCOMPARE(w.dlg->m_pFolderEdit->text(), before);
            QVERIFY(w.dlg->newDBPath.isEmpty());
        }
        // The write test leaves nothing behind.
        QCOMPARE(QFileInfo(folder + name + ".hx").isFile(), what == QLatin1String("file"));
    }

    void placeOnDisk() {
        QTemporaryDir dir;
        const QString data = dir.path() + QStringLiteral("/data/");
        QVERIFY(QDir().mkpath(data));
        Wizard w;
        w.place(data, QStringLiteral("abc"), QStringLiteral("My ABC"));
        QVERIFY(w.dlg->validateDB());
        // The name is used twice, for the collection's folder and for the database in it: data/
        // and abc become data/abc.hx/abc.hx. The folder box then shows the new folder, so folder
        // plus name gives the path without its extension.
        QCOMPARE(w.dlg->newDBPath, data + "abc.hx/abc.hx");
        QCOMPARE(w.dlg->m_pFolderEdit->text(), data + "abc.hx/");
        QCOMPARE(w.dlg->m_pFolderEdit->text() + w.dlg->m_pFileNameEdit->text(), data + "abc.hx/abc");
        // Validation only settles the path; the collection's folder is not there afterwards.
        QVERIFY(!QFileInfo::exists(data + "abc.hx"));
    }

    void sizes_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("icons");
        QTest::addRow("standard") << 0 << QSize(800, 580) << true;
        QTest::addRow("template") << 1 << QSize(800, 580) << true;
        QTest::addRow("name only") << 2 << QSize(800, 150) << false;
    }
    void sizes() {
        QFETCH(int, mode);
        QFETCH(QSize, size);
        QFETCH(bool, icons);
        // Declared before the wizard, which receives a pointer to it, so the bytes outlive the
        // window.
        QByteArray bytes = templateBytes(1);
        Wizard w(mode, &bytes);
        // isVisible() is false for every child until the window is shown, so the visibility checks
        // below need this.
        w.win->show();
        QCOMPARE(w.win->size(), size);
        QCOMPARE(w.dlg->size(), size);
        QCOMPARE(w.win->windowTitle(), QString("New Collection"));
        QCOMPARE(w.dlg->m_pIconList->isVisible(), icons);
        QCOMPARE(w.dlg->m_pKindCombo->isVisible(), mode == 0);
        QCOMPARE(w.dlg->m_pShowAllButton->isVisible(), mode == 1);
        // The buttons keep 30 pixels above the lower edge: y is 550 in the 580 high window and 120
        // in the 150 high one.
        QCOMPARE(w.dlg->m_pOkButton->geometry(), QRect(410, size.height() - 30, 80, 20));
        QCOMPARE(w.dlg->m_pCancelButton->geometry(), QRect(210, size.height() - 30, 80, 20));
    }

    // Return and Escape neither create nor close.
    void keysDoNothing() {
        QTemporaryDir dir;
        Wizard w;
        // Valid input on purpose: if a key did trigger Create, validation would pass and newDBPath
        // would be filled, which the last check would notice.
        w.place(dir.path() + "/", "abc", "ABC");
        w.win->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.win.get()));
        w.dlg->m_pFileNameEdit->setFocus();
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            QTest::keyClick(w.dlg->m_pFileNameEdit, key);
        }
        QVERIFY(w.win->isVisible());
        QCOMPARE(w.dlg->m_nResult, -1);
        QVERIFY(w.dlg->newDBPath.isEmpty());
    }

    void kinds() {
        Wizard w;
        QCOMPARE(w.dlg->m_kinds.size(), 45);
        QCOMPARE(w.dlg->m_pKindCombo->count(), 45);
        // A set drops duplicates, so 45 entries here prove that the ids are all different.
        QSet<int> ids;
        for (const auto& kind : w.dlg->m_kinds) {
            ids.insert(kind.first);
        }
        QCOMPARE(ids.size(), 45);
        QVERIFY(!ids.contains(15));
        QVERIFY(ids.contains(100));
        // The rows follow an order of their own, so a row number must not be used as a kind id:
        // row 18 holds id 100 and row 13 holds id 12.
        QCOMPARE(w.dlg->m_pKindCombo->itemText(18), QString("Books"));
        QCOMPARE(w.dlg->m_pKindCombo->itemData(18).toInt(), 100);
        QCOMPARE(w.dlg->m_pKindCombo->itemText(13), QString("Keys"));
        QCOMPARE(w.dlg->m_pKindCombo->itemData(13).toInt(), 12);
        QCOMPARE(w.dlg->currentKind(), 44);
    }

    // "Create" builds the chosen kind and closes with 0; untouched, kind 44.
    void create_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("kind");
        // Row -1 leaves the combo box alone, to test the preselected kind.
        QTest::addRow("untouched") << -1 << 44;
        QTest::addRow("Books") << 18 << 100;
        QTest::addRow("Keys") << 13 << 12;
    }
    void create() {
        QFETCH(int, row);
        QFETCH(int, kind);
        QTemporaryDir dir;
        Wizard w;
        if (row >= 0) {
            w.dlg->m_pKindCombo->setCurrentIndex(row);
        }
        w.place(dir.path() + "/", "abc", "My things");
        w.win->show();
        // click() runs the button's handler before it returns, so the result can be checked
        // straight away.
        w.dlg->m_pOkButton->click();
        QCOMPARE(w.dlg->m_nResult, 0);
        QVERIFY(!w.win->isVisible());
        QCOMPARE(w.data.doc.docType, kind);
        QCOMPARE(w.data.doc.docName, QString("My things"));
        QVERIFY(!w.data.doc.icon.isNull());
    }

    // Mode 2 names the file and builds nothing into the open database.
    void nameOnlyBuildsNothing() {
        QTemporaryDir dir;
        Wizard w(2);
        w.place(dir.path() + "/", "package", "Shared coins");
        w.win->show();
        w.dlg->m_pOkButton->click();
        QCOMPARE(w.dlg->m_nResult, 0);
        QCOMPARE(w.dlg->newDBPath, dir.path() + "/package.hx/package.hx");
        // Unlike in mode 0, where placeOnDisk() finds the collection's folder added, the folder
        // box keeps what was typed; only newDBPath contains package.hx/.
        QCOMPARE(w.dlg->m_pFolderEdit->text(), dir.path() + "/");
        QVERIFY(w.data.doc.docHeader.isEmpty());
    }

    void cancel() {
        Wizard w;
        w.win->show();
        w.dlg->m_pCancelButton->click();
        // The same -1 that keysDoNothing() finds when no button was pressed; 0 is the result of a
        // successful Create.
        QCOMPARE(w.dlg->m_nResult, -1);
        QVERIFY(w.data.doc.docHeader.isEmpty());
    }

    // Captions are the kind's word and a number counted from 1, so the last number is also the
    // length of the list.
    void icons_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("captions");
        QTest::addRow("stamps") << 23 << numbered("Stamps", 1, 7);
        QTest::addRow("books") << 100 << numbered("Books", 1, 16);
        QTest::addRow("keys") << 12 << numbered("Keys", 1, 2);
        QTest::addRow("herbarium") << 13 << numbered("Herbarium", 1, 1);
        QTest::addRow("custom") << 0 << numbered("Custom", 1, 182);
        QTest::addRow("simple") << 41 << numbered("Simple Template", 1, 182);
        QTest::addRow("software") << 42 << numbered("Software", 1, 6);
    }
    void icons() {
        QFETCH(int, kind);
        QFETCH(QStringList, captions);
        Wizard w;
        // Choosing the kind refills the icon list and selects its first icon.
        w.chooseKind(kind);
        QCOMPARE(w.captions(), captions);
        QCOMPARE(w.dlg->m_pIconList->currentRow(), 0);
    }

    void missingIconFile() {
        QTemporaryDir dir;
        const QString images = hxtest::resourcesFolder() + QStringLiteral("images/");
        // Copies the icon files of kind 1 except ctwatch03.png, so one file in the middle of the
        // list is missing.
        for (const QString& name : CollectionIconSets::namesForKind(1)) {
            if (name != QLatin1String("ctwatch03.png")) {
                QVERIFY(QFile::copy(images + name, dir.filePath(name)));
            }
        }
        Wizard w(0, nullptr, dir.path() + QLatin1Char('/'));
        w.chooseKind(1);
        // The missing file gets no entry and leaves no gap in the numbers: the icons that follow
        // move up, so "Watch 3" shows ctwatch04.png.
        QCOMPARE(w.captions(), numbered("Watch", 1, 7));
        const QImage third = w.dlg->m_pIconList->item(2)->icon().pixmap(96, 96).toImage();
        const QImage expected = QImage(images + "ctwatch04.png").scaled(96, 96);
        // QImage's comparison fails for images of different formats even when their pixels agree,
        // so both sides are converted first.
        QCOMPARE(third.convertToFormat(QImage::Format_ARGB32), expected.convertToFormat(QImage::Format_ARGB32));
    }

    void templateMode() {
        QByteArray bytes = templateBytes(3);
        Wizard w(1, &bytes);
        QCOMPARE(w.dlg->m_pPreviewImagesCombo->currentText(), QString("3"));
        // Until all icons are asked for, the list holds just the template's own icon.
        QCOMPARE(w.dlg->m_pIconList->count(), 1);
        QCOMPARE(w.dlg->m_pIconList->item(0)->icon().pixmap(40, 40).toImage().pixelColor(5, 5), QColor(Qt::red));
        w.dlg->slotShowAllIcon();
        QVERIFY(!w.dlg->m_pShowAllButton->isEnabled());
        // The template's icon stays first and without a caption. The added icons are numbered by
        // their place in the list, so they begin with "Custom 2" in the second row and end with
        // 166.
        QCOMPARE(w.captions(), QStringList{QString()} + numbered("Custom", 2, 166));
        QCOMPARE(w.dlg->m_pIconList->currentRow(), 0);
    }

    void customIcon() {
        QTemporaryDir dir;
        // Three times as wide as high, to show that the icon still comes out as a 96 by 96 square.
        QImage wide(300, 100, QImage::Format_RGB32);
        wide.fill(Qt::blue);
        QVERIFY(wide.save(dir.filePath("wide.png")));
        Wizard w;
        w.chooseKind(12);
        // Replaces the file dialog, which would otherwise wait for a user.
        w.dlg->setImageFileFunction([&](QWidget*, const QString&, const QString&) { return dir.filePath("wide.png"); });
        w.dlg->OnCustomIcon();
        // Kind 12 brings two icons, so the added one is third: its caption carries the number 3
        // and it is selected at row 2.
        QCOMPARE(w.captions().last(), QString("Custom 3"));
        QCOMPARE(w.dlg->m_pIconList->currentRow(), 2);
        QCOMPARE(w.dlg->m_pIconList->currentItem()->icon().availableSizes().value(0), QSize(96, 96));
        // An unreadable file adds nothing.
        w.dlg->setImageFileFunction([&](QWidget*, const QString&, const QString&) { return dir.filePath("none.png"); });
        w.dlg->OnCustomIcon();
        // Still three: the two of the kind and the one added before.
        QCOMPARE(w.dlg->m_pIconList->count(), 3);
    }

    void browse() {
        QTemporaryDir dir;
        Wizard w;
        // Answers with the folder only for the expected caption, so a changed dialog title fails
        // the test too. The path comes without a trailing slash, which OnBrowse() has to add.
        w.dlg->setFolderFunction([&](QWidget*, const QString& caption) {
            return caption == QLatin1String("Add DataBase") ? dir.path() : QString();
        });
        w.dlg->OnBrowse();
        QCOMPARE(w.dlg->m_pFolderEdit->text(), dir.path() + "/");
        // An empty path stands for a cancelled folder dialog and must leave the folder chosen
        // before in place.
        w.dlg->setFolderFunction([](QWidget*, const QString&) { return QString(); });
        w.dlg->OnBrowse();
        QCOMPARE(w.dlg->m_pFolderEdit->text(), dir.path() + "/");
    }
};
HX_TEST(TestNewFileDlg)
#include "tst_newfiledlg.moc"
