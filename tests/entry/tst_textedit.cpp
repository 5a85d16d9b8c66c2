// The text editor: file drops (copied into the custom-files folder or
// linked), the copy question and its remembered answers, refused drops and
// the mass-edit marking.
#include "database/CDataFile.h"
#include "entry/CTextEdit.h"
#include "settings/CAppSettings.h"
#include "tests/common/HxTest.h"
#include "tests/widgets/ModalDriver.h"
#include "widgets/CInfoDlgWin.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QTemporaryDir>

namespace {

// A database with its own temporary folder for each test. The order of the members matters: db is
// given the address of settings, so settings is built before it and destroyed after it, and dir
// goes last and removes the files.
struct TextEditFixture {
    QTemporaryDir dir;
    CAppSettings settings{nullptr, nullptr};
    CDataFile db{nullptr, &settings, false};

    // Only the path and the name of the database are set. The custom-files folder is worked out
    // from these two.
    explicit TextEditFixture(const QString& fileName = QStringLiteral("Coins.hx")) {
        db.setCFilePath(dir.path());
        db.setCFileName(fileName);
    }
    // Writes the source into a src folder of its own, away from the custom-files folder, so that a
    // copy can be told from its original. The file is closed when the function returns, so its
    // content is complete before the drop.
    QString makeFile(const QString& name) const {
        QDir(dir.path()).mkpath(QStringLiteral("src"));
        const QString path = dir.path() + QStringLiteral("/src/") + name;
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("data");
        return path;
    }
};

// Drops the files on the editor's viewport, where drops arrive.
void dropFiles(CTextEdit* edit, const QStringList& paths) {
    // The events only point to this object. That is enough because sendEvent() returns after the
    // event has been handled, and it also means that a box opened by the drop blocks inside
    // dropFiles().
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths) {
        urls << QUrl::fromLocalFile(path);
    }
    data.setUrls(urls);
    // A drop reaches only the widget that accepted the drag's entry.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(edit->viewport(), &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(edit->viewport(), &drop);
}

// Joins the texts of all labels in the box, so the tests can check for parts of a message wherever
// they are shown.
QString textBoxText(QWidget* box) {
    QStringList texts;
    for (QLabel* label : box->findChildren<QLabel*>()) {
        texts << label->text();
    }
    return texts.join(' ');
}

} // namespace

// Each test creates its fixture before the editor, so the editor is destroyed first and never
// outlives the database it points to. The drop tests set copyFilesMode to skip the question: 1
// copies, 2 links and 0 asks.
class TestTextEdit : public QObject {
    Q_OBJECT
private slots:
    void customFilesFolder_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("folder");
        QTest::addRow("Coins.hx") << "Coins.hx" << "Coins/custom-files/";
        // The extension plays no part, so Coins.hx and Coins.shx in the same place share one
        // folder.
        QTest::addRow("Coins.shx") << "Coins.shx" << "Coins/custom-files/";
        // The name is cut at the first dot and not at the last, so My.Coins.hx gives "My" and not
        // "My.Coins".
        QTest::addRow("dotted name: up to the first dot") << "My.Coins.hx" << "My/custom-files/";
    }
    void customFilesFolder() {
        QFETCH(QString, fileName);
        QFETCH(QString, folder);
        TextEditFixture f(fileName);
        QCOMPARE(CTextEdit::customFilesFolder(&f.db), f.dir.path() + "/" + folder);
    }

    void dropCopies() {
        TextEditFixture f;
        f.settings.copyFilesMode = 1;
        CTextEdit edit(nullptr, "QWidget", nullptr, &f.db);
        edit.setPlainText("first line\nsecond");
        QTextCursor cursor = edit.textCursor();
        // The cursor is put in the middle of a line to show that the drop does not split it: the
        // link goes on a line of its own after "first line", before "second".
        cursor.setPosition(2); // inside the first line
        edit.setTextCursor(cursor);
        const QString source = f.makeFile("My photo.jpg");
        dropFiles(&edit, {source});
        QVERIFY(QFile::exists(f.dir.path() + "/Coins/custom-files/My photo.jpg"));
        // The link holds only the file name after its own scheme, not the folder. The blank is
        // written as %20 in the link, while the file on disk keeps it.
        QCOMPARE(edit.toPlainText(), QString("first line\ncustom-files:///My%20photo.jpg\nsecond"));
    }

    void dropLinks() {
        TextEditFixture f;
        f.settings.copyFilesMode = 2;
        CTextEdit edit(nullptr, "QWidget", nullptr, &f.db);
        const QString source = f.makeFile("My photo.jpg");
        dropFiles(&edit, {source});
        // The editor was empty, so the link follows the empty first line and the text begins with
        // a line break.
        QCOMPARE(edit.toPlainText(), "\n" + QString::fromLatin1(QUrl::fromLocalFile(source).toEncoded()));
        QVERIFY(edit.toPlainText().contains("My%20photo.jpg"));
        // The folder is made on every drop, whatever the mode.
        QVERIFY(QFileInfo(f.dir.path() + "/Coins/custom-files").isDir());
        QVERIFY(!QFile::exists(f.dir.path() + "/Coins/custom-files/My photo.jpg"));
    }

    void existingNameIsReported() {
        TextEditFixture f;
        f.settings.copyFilesMode = 1;
        CTextEdit edit(nullptr, "QWidget", nullptr, &f.db);
        const QString source = f.makeFile("a.txt");
        dropFiles(&edit, {source});
        // Keeps the text after the first, successful drop, so the second one can be shown to add
        // nothing.
        const QString once = edit.toPlainText();
        QString message;
        // The handler has to be in place before the second drop, which does not return until the
        // box is closed.
        hxtest::whenModal<CInfoDlgWin>([&](CInfoDlgWin* box) {
            message = textBoxText(box);
            box->close();
        });
        dropFiles(&edit, {source});
        QVERIFY2(message.contains("File already exist"), qPrintable(message));
        QVERIFY(message.contains("a.txt"));
        QCOMPARE(edit.toPlainText(), once);
    }

    void failedCopyAddsNoLink() {
        TextEditFixture f;
        f.settings.copyFilesMode = 1;
        CTextEdit edit(nullptr, "QWidget", nullptr, &f.db);
        QString message;
        hxtest::whenModal<CInfoDlgWin>([&](CInfoDlgWin* box) {
            message = textBoxText(box);
            box->close();
        });
        // This file is never created, so the copy fails. The failure is reported and the text
        // stays empty, so no link points to a missing copy.
        dropFiles(&edit, {f.dir.path() + "/src/missing.jpg"});
        QVERIFY2(message.contains("Can't copy file"), qPrintable(message));
        QCOMPARE(edit.toPlainText(), QString());
    }

    // The question's answers, for three dropped files.
    void copyQuestion_data() {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("copied");
        QTest::addColumn<int>("linked");
        QTest::addColumn<int>("mode");
        // Answer 1 copies and 0 links, and adding 100 remembers the choice. So 101 is asked once,
        // copies all three files and leaves mode 1, while 100 links them and leaves mode 2.
        QTest::addRow("Copy, do not ask again") << QList<int>{101} << 1 << 3 << 0 << 1;
        QTest::addRow("Shortcut, do not ask again") << QList<int>{100} << 1 << 0 << 3 << 2;
        QTest::addRow("Copy each time") << QList<int>{1, 1, 1} << 3 << 3 << 0 << 0;
        QTest::addRow("Shortcut each time") << QList<int>{0, 0, 0} << 3 << 0 << 3 << 0;
        // The first file is copied, then -1 ends the whole drop: the second file gets no link and
        // the third is not even asked about. What was already copied stays in the text.
        QTest::addRow("Close stops the drop") << QList<int>{1, -1} << 2 << 1 << 0 << 0;
        // 99 is -1 with 100 added. It does not end the drop as -1 does: each of the three files is
        // asked about and linked, and the mode stays 0.
        QTest::addRow("Close with the box ticked") << QList<int>{99, 99, 99} << 3 << 0 << 3 << 0;
    }
    void copyQuestion() {
        QFETCH(QList<int>, answers);
        QFETCH(int, asked);
        QFETCH(int, copied);
        QFETCH(int, linked);
        QFETCH(int, mode);
        TextEditFixture f;
        CTextEdit edit(nullptr, "QWidget", nullptr, &f.db);
        int questions = 0;
        // Stands in for the dialog and counts the calls. Once the list is used up it answers -1,
        // so a question too many ends the drop and shows up in the count.
        edit.setCopyQuestion([&] { return answers.value(questions++, -1); });
        dropFiles(&edit, {f.makeFile("a.jpg"), f.makeFile("b.jpg"), f.makeFile("c.jpg")});
        QCOMPARE(questions, asked);
        QCOMPARE(edit.toPlainText().count("custom-files:///"), copied);
        QCOMPARE(edit.toPlainText().count("file:///"), linked);
        // The mode is read from the settings, where a remembered answer has to end up to hold for
        // later drops.
        QCOMPARE(int(f.settings.copyFilesMode), mode);
    }

    void onlyFilesAreAccepted() {
        TextEditFixture f;
        CTextEdit edit(nullptr, "QWidget", nullptr, &f.db);
        QMimeData text;
        text.setText("plain text");
        QDragEnterEvent enterText(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        enterText.setDropAction(Qt::IgnoreAction);
        // The event is set to refused beforehand, so an accepted state afterwards could only come
        // from the editor.
        enterText.ignore();
        QCoreApplication::sendEvent(edit.viewport(), &enterText);
        QVERIFY(!enterText.isAccepted());

        QMimeData files;
        // Nothing here creates this file. A local file URL is enough for the drag to be accepted,
        // and problems with the file itself come up only at the drop.
        files.setUrls({QUrl::fromLocalFile("/tmp/x.jpg")});
        QDragEnterEvent enterFiles(QPoint(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(edit.viewport(), &enterFiles);
        QVERIFY(enterFiles.isAccepted());
    }

    void massEdit() {
        TextEditFixture f;
        bool keyFlag = false;
        CTextEdit edit(&keyFlag, "QWidget", nullptr, &f.db);
        edit.setProperty("isMassEdit", "true");
        edit.setPlainText("");
        // ready() is called after the text has been filled in, so that the filling does not count
        // as an edit.
        edit.ready();
        QCOMPARE(edit.property("isMassEdit").toString(), QString("true"));
        // Backspace in an empty editor marks although nothing changed.
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QCOMPARE(edit.property("isMassEdit").toString(), QString("true|edited"));
        keyFlag = true;
        // Clicks go to the viewport, which receives the mouse events of a text edit, while keys
        // are sent to the editor itself. With the flag set, the click takes back "|edited".
        QTest::mouseClick(edit.viewport(), Qt::LeftButton);
        QCOMPARE(edit.property("isMassEdit").toString(), QString("true"));
        // Any key release clears the form's Ctrl/Cmd flag.
        QTest::keyRelease(&edit, Qt::Key_A);
        QVERIFY(!keyFlag);

        CTextEdit single(&keyFlag, "QWidget", nullptr, &f.db);
        // For a single record the mark is "false", and typing has to leave it without "|edited".
        single.setProperty("isMassEdit", "false");
        QTest::keyClicks(&single, "abc");
        QCOMPARE(single.property("isMassEdit").toString(), QString("false"));
    }
};

HX_TEST(TestTextEdit)
#include "tst_textedit.moc"
