// Folder rules and the small file, image and path helpers.
#include "settings/CAppSettings.h"
#include "settings/FileFunctions.h"
#include "settings/Folders.h"
#include "tests/common/HxTest.h"

#include <QPainter>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs the folder, text file, image, environment and path helpers against a real file system and
// checks what they leave on disk. The two byte helpers at the top set up and read files without
// the functions under test, so a fault there cannot hide itself. Many slots build their own
// QTemporaryDir, which is deleted with its content when the slot ends. The scratch folder, the
// environment and the current directory outlive a slot, so the tests that change the last two put
// the old values back before comparing.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened gives an empty array, just like an empty file, so compare with
// non-empty bytes to prove that the file exists.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Qt Test calls a slot once per row of the slot with the same name plus _data, and in declaration
// order.
class TestFolders : public QObject {
    Q_OBJECT
private slots:
    // Paths are relative to a fresh folder. Where the last part is exactly "untitled" and the
    // folder is missing, that part goes and the slash before it stays: "a/untitled/" and
    // "a/untitled" both give "a/". addRow reads its name as a printf format, so a percent sign in
    // a name would have to be doubled.
    void duCheckDir_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("expected");
        QTest::addRow("existing folder kept") << "untitled" << true << "untitled";
        QTest::addRow("missing with slash") << "a/untitled/" << false << "a/";
        QTest::addRow("missing without slash") << "a/untitled" << false << "a/";
        QTest::addRow("case matters") << "a/Untitled" << false << "a/Untitled";
        QTest::addRow("other name") << "a/b" << false << "a/b";
    }
    void duCheckDir() {
        QFETCH(QString, path);
        QFETCH(bool, exists);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString base = dir.path() + '/';
        if (exists) {
            QVERIFY(QDir().mkpath(base + path));
        }
        // The leading :: is needed because this slot has the same name and would otherwise hide
        // the function under test.
        QCOMPARE(::duCheckDir(base + path), base + expected);
    }

    void stringFiles() {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.txt");
        // The last argument permits overwriting. With false the first save succeeds because the
        // file is new, and the second is refused and leaves the old text in place.
        QVERIFY(saveStringToFile(QStringLiteral("grüß"), path, false));
        // Text is stored as UTF-8 without a byte order mark or line end: four characters become
        // six bytes, as ü and ß take two each.
        QCOMPARE(readFile(path), QByteArray("gr\xc3\xbc\xc3\x9f"));
        QVERIFY(!saveStringToFile(QStringLiteral("other"), path, false));
        QCOMPARE(readStringFromFIle(path), QStringLiteral("grüß"));
        // Saving stops at the first NUL, so five characters leave "ab" on disk. The six older
        // bytes are gone too, which shows that overwriting truncates the file.
        QVERIFY(saveStringToFile(QStringLiteral("ab") + QChar(0) + "cd", path, true));
        QCOMPARE(readFile(path), QByteArray("ab"));
        // The explicit length 4 carries the NUL and the z into the file; without it QByteArray
        // would stop at the NUL and the read below would prove nothing.
        QVERIFY(writeFile(path, QByteArray("xy\0z", 4)));
        QCOMPARE(readStringFromFIle(path), QStringLiteral("xy"));
        // A missing file reads as an empty string that is not null, so callers cannot use isNull()
        // to detect it.
        const QString missing = readStringFromFIle(dir.filePath("missing"));
        QVERIFY(missing.isEmpty() && !missing.isNull());
        // Saving does not create parent folders, and a path that names a folder is refused as
        // well.
        QVERIFY(!saveStringToFile(QStringLiteral("x"), dir.filePath("no/such/folder/f"), true));
        QVERIFY(!saveStringToFile(QStringLiteral("x"), dir.path(), false));
    }

    void fileTests() {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("f"), "1"));
        QVERIFY(CAppSettings::isFileExists(dir.filePath("f")));
        QVERIFY(!CAppSettings::isFileExists(dir.path()));
        QVERIFY(!CAppSettings::isFileExists(dir.filePath("none")));
        // Given a folder, the removal must do nothing; only plain files are deleted.
        CAppSettings::removeFileIfExist(dir.path());
        QVERIFY(QFileInfo(dir.path()).isDir());
        CAppSettings::removeFileIfExist(dir.filePath("f"));
        QVERIFY(!QFile::exists(dir.filePath("f")));
    }

    void copyFolderKeepsOrReplaces_data() {
        QTest::addColumn<bool>("overwrite");
        QTest::addRow("without overwrite") << false;
        QTest::addRow("with overwrite") << true;
    }
    void copyFolderKeepsOrReplaces() {
        QFETCH(bool, overwrite);
        QTemporaryDir dir;
        const QDir root(dir.path());
        QVERIFY(root.mkpath("from/sub/deeper"));
        QVERIFY(root.mkpath("to"));
        QVERIFY(writeFile(root.filePath("from/a.txt"), "new a"));
        QVERIFY(writeFile(root.filePath("from/.hidden"), "h"));
        QVERIFY(writeFile(root.filePath("from/sub/deeper/b.txt"), "b"));
        QVERIFY(writeFile(root.filePath("to/a.txt"), "old a"));
        // The link points back to its own ancestor, so a copy that followed it would go down
        // from/sub/loop/sub/loop without end.
        QVERIFY(QFile::link(root.filePath("from"), root.filePath("from/sub/loop")));
        copyFolder(root.filePath("from"), root.filePath("to"), overwrite);
        // The flag matters only for a file that already exists in the target; the missing
        // sub/deeper is created in both rows.
        QCOMPARE(readFile(root.filePath("to/a.txt")), overwrite ? QByteArray("new a") : QByteArray("old a"));
        QCOMPARE(readFile(root.filePath("to/sub/deeper/b.txt")), QByteArray("b"));
        QVERIFY(!QFile::exists(root.filePath("to/.hidden")));
        // QFile::exists follows links and the link's target still exists, so either a copied link
        // or a copied folder would be noticed here.
        QVERIFY(!QFile::exists(root.filePath("to/sub/loop")));
    }

    void copyFolderOfMissingSource() {
        QTemporaryDir dir;
        copyFolder(dir.filePath("none"), dir.filePath("to"), true);
        // A missing source must not leave an empty target folder behind.
        QVERIFY(!QFile::exists(dir.filePath("to")));
    }

    void clearFolderRemovesFilesOnly() {
        QTemporaryDir dir;
        const QDir root(dir.path());
        QVERIFY(writeFile(root.filePath("a"), "1"));
        QVERIFY(writeFile(root.filePath(".keep"), "1"));
        QVERIFY(root.mkpath("sub"));
        QVERIFY(writeFile(root.filePath("sub/b"), "1"));
        clearFolder(dir.path());
        // QDir::Hidden is needed for .keep to be listed at all. The extra parentheses stop the
        // macro from splitting the braced list at its comma.
        QCOMPARE(root.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), (QStringList{".keep", "sub"}));
        QVERIFY(QFile::exists(root.filePath("sub/b")));
        clearFolder(QString());
    }

    void tmpFolderIsPrivate() {
        const QString tmp = getTmpPath();
        QVERIFY(!tmp.isEmpty());
        QCOMPARE(getTmpPath(), tmp);
        QVERIFY(!tmp.endsWith('/'));
        struct stat st {};
        // lstat does not follow links, so a symbolic link in place of the folder would fail the
        // S_ISDIR check. The folder must already exist once getTmpPath has returned.
        QCOMPARE(::lstat(QFile::encodeName(tmp).constData(), &st), 0);
        QVERIFY(S_ISDIR(st.st_mode));
        // The mask drops the file type bits; 0700 leaves access to the owner alone.
        QCOMPARE(st.st_mode & 0777, mode_t(0700));
        QCOMPARE(st.st_uid, ::geteuid());
        // With the user id in the path, two users get different scratch folders.
        QVERIFY(tmp.contains(QString::number(::geteuid())));
    }

    void clearTmpFolderCreatesIt() {
        const QString tmp = getTmpPath();
        QVERIFY(writeFile(tmp + "/scratch", "1"));
        clearTmpFolder();
        QVERIFY(!QFile::exists(tmp + "/scratch"));
        // rmdir removes only an empty folder. It can fail when another process of the same user
        // keeps something there, and then the re-creation below cannot be tested.
        if (!QDir().rmdir(tmp)) {
            QSKIP("the scratch folder is in use by another process");
        }
        clearTmpFolder();
        QVERIFY(QFileInfo(tmp).isDir());
    }

    void userName_data() {
        // The environment columns hold QByteArray, so their cells must be built as such: Qt Test
        // stores a bare literal as QString, which suits only the expected column.
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QByteArray>("username");
        QTest::addColumn<QString>("expected");
        QTest::addRow("USER") << QByteArray("anna") << QByteArray("other") << "anna";
        QTest::addRow("USERNAME when USER is empty") << QByteArray() << QByteArray("bert") << "bert";
        QTest::addRow("UTF-8") << QByteArray("j\xc3\xb6rg") << QByteArray() << QString::fromUtf8("j\xc3\xb6rg");
        QTest::addRow("neither") << QByteArray() << QByteArray() << "";
    }
    void userName() {
        QFETCH(QByteArray, user);
        QFETCH(QByteArray, username);
        QFETCH(QString, expected);
        const QByteArray oldUser = qgetenv("USER");
        const QByteArray oldUsername = qgetenv("USERNAME");
        qputenv("USER", user);
        qputenv("USERNAME", username);
        const QString name = getUserName();
        // QCOMPARE leaves the slot when it fails, so the old values go back first; otherwise later
        // tests would run with the changed names.
        qputenv("USER", oldUser);
        qputenv("USERNAME", oldUsername);
        QCOMPARE(name, expected);
    }

    void images() {
        QImage image(7, 5, QImage::Format_ARGB32);
        image.fill(QColor(10, 20, 30, 128));
        image.setPixelColor(3, 2, Qt::red);
        QCOMPARE(byteArrayToImage(imageToByteArray(image)), image);
        QVERIFY(byteArrayToImage(QByteArray("junk")).isNull());
        // copyImage hands over a heap object that the caller must delete. For a null image it
        // still returns a valid pointer, to an image that is null.
        std::unique_ptr<QImage> copy(copyImage(image));
        QCOMPARE(*copy, image);
        std::unique_ptr<QImage> none(copyImage(QImage()));
        QVERIFY(none->isNull());
        const QString base64 = imageToBase64(image);
        QVERIFY(base64.startsWith("data:image/png;base64,"));
        QImage back;
        // 22 is the length of the prefix "data:image/png;base64,", so mid(22) leaves just the
        // encoded bytes.
        QVERIFY(back.loadFromData(QByteArray::fromBase64(base64.mid(22).toLatin1()), "PNG"));
        // The PNG reader picks its own pixel format, and QImage comparison also looks at the
        // format, so convert first.
        QCOMPARE(back.convertToFormat(QImage::Format_ARGB32), image);
        QCOMPARE(imageToBase64(QImage()), QStringLiteral("data:image/png;base64,"));
    }

    void paths() {
        QCOMPARE(getHXVER(), 0x070101);
        QVERIFY(getHxDataPath().endsWith("/../Resources/hxdata/"));
        QVERIFY(QFileInfo(getHxDataPath()).isDir());
        QCOMPARE(getApplicationPath(), QCoreApplication::applicationFilePath());
        QCOMPARE(getSettingsLocationFolder(), QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
        double free = 1, total = 2;
        QVERIFY(getFreeTotalSpace("/", free, total));
        QVERIFY(getFreeTmpTotalSpace(free, total));
        // The variable starts at 1 and must still read 1.0 after both calls have returned true.
        QCOMPARE(free, 1.0);
        QVERIFY(allowDBAccess("/x") == nullptr);
    }

    // The installed layout wins where it exists; otherwise the build tree's.
    void dataFolderOfEitherLayout() {
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath("bin"));
        const QString bin = root.path() + "/bin";
        // Neither layout exists under this root yet, so the build tree's path is returned without
        // having to exist. Once the share folder is made, the same call gives the other path, so
        // the first answer must not be cached.
        QCOMPARE(hxDataPathFor(bin), bin + "/../Resources/hxdata/");
        QVERIFY(QDir(root.path()).mkpath("share/hoardex/hxdata"));
        QCOMPARE(hxDataPathFor(bin), bin + "/../share/hoardex/hxdata/");
    }

    // The build tree ships its own copies of the icon font and jQuery.
    void dataFilesOfTheBuildTree() {
        for (const QString& name : {QStringLiteral("fonts/fontawesome-4.7.0.ttf"),
                                    QStringLiteral("jquery/jquery-3.1.0.min.js")}) {
            QCOMPARE(hxDataFilePath(name), getHxDataPath() + name);
        }
        QCOMPARE(hxDataFilePath("images/none.png"), getHxDataPath() + "images/none.png");
    }

    void waitKeepsEventsFlowing() {
        bool fired = false;
        // The timer can fire only if wait() runs the event loop; a plain sleep of 50 ms would
        // leave the flag false.
        QTimer::singleShot(10, this, [&] { fired = true; });
        wait(50);
        QVERIFY(fired);
    }

    void debugOut() {
        QTemporaryDir dir;
        const QString old = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        QString text = QStringLiteral("one ");
        debug_out(text);
        debug_out("two");
        // The current directory belongs to the whole process, so it is put back before the
        // comparison can leave the slot and before the temporary folder is deleted. The two calls
        // append to one file and add no separator.
        QDir::setCurrent(old);
        QCOMPARE(readFile(dir.filePath("deb.txt")), QByteArray("one two"));
    }
};
HX_TEST(TestFolders)
#include "tst_folders.moc"
