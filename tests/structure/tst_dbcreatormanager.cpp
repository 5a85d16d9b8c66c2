// The "Create New" chooser: its window, the hand-over of an existing
// database as a template, and when closing it brings the manager back.
#include "database/CDataFile.h"
#include "platform/CredentialStore.h"
#include "settings/CAppSettings.h"
#include "structure/CDBCreatorManager.h"
#include "structure/CDBCreatorManagerWin.h"
#include "structure/CLoadTemplateDlg.h"
#include "structure/IDatabaseCreator.h"
#include "tests/common/HxTest.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QToolButton>
#include <memory>

namespace {

// Stands for the main window: records the commands the chooser reaches.
class RecordingCreator : public IDatabaseCreator {
public:
    // The chooser writes into the object's own buffers through this reference, so a test can read
    // back what was handed over.
    TemplateBuffers& templateTarget() override { return buffers; }
    void OnLoadTemplate() override { calls << "gallery"; }
    // Both kinds of new document arrive here; the flag picks the recorded text, which tells a
    // plain start from one with a template.
    void OnNewDoc(bool isTemplate) override { calls << (isTemplate ? "new from template" : "new"); }
    void OnOpenDoc(bool) override { calls << "manager"; }

    TemplateBuffers buffers;
    QStringList calls;
};

// Members are destroyed in reverse order of declaration, so the window goes before the data,
// settings and creator whose addresses it was given. content is a borrowed pointer into the window
// and is valid only as long as win holds it.
struct Chooser {
    Chooser() : settings(nullptr, std::make_shared<MemoryCredentialStore>()) {
        win = std::make_unique<CDBCreatorManagerWin>(&data, &settings, &creator, nullptr);
        content = win->m_pContent;
        content->setMessageFunction([this](const QString& title, const QString& text) { messages << title + ": " + text; });
    }
    CDataFile data{nullptr, nullptr, false};
    CAppSettings settings;
    RecordingCreator creator;
    std::unique_ptr<CDBCreatorManagerWin> win;
    CDBCreatorManager* content = nullptr;
    QStringList messages;
};

// Writes a database with a single string field. The folder must end in a slash because the name is
// appended to it as it stands.
bool writeDatabase(const QString& folder, const QString& name) {
    CDataFile db(nullptr, nullptr, false);
    CDataFile::sdtype title;
    title.type = CDataFile::etString;
    title.fieldId = QStringLiteral("title");
    db.doc.docHeader.append(title);
    db.construcDataLine(db.doc.defaultLine);
    QDir().mkpath(folder);
    QSaveFile file(folder + name);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    QDataStream out(&file);
    // QSaveFile puts the file under its final name only on commit, and the && skips that when save
    // fails, so a false result leaves no half-written database behind.
    return db.save(out, folder, name, false, true) && file.commit();
}

// The folder must exist already, since QFile creates the file but no directories. The single byte
// "x" also serves as content that is no database.
void touch(const QString& path) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("x");
}

} // namespace

class TestDBCreatorManager : public QObject {
    Q_OBJECT
private slots:
    void window() {
        Chooser c;
        c.win->show();
        QCOMPARE(c.win->size(), QSize(604, 180));
        QCOMPARE(c.win->windowTitle(), QString("Create New"));
        QCOMPARE(c.content->m_pOnlineButton->geometry(), QRect(16, 35, 180, 128));
        QCOMPARE(c.content->m_pStandardButton->geometry(), QRect(212, 35, 180, 128));
        QCOMPARE(c.content->m_pExistingButton->geometry(), QRect(408, 35, 180, 128));
        QTest::keyClick(c.win.get(), Qt::Key_Escape);
        QVERIFY(c.win->isVisible());
        QVERIFY(c.creator.calls.isEmpty());
    }

    void closeButtonBringsTheManagerBack() {
        Chooser c;
        c.win->show();
        c.win->close();
        QCOMPARE(c.creator.calls, QStringList{"manager"});
    }

    void choices_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<QStringList>("calls");
        QTest::addRow("gallery") << 0 << QStringList{"gallery"};
        QTest::addRow("standard") << 1 << QStringList{"new"};
    }
    void choices() {
        QFETCH(int, button);
        QFETCH(QStringList, calls);
        Chooser c;
        c.win->show();
        (button == 0 ? c.content->m_pOnlineButton : c.content->m_pStandardButton)->click();
        // The exact comparison also shows that no "manager" follows: a choice hides the window
        // without the call that closing it by hand makes.
        QCOMPARE(c.creator.calls, calls);
        QVERIFY(!c.win->isVisible());
    }

    // /a/b/Coins.hx hands over the database and the *.jpg of /a/b/Coins.hx/Coins.
    void existingDatabase_data() {
        QTest::addColumn<bool>("pickFile");
        QTest::addRow("the database folder") << false;
        QTest::addRow("the file inside it") << true;
    }
    void existingDatabase() {
        QFETCH(bool, pickFile);
        QTemporaryDir dir;
        const QString folder = dir.path() + QStringLiteral("/a/b/Coins.hx/");
        QVERIFY(writeDatabase(folder, QStringLiteral("Coins.hx")));
        QVERIFY(QDir().mkpath(folder + "Coins/sub"));
        // Covers the picture filter: the extension counts in either letter case, notes.txt is
        // passed over, and sub/img3.jpg stays out because subfolders are not searched.
        for (const char* name : {"img2.JPG", "img1.jpg", "notes.txt", "sub/img3.jpg"}) {
            touch(folder + "Coins/" + name);
        }
        // Lies beside the database file and not in its Coins folder, so it must not be handed
        // over.
        touch(folder + "stray.jpg");
        Chooser c;
        // An entry left from earlier use; it has to be gone afterwards, as the pictures are handed
        // over as paths and not as loaded bytes.
        c.creator.buffers.images << qMakePair(QStringLiteral("old.jpg"), QByteArray("old"));
        // The stub answers only for the expected caption and filter. Anything else gets an empty
        // name, which counts as cancelling, so the check for "new from template" would fail.
        c.content->setOpenFunction([&](QWidget*, const QString& caption, const QString&, const QString& filter) {
            return caption == QLatin1String("Add DataBase") && filter == QLatin1String("(*.hx)")
                       ? (pickFile ? folder + "Coins.hx" : dir.path() + "/a/b/Coins.hx")
                       : QString();
        });
        c.win->show();
        c.content->m_pExistingButton->click();
        QCOMPARE(c.creator.calls, QStringList{"new from template"});
        QFile file(folder + "Coins.hx");
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(c.creator.buffers.bytes, file.readAll());
        QVERIFY(c.creator.buffers.images.isEmpty());
        QStringList names;
        for (const QString& path : c.creator.buffers.imagePaths) {
            QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(folder + "Coins").absoluteFilePath());
            names << QFileInfo(path).fileName();
        }
        // The comparison depends on order: the paths must come sorted by name, although img2.JPG
        // was created first.
        QCOMPARE(names, (QStringList{"img1.jpg", "img2.JPG"}));
    }

    void cancelledOrRefused_data() {
        QTest::addColumn<QString>("answer"); // "" cancels; otherwise a file written first
        QTest::addColumn<bool>("message");
        QTest::addRow("cancelled") << "" << false;
        QTest::addRow("not a database") << "junk.hx" << true;
        QTest::addRow("missing") << "none.hx" << true;
    }
    void cancelledOrRefused() {
        QFETCH(QString, answer);
        QFETCH(bool, message);
        QTemporaryDir dir;
        if (answer == QLatin1String("junk.hx")) {
            touch(dir.filePath(answer));
        }
        Chooser c;
        // Old bytes must be dropped even when the user cancels, so that a later step cannot take
        // them for a chosen template.
        c.creator.buffers.bytes = "left over";
        c.content->setOpenFunction([&](QWidget*, const QString&, const QString&, const QString&) {
            return answer.isEmpty() ? QString() : dir.filePath(answer);
        });
        c.win->show();
        c.content->m_pExistingButton->click();
        QVERIFY(c.win->isVisible());
        QVERIFY(c.creator.calls.isEmpty());
        QVERIFY(c.creator.buffers.bytes.isEmpty());
        QVERIFY(c.creator.buffers.imagePaths.isEmpty());
        QCOMPARE(c.messages.size(), message ? 1 : 0);
        if (message) {
            QVERIFY(c.messages.first().startsWith("Error: " + dir.filePath(answer)));
        }
        QVERIFY(c.content->m_bReopen);
    }
};
HX_TEST(TestDBCreatorManager)
#include "tst_dbcreatormanager.moc"
