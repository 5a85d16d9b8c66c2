// Private folders and the credential stores.
#include "platform/CredentialStore.h"
#include "platform/StandardFolders.h"
#include "tests/common/HxTest.h"

#include <QTemporaryDir>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Uses lstat so that a symbolic link reports its own mode, not its target's. The mask keeps only
// the permission bits, so a folder with mode 040700 gives 0700. A failed lookup gives 0, which
// cannot pass for the expected 0700.
mode_t modeOf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0;
}

} // namespace

class TestPlatform : public QObject {
    Q_OBJECT
private slots:
    // The setup strings must match the branches in privateFolder(). "missing" has no branch there
    // on purpose: the path is simply left uncreated.
    void privateFolder_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("accepted");
        QTest::addRow("missing: created") << "missing" << true;
        QTest::addRow("ours, open to others: tightened") << "open" << true;
        QTest::addRow("symbolic link: refused") << "link" << false;
        QTest::addRow("a file: refused") << "file" << false;
        QTest::addRow("another user's: refused") << "foreign" << false;
    }
    void privateFolder() {
        QFETCH(QString, setup);
        QFETCH(bool, accepted);
        QTemporaryDir dir;
        const QString path = dir.filePath("hxtemp");
        if (setup == "open") {
            QVERIFY(QDir().mkdir(path));
            // An explicit chmod is needed because the umask may trim the mode that mkdir gives.
            // Starting from 0777 means the later 0700 check can only pass if the call tightened
            // the folder.
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 0777) == 0);
        } else if (setup == "link") {
            QVERIFY(QDir().mkdir(dir.filePath("elsewhere")));
            // The link points to a real folder, so a check that followed links would wrongly
            // accept it.
            QVERIFY(QFile::link(dir.filePath("elsewhere"), path));
        } else if (setup == "file") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else if (setup == "foreign") {
            // QSKIP ends only this data row; the other rows still run without root.
            if (::geteuid() != 0) {
                QSKIP("giving a folder to another user needs root");
            }
            QVERIFY(QDir().mkdir(path));
            QVERIFY(::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0);
        }
        QString error;
        QCOMPARE(hxplatform::ensurePrivateFolder(path, &error), accepted);
        if (accepted) {
            QVERIFY(QFileInfo(path).isDir());
            QCOMPARE(modeOf(path), mode_t(0700));
        } else {
            // A refusal must also fill in the error, and the text has to name the path.
            QVERIFY2(error.contains(path), qPrintable(error));
        }
    }

    void uniqueFolder() {
        QTemporaryDir dir;
        const QString a = hxplatform::createUniquePrivateFolder(dir.filePath("x-"));
        const QString b = hxplatform::createUniquePrivateFolder(dir.filePath("x-"));
        QVERIFY(!a.isEmpty() && a != b);
        QCOMPARE(modeOf(a), mode_t(0700));
        // The parent "none" does not exist. The call must report this with an empty string and not
        // create the parent.
        QVERIFY(hxplatform::createUniquePrivateFolder(dir.filePath("none/x-")).isEmpty());
    }

    void standardFolders() {
        QCOMPARE(hxplatform::applicationSupportFolder(),
                 QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
        // The tests run in Qt's test mode, which keeps them out of the user's documents.
        QCOMPARE(hxplatform::documentsFolder(),
                 QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Documents");
        // Test mode redirects Qt's data locations but not DocumentsLocation, so simply forwarding
        // Qt's documents path would fail here.
        QVERIFY(hxplatform::documentsFolder() != QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    }

    void memoryStore() {
        MemoryCredentialStore store;
        // Starts non-empty to prove that a failed read clears the output.
        QString value = "stale";
        QVERIFY(!store.read("k", value));
        QVERIFY(value.isEmpty());
        QVERIFY(store.write("k", "v1"));
        QVERIFY(store.write("k", "v2"));
        QVERIFY(store.read("k", value));
        QCOMPARE(value, QStringLiteral("v2"));
        // Writing a null string removes the entry: the next read fails and the size drops to 0.
        QVERIFY(store.write("k", QString()));
        QVERIFY(!store.read("k", value));
        QCOMPARE(store.size(), 0);
    }

    void systemStoreStaysInMemoryInTests() {
        // Tests must never reach the user's real credential store.
        SystemCredentialStore store(QStringLiteral("HoardexTests"));
        // Even when the system store does not answer, write and read must still work as a pair.
        QVERIFY(!store.systemStoreAnswers());
        QVERIFY(store.write("token", "abc"));
        QString value;
        QVERIFY(store.read("token", value));
        QCOMPARE(value, QStringLiteral("abc"));
    }
};
HX_TEST(TestPlatform)
#include "tst_platform.moc"
