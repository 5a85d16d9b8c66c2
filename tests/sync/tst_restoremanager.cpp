// The restoration manager: which restore copies it lists and copying one
// back over the database file.
#include "tests/common/HxTest.h"
#include "tests/database/BoxAnswerer.h"
#include "tests/database/FolderFixtures.h"
#include "tests/widgets/ModalDriver.h"

#include "settings/CAppSettings.h"
#include "sync/CRestoreManagerDlg.h"
#include "widgets/AweasomeTableWidget.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <sys/time.h>

using namespace folderfixtures;

namespace {
// Sets the access and the modification time alike, since utimes takes both. The file must already
// exist, and the age has to be set after the last write, which would bring the time back to now. A
// failing QVERIFY in here leaves only this helper, not the test that called it.
void setAge(const QString& path, qint64 secondsAgo) {
    const qint64 when = QDateTime::currentSecsSinceEpoch() - secondsAgo;
    const struct timeval times[2] = {{time_t(when), 0}, {time_t(when), 0}};
    QVERIFY(utimes(QFile::encodeName(path).constData(), times) == 0);
}
} // namespace

// Each test starts from the folder init() builds: a database of 99 items, six copies with a
// header, one copy without, and four files whose names only resemble a copy's. The tests drive the
// dialog either directly through restore() or through ExecManager().
class TestRestoreManager : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // The dialogs take this as a raw pointer. Those the tests create are locals, so they are gone
    // before cleanup() frees it.
    std::unique_ptr<CAppSettings> settings;

    QString path(const QString& relative) const { return m_dir.path() + QLatin1Char('/') + relative; }

    // Item counts of the listed rows.
    static QStringList rows(CRestoreManagerDlg& dialog) {
        QStringList out;
        for (int row = 0; row < dialog.copiesTable()->rowCount(); ++row) {
            out << dialog.copiesTable()->item(row, 0)->text();
        }
        return out;
    }

private slots:
    void init() {
        QVERIFY(m_dir.isValid());
        // This deletes the folder itself as well as its content, so it has to be made again before
        // anything is written.
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
        settings = std::make_unique<CAppSettings>(nullptr);
        HeaderSpec current;
        current.name = "My coins";
        current.count = 99;
        writeFile(path("Coins.hx"), headerBytes(current));
        // Copy .00n holds n items; .002 and .003 were left unchanged by a save.
        const qint64 ages[] = {100, 200, 300, 300, 400, 500};
        for (int n = 0; n < 6; ++n) {
            HeaderSpec copy;
            copy.count = n;
            const QString name = path(QStringLiteral("Coins.hx.00%1").arg(n));
            // The count and the added digit make the bytes of every copy differ. Leaving .003 out
            // of the list therefore cannot rest on equal content; what it shares with .002 is the
            // age of 300 seconds.
            writeFile(name, headerBytes(copy) + QByteArray::number(n));
            setAge(name, ages[n]);
        }
        // A wrong suffix, four digits, another database's copy and a letter among the digits.
        // Their headers are good, so a name matched too loosely would show up in the list as a row
        // of 50.
        for (const char* other : {"Coins.hx.bak", "Coins.hx.0001", "Old-Coins.hx.001", "Coins.hx.00x"}) {
            HeaderSpec copy;
            copy.count = 50;
            writeFile(path(other), headerBytes(copy));
        }
        // The name fits a copy and the age is shared with no other, so only the content can keep
        // this one out of the list.
        writeFile(path("Coins.hx.006"), "no database header");
        setAge(path("Coins.hx.006"), 600);
    }
    void cleanup() { settings.reset(); }

    void listsTheCopies() {
        CRestoreManagerDlg dialog(settings.get(), path("Coins.hx"), nullptr);
        QCOMPARE(dialog.size(), QSize(440, 300));
        QCOMPARE(dialog.windowTitle(), QString("Restoration Manager"));
        QCOMPARE(rows(dialog), (QStringList{"0", "1", "2", "4", "5"}));
        QCOMPARE(dialog.copiesTable()->item(0, 0)->data(Qt::UserRole).toString(), path("Coins.hx.000"));
        // Row 3 is .004, because .003 is not listed and the later copies move up by one.
        QCOMPARE(dialog.copiesTable()->item(3, 1)->text(),
                 QFileInfo(path("Coins.hx.004")).lastModified().toString(Qt::TextDate));
        QCOMPARE(dialog.nameLabel()->text(), QString("My coins"));
        QCOMPARE(dialog.pathLabel()->text(), path("Coins.hx"));
        QCOMPARE(dialog.pathLabel()->toolTip(), path("Coins.hx"));
        // The first row is current from the start. The tests that call restore() without selecting
        // anything rely on this and act on .000.
        QCOMPARE(dialog.copiesTable()->currentRow(), 0);
        QVERIFY(dialog.restoreButton()->isEnabled());
    }

    void emptyForOddFiles_data() {
        QTest::addColumn<QString>("file");
        QTest::addRow("no dot in the name") << "Coins";
        QTest::addRow("missing file") << "Missing.hx";
    }
    void emptyForOddFiles() {
        QFETCH(QString, file);
        // Both files have good headers, so the empty list for "Coins" comes from its name and not
        // from a lack of readable files.
        writeFile(path("Coins"), headerBytes(HeaderSpec()));
        writeFile(path("Coins.001"), headerBytes(HeaderSpec()));
        CRestoreManagerDlg dialog(settings.get(), path(file), nullptr);
        QCOMPARE(dialog.copiesTable()->rowCount(), 0);
        QVERIFY(dialog.nameLabel()->text().isEmpty());
        QVERIFY(!dialog.restoreButton()->isEnabled());
    }

    void restoreACopy() {
        // Two seconds of slack allow for file times coarser than the clock. The copy is 400
        // seconds old, so a restore that kept its time would fail the check below.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
        BoxAnswerer answer;
        // Arranged before ExecManager(), which does not return until the dialog has ended.
        hxtest::whenModal<CRestoreManagerDlg>([](CRestoreManagerDlg* dialog) {
            dialog->copiesTable()->selectRow(3); // .004
            dialog->restoreButton()->click();
        });
        QCOMPARE(CRestoreManagerDlg::ExecManager(settings.get(), path("Coins.hx"), nullptr), 1);
        QCOMPARE(answer.texts.size(), 1);
        QVERIFY(answer.texts.first().startsWith("Question: Are You sure?"));
        QCOMPARE(readAll(path("Coins.hx")), readAll(path("Coins.hx.004")));
        QVERIFY(QFileInfo(path("Coins.hx")).lastModified() >= before);
        const QStringList left = QDir(m_dir.path()).entryList({"Coins.hx*"}, QDir::Files);
        // The database, .000 to .006, and the three lookalikes that begin with Coins.hx;
        // Old-Coins.hx.001 does not match the filter.
        QCOMPARE(left.size(), 1 + 7 + 3); // no temporary file stays
    }

    void closedWithoutRestoring() {
        const QByteArray file = readAll(path("Coins.hx"));
        hxtest::whenModal<CRestoreManagerDlg>([](CRestoreManagerDlg* dialog) { dialog->close(); });
        QCOMPARE(CRestoreManagerDlg::ExecManager(settings.get(), path("Coins.hx"), nullptr), 0);
        QCOMPARE(readAll(path("Coins.hx")), file);
    }

    void answeredNo() {
        const QByteArray file = readAll(path("Coins.hx"));
        CRestoreManagerDlg dialog(settings.get(), path("Coins.hx"), nullptr);
        BoxAnswerer answer(false);
        // One box means the question alone was shown: a refusal brings no warning.
        dialog.restore();
        QCOMPARE(answer.texts.size(), 1);
        QCOMPARE(dialog.result(), 0);
        QCOMPARE(readAll(path("Coins.hx")), file);
    }

    void copyGoneMeanwhile() {
        const QByteArray file = readAll(path("Coins.hx"));
        CRestoreManagerDlg dialog(settings.get(), path("Coins.hx"), nullptr);
        // Removed after the dialog has read the folder, so the current row still points to it. The
        // question comes first and the warning second.
        QFile::remove(path("Coins.hx.000"));
        BoxAnswerer answer;
        dialog.restore();
        QCOMPARE(answer.texts.size(), 2);
        QCOMPARE(answer.texts.at(1), QString("Warning: DB wasn't restored"));
        QCOMPARE(readAll(path("Coins.hx")), file);
    }

    void failedCopyKeepsTheFile() {
        // The database file and its copies fit below this folder; the
        // temporary copy's longer name does not, so the copy fails.
        const QString deep = deepFolder(path("deep"), 4080);
        // With 4080 characters for the folder, "/Coins.hx.000" ends at 4093, just below the Linux
        // path limit of 4096. The different endings tell the two files apart afterwards.
        writeFile(deep + "/Coins.hx", headerBytes(HeaderSpec()) + "current");
        writeFile(deep + "/Coins.hx.000", headerBytes(HeaderSpec()) + "copy");
        CRestoreManagerDlg dialog(settings.get(), deep + "/Coins.hx", nullptr);
        // Shows that the copy could be found and read, so the failure below belongs to the
        // copying.
        QCOMPARE(dialog.copiesTable()->rowCount(), 1);
        BoxAnswerer answer;
        dialog.restore();
        QCOMPARE(answer.texts.size(), 2);
        QCOMPARE(answer.texts.at(1), QString("Warning: DB wasn't restored"));
        QCOMPARE(dialog.result(), 0);
        QCOMPARE(readAll(deep + "/Coins.hx"), headerBytes(HeaderSpec()) + "current");
        QCOMPARE(QDir(deep).entryList(QDir::Files).size(), 2);
    }

    void looksRight() {
        CRestoreManagerDlg dialog(settings.get(), path("Coins.hx"), nullptr);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QImage shot = dialog.grab().toImage();
        QCOMPARE(shot.size(), QSize(440, 300));
        if (qEnvironmentVariableIsSet("HX_SHOTS")) {
            shot.save(qEnvironmentVariable("HX_SHOTS") + "/restoremanager.png");
        }
    }
};

// The moc include below is needed because the Q_OBJECT class is defined in a .cpp file.
HX_TEST(TestRestoreManager)
#include "tst_restoremanager.moc"
