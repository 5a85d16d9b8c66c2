// The help commands (mails, manual, About), the layouts' preview offsets,
// image clicks in the preview, the password change, the update prompt and
// the news banners, and the checks of Save As and Save Template.
#include "database/CDataFile.h"
#include "images/CStorage.h"
#include "mainwindow/CDedorazor.h"
#include "mainwindow/COpenFileDlg.h"
#include "mainwindow/CStatusWidget.h"
#include "mainwindow/CTab.h"
#include "platform/DesktopServices.h"
#include "preview/CItemPreview.h"
#include "settings/CAppSettings.h"
#include "tests/common/HxHttpServer.h"
#include "tests/common/HxTest.h"
#include "tests/common/UrlOpenRecorder.h"
#include "tests/database/BoxAnswerer.h"
#include "tests/mainwindow/ReportWindow.h"
#include "widgets/AweasomePushButton.h"

#include <QAction>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSplitter>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <algorithm>

namespace {

// The value is returned with its percent codes decoded, so tests compare it with plain text. A
// missing key and an empty value both give an empty string, which is why mails() also asks
// hasQueryItem about the body.
QString queryValue(const QUrl& url, const QString& key) {
    return QUrlQuery(url).queryItemValue(key, QUrl::FullyDecoded);
}

// One String field, one record, named folder/Coins.hx, saved once.
void openHelpDatabase(CDedorazor& content, const QString& folder) {
    CDataFile* data = content.datafile;
    CDataFile::sdtype field;
    field.type = CDataFile::etString;
    field.fieldId = QStringLiteral("title");
    field.caption = QStringLiteral("Title");
    // The field goes into the header before the default line and the record are constructed, and
    // the value is set at index 0 after that. Keep this order: the index and the id "title" refer
    // to the field appended here.
    data->doc.docHeader.append(field);
    data->construcDataLine(data->doc.defaultLine);
    auto* record = new CDataFile::slinedata;
    data->construcDataLine(record);
    record->setStringValue(0, QStringLiteral("one"), CDataFile::etString, QStringLiteral("title"));
    // The record is handed over to the document's list; nothing here deletes it afterwards.
    data->doc.records.append(record);
    data->doc.docName = QStringLiteral("Coins");
    data->doc.cfuid = QStringLiteral("c0ffee");
    // mkpath makes missing parents too, so a caller may name a folder that does not exist yet: for
    // a folder "db" both db and db/Coins are made. The inner folder bears the document's name, and
    // imageClick() expects the image folder to begin with that path.
    QDir().mkpath(folder + "/Coins");
    data->setCFilePath(folder);
    data->setCFileName(QStringLiteral("Coins.hx"));
    // A failed QVERIFY in a helper returns from the helper alone. The calling test is marked as
    // failed but runs on with a database that was not saved.
    QVERIFY(content.saveDocument(false));
}

QByteArray readHelpFile(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as an empty array, just as an empty file does. The tests
    // use this to compare a file's bytes before and after a command.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeHelpFile(const QString& path, const QByteArray& bytes) {
    // Missing parent folders are made first, so a test can place a file anywhere below its
    // temporary folder in one call. An existing file is replaced, and the bytes are on disk on
    // return because the QFile closes when it goes out of scope.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Fills the three fields of the password prompt and presses Ok.
void answerPassword(BoxAnswerer& answer, const QStringList& entries) {
    // This only installs the handler; it runs later, when the command under test opens its box.
    // The entries are captured by value because this function has returned by then.
    answer.onBox = [entries](CInfoDlgWin* box) {
        const QList<QLineEdit*> fields = box->findChildren<QLineEdit*>();
        // Fields are filled in the order findChildren returns them, so the entries must be given
        // as old, new and repeated password. The double bound leaves surplus fields untouched and
        // ignores surplus entries.
        for (int i = 0; i < fields.size() && i < entries.size(); ++i) {
            fields.at(i)->setText(entries.at(i));
        }
        box->getContent()->okButton->click();
    };
}

bool waitForRequests(hxtest::HttpServer& server, int count) {
    // Runs the event loop until at least this many requests have arrived and gives false after
    // five seconds. The test is "at least" because one command may send more requests before the
    // count is looked at again.
    return QTest::qWaitFor([&] { return server.requests().size() >= count; }, 5000);
}

} // namespace

class TestHelpCommands : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init and cleanup around each data row as well, so every row starts without a
    // settings file. Marks kept there do outlive a window, as banners() shows, and an address or
    // mark left by one row would change the result of the next.
    void init() { QFile::remove(CAppSettings().settingsFilePath()); }
    void cleanup() { QFile::remove(CAppSettings().settingsFilePath()); }

    // ---- mails and pages ----
    void mails_data() {
        // The number is an index into the commands array in mails(), so the two must stay in the
        // same order. An empty body means that the mail has no body item at all, not one with
        // empty text.
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        QTest::addRow("support") << 0 << "Support request for Tavrin Hoardex for Linux" << "";
        QTest::addRow("feature request") << 1 << "New feature request for Tavrin Hoardex for Linux"
                                         << "Hello,\nI would like to request new features:";
        QTest::addRow("contact") << 2 << "New feature request for Tavrin Hoardex for Linux" << "";
    }
    void mails() {
        QFETCH(int, command);
        QFETCH(QString, subject);
        QFETCH(QString, body);
        CDedorazor content(nullptr);
        hxtest::UrlOpenRecorder opened;
        QStringList told;
        content.setInfoFunction([&](const QString& text, const QString&) { told << text; });
        const std::function<void()> commands[] = {[&] { content.OnSupport(); }, [&] { content.OnRequest(false); },
                                                  [&] { content.OnContact(); }};
        // The same command runs twice on one window, first without and then with a support
        // address. The second run shows that the address is looked up when the command runs, not
        // once when the window is built.
        commands[command]();
        QVERIFY2(opened.urls().isEmpty(), "no support address set: nothing opens");
        QCOMPARE(told, QStringList{"No support mail address is set."});
        content.settings->valueMap.insert(CDedorazor::supportMailKey, "help@example.org");
        commands[command]();
        QCOMPARE(opened.urls().size(), 1);
        const QUrl mail = opened.urls().first();
        QCOMPARE(mail.scheme(), QString("mailto"));
        QCOMPARE(mail.path(), QString("help@example.org"));
        QCOMPARE(queryValue(mail, "Subject"), subject);
        // Presence is checked apart from the text, since queryValue gives an empty string in both
        // cases: a mail with an empty body item would pass the next comparison but not this one.
        QCOMPARE(QUrlQuery(mail).hasQueryItem("body"), !body.isEmpty());
        QCOMPARE(queryValue(mail, "body"), body);
    }

    // An address that would add mail fields of its own is not used.
    void forgedSupportAddressOpensNothing() {
        CDedorazor content(nullptr);
        hxtest::UrlOpenRecorder opened;
        // In a mailto link the question mark would end the address and start a cc field. The
        // window treats such a value like a missing one, down to the same message.
        content.settings->valueMap.insert(CDedorazor::supportMailKey, "a@b.org?cc=x@y.org");
        QStringList told;
        content.setInfoFunction([&](const QString& text, const QString&) { told << text; });
        content.OnSupport();
        QVERIFY(opened.urls().isEmpty());
        QCOMPARE(told, QStringList{"No support mail address is set."});
    }

    // The manual opens its page; manual and contact drop their hover look.
    void manualAndContactDropHover_data() {
        QTest::addColumn<bool>("manual");
        QTest::addRow("manual") << true;
        QTest::addRow("contact") << false;
    }
    void manualAndContactDropHover() {
        QFETCH(bool, manual);
        CDedorazor content(nullptr);
        hxtest::UrlOpenRecorder opened;
        content.settings->valueMap.insert(COpenFileDlg::manualUrlKey, "https://example.org/manual");
        content.setInfoFunction([](const QString&, const QString&) {}); // contact: no mail address set
        AweasomePushButton* button = manual ? content.pTab->m_pUserGuideButton : content.pTab->m_pContactButton;
        // One full enter and leave comes first, so that the style compared against is the one a
        // real leave sets, whatever the button was built with. The second enter brings the hover
        // look back, and from there the command alone has to remove it, as no leave event follows.
        button->enterEvent();
        button->leaveEvent();
        const QString normal = button->styleSheet();
        button->enterEvent();
        QVERIFY(button->styleSheet() != normal);
        manual ? content.OnManual() : content.OnContact();
        // For contact no mail address is set and no mail opens, yet the hover look must go all the
        // same.
        QCOMPARE(button->styleSheet(), normal);
        if (manual) {
            QCOMPARE(opened.urls(), QList<QUrl>{QUrl("https://example.org/manual")});
        }
    }

    // A command that cannot do its job says why: no address set, or no
    // program of the desktop took the address.
    void commandsSayWhy_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("key"); // a settings key given an address, or empty
        // Rows without an address mostly use a desktop that opens everything, so their message
        // cannot come from a failed start of a program. Rows with false have what the command
        // needs, so there the desktop is the cause.
        QTest::addColumn<bool>("desktopOpens");
        QTest::addColumn<QString>("told");
        QTest::addRow("user guide, no address") << "guide" << "" << true << "No address is set for the user guide.";
        QTest::addRow("user guide, no browser")
            << "guide" << COpenFileDlg::manualUrlKey << false
            << "No web browser could be started to open https://example.org/page.";
        QTest::addRow("bug report, no address") << "bug" << "" << true << "No support mail address is set.";
        QTest::addRow("feature request, no mail program")
            << "feature" << CDedorazor::supportMailKey << false
            << "No mail program could be started to write to help@example.org.";
        QTest::addRow("check for updates, no address")
            << "updates" << "" << true << "No address is set for the update check.";
        QTest::addRow("update scripts, no address")
            << "scripts" << "" << true << "No address is set for script updates.";
        QTest::addRow("files in database, none open") << "files" << "" << true << "No database is open.";
        QTest::addRow("files in database, no file manager")
            << "files open" << "" << false << "No file manager could be started to show the folder %D/";
        QTest::addRow("send logs, no report address")
            << "logs" << "" << true << "The logs were not sent.\r\nNo report address is set.";
    }
    void commandsSayWhy() {
        QFETCH(QString, command);
        QFETCH(QString, key);
        QFETCH(bool, desktopOpens);
        QFETCH(QString, told);
        QTemporaryDir dir;
        CDedorazor content(nullptr);
        // "files" and "files open" press the same button; the open database is the difference
        // between them.
        if (command == "files open") {
            openHelpDatabase(content, dir.filePath("Coins"));
        }
        if (!key.isEmpty()) {
            content.settings->valueMap.insert(key, key == CDedorazor::supportMailKey ? "help@example.org"
                                                                                     : "https://example.org/page");
        }
        QList<QUrl> asked;
        // The opener records the address before it answers, so a refused address counts as asked
        // for. The replaced opener is returned and kept for the end of the test.
        const hxplatform::UrlOpener previous = hxplatform::setUrlOpener([&](const QUrl& url) {
            asked << url;
            return desktopOpens;
        });
        QStringList shown;
        content.setInfoFunction([&](const QString& text, const QString&) { shown << text; });
        const QMap<QString, QAbstractButton*> buttons{
            {"guide", content.pTab->m_pUserGuideButton},        {"bug", content.pTab->m_pBugReportButton},
            {"feature", content.pTab->m_pFeatureRequestButton}, {"updates", content.pTab->m_pCheckUpdatesButton},
            {"scripts", content.pTab->m_pUpdateScriptsButton},  {"files", content.pTab->m_pUserFilesButton},
            {"files open", content.pTab->m_pUserFilesButton}};
        if (command == "logs") {
            content.OnSendLogs(false);
        } else {
            // The signal is emitted directly, so the connection from button to command is tested
            // without showing the window. Sending the logs has no entry in the map and is called
            // by name instead.
            emit buttons.value(command)->clicked(true);
        }
        // The opener is put back before the checks, because a failed check returns at once and
        // would leave the program with a lambda that refers to this function's dead locals.
        hxplatform::setUrlOpener(previous);
        // %D: the database's folder; the message names a folder inside it.
        told.replace("%D", dir.filePath("Coins"));
        QCOMPARE(shown.size(), 1);
        // Only the beginning is compared, so a message may go on after the expected text. For the
        // opened database the expected text ends in a slash, with the name of the inner folder
        // following it.
        QVERIFY2(shown.first().startsWith(told), qPrintable(shown.first()));
        // The condition reads as (no key and not "files open") ? 0 : 1. The guide without an
        // address gives 0, the guide with its key gives 1, and "files open" gives 1 although its
        // key is empty, since it hands a folder to the desktop.
        QCOMPARE(asked.size(), key.isEmpty() && command != "files open" ? 0 : 1);
    }

    // The update check the user asked for says why it found nothing.
    void failedUpdateCheckSaysWhy() {
        hxtest::HttpServer server;
        QVERIFY(server.start());
        server.setReply("/hxupd2.php", {500, "text/html", "no"});
        CDedorazor content(nullptr);
        content.settings->updateHost = server.url();
        QStringList told;
        content.setInfoFunction([&](const QString& text, const QString& title) { told << title + ": " + text; });
        QSignalSpy finished(content.pUpdateManager, &QNetworkAccessManager::finished);
        content.onUpdate();
        // No further waiting follows, so the message has to be there once the reply's finished
        // signal has been handled.
        QVERIFY(finished.wait(5000));
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().startsWith("Update: The update check failed.\r\n"), qPrintable(told.first()));
        // The text must be longer than the heading line, which means that some reason follows it.
        // The wording of the reason is left open.
        QVERIFY(told.first().size() > QString("Update: The update check failed.\r\n").size());
    }

    // Outside texts in the window's boxes read as typed: a folder name or
    // a server's reason holding markup and an ampersand shows as it is,
    // neither escaped nor taken for HTML.
    void outsideTextsShownAsTyped_data() {
        QTest::addColumn<QString>("command");
        QTest::addRow("logs not sent") << "logs";
        QTest::addRow("update check failed") << "updates";
        QTest::addRow("script list not fetched") << "scripts";
        QTest::addRow("files folder not made") << "files";
        QTest::addRow("Save As folder not made") << "save as";
    }
    void outsideTextsShownAsTyped() {
        QFETCH(QString, command);
        // The name holds an ampersand and a tag pair. Used as a path, the slash in its closing tag
        // splits it into two levels; mkpath in the helpers makes both, and the full path still
        // contains the name as one piece.
        const QString name = QStringLiteral("Tom & Jerry <b>1</b>");
        QTemporaryDir dir;
        hxtest::HttpServer server;
        QVERIFY(server.start());
        // The default reply answers requests for any path without a reply of its own, so one
        // setting serves both the update check and the script list. The name travels as the reason
        // phrase of the error status.
        server.defaultReply = {500, "text/html", "no"};
        server.defaultReply.reason = name.toUtf8();
        CDedorazor content(nullptr);
        content.settings->updateHost = server.url();
        content.settings->valueMap.insert(CDedorazor::addOnHostKey, server.url());
        QStringList told;
        content.setInfoFunction([&](const QString& text, const QString&) { told << text; });
        if (command == "logs") {
            // The log sender is replaced by one that reports failure at once with the name as its
            // reason, so this row needs no server.
            content.setLogSender([&](std::function<void(bool, const QString&)> finished) { finished(false, name); });
            content.OnSendLogs(false);
        } else if (command == "updates") {
            content.onUpdate();
        } else if (command == "scripts") {
            content.onForcedUpdate();
        } else if (command == "files") {
            openHelpDatabase(content, dir.filePath(name));
            // A file stands where the folder for the database's files would have to be made, so
            // making it fails and the message names the path. The Save As row below uses the same
            // trick on the target folder.
            writeHelpFile(dir.filePath(name + "/Coins/custom-files"), "in the way");
            emit content.pTab->m_pUserFilesButton->clicked(true);
        } else {
            openHelpDatabase(content, dir.filePath("Coins"));
            writeHelpFile(dir.filePath(name), "in the way");
            content.setSaveNameFunction([&](const QString&, const QString&, const QString&) { return dir.filePath(name); });
            content.OnSaveCopy(false);
        }
        // The server's answers arrive through the event loop, hence the retrying comparison.
        // Commands that fail at once pass on its first look.
        QTRY_COMPARE(told.size(), 1);
        const QStringList lines = shownLines(told.first());
        // The name must stand unbroken within a single line. An ampersand turned into an entity,
        // or a tag swallowed as HTML, would break the match.
        QVERIFY2(std::any_of(lines.begin(), lines.end(), [&](const QString& line) { return line.contains(name); }),
                 qPrintable(lines.join(" | ")));
    }

    void about_data() {
        QTest::addColumn<bool>("visit");
        QTest::addRow("Visit opens the web site") << true;
        QTest::addRow("Ok opens nothing") << false;
    }
    void about() {
        QFETCH(bool, visit);
        CDedorazor content(nullptr);
        content.settings->valueMap.insert(CDedorazor::webSiteKey, "https://example.org");
        hxtest::UrlOpenRecorder opened;
        // True presses the box's ok button, which is labelled as the visit button here, while the
        // button labelled "Ok" is the box's cancel button. So true opens the web site and false
        // opens nothing.
        BoxAnswerer answer(visit);
        QStringList buttons;
        bool picture = false;
        answer.onBox = [&](CInfoDlgWin* box) {
            buttons << box->getContent()->okButton->text() << box->getContent()->cancelButton->text();
            for (QLabel* label : box->findChildren<QLabel*>()) {
                // A label without a picture gives a null pixmap, so one label with a real picture
                // is enough.
                picture = picture || !label->pixmap(Qt::ReturnByValue).isNull();
            }
        };
        content.OnAbout();
        QCOMPARE(answer.texts, QStringList{"About: Tavrin Hoardex for Linux\r\nVersion 7.1.1"});
        QCOMPARE(buttons, QStringList({"Visit Tavrin", "Ok"}));
        QVERIFY2(picture, "logo.png is shown");
        QCOMPARE(opened.urls().size(), visit ? 1 : 0);
    }

    // The ribbon's help buttons reach their commands.
    void ribbonHelpButtons_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("subject");
        QTest::addRow("bug report") << "bug" << "Support request for Tavrin Hoardex for Linux";
        QTest::addRow("contact") << "contact" << "New feature request for Tavrin Hoardex for Linux";
        QTest::addRow("feature request") << "feature" << "New feature request for Tavrin Hoardex for Linux";
    }
    void ribbonHelpButtons() {
        QFETCH(QString, button);
        CDedorazor content(nullptr);
        content.settings->valueMap.insert(CDedorazor::supportMailKey, "help@example.org");
        hxtest::UrlOpenRecorder opened;
        const QMap<QString, QAbstractButton*> buttons{{"bug", content.pTab->m_pBugReportButton},
                                                      {"contact", content.pTab->m_pContactButton},
                                                      {"feature", content.pTab->m_pFeatureRequestButton}};
        emit buttons.value(button)->clicked(true);
        QCOMPARE(opened.urls().size(), 1);
        // QTEST compares with the "subject" column of the current row by itself, so that column is
        // not fetched above.
        QTEST(queryValue(opened.urls().first(), "Subject"), "subject");
        QCOMPARE(QUrlQuery(opened.urls().first()).hasQueryItem("body"), button == "feature");
        // The answerer is made only now, after the mail checks, so the single text it records
        // belongs to About. False closes that box without opening the web site.
        BoxAnswerer answer(false);
        emit content.pTab->m_pAboutButton->clicked(true);
        QCOMPARE(answer.texts.size(), 1);
        QVERIFY(answer.texts.first().startsWith("About: "));
    }

    // ---- layouts ----
    void layouts_data() {
        // The number is both the index into layoutActions and the value expected in the
        // windowLayout setting. Layouts 0 and 2 share one orientation and one pair of offsets, as
        // do 1 and 3; what sets 0 and 2 apart is checked in the next test.
        QTest::addColumn<int>("layout");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("bottom");
        QTest::addRow("Vertical Split") << 0 << int(Qt::Horizontal) << 7 << 4;
        QTest::addRow("Combined layout") << 1 << int(Qt::Vertical) << 0 << -3;
        QTest::addRow("Vertical") << 2 << int(Qt::Horizontal) << 7 << 4;
        QTest::addRow("Horizontal") << 3 << int(Qt::Vertical) << 0 << -3;
    }
    void layouts() {
        QFETCH(int, layout);
        QFETCH(int, orientation);
        QFETCH(int, top);
        QFETCH(int, bottom);
        CDedorazor content(nullptr);
        content.layoutActions.at(layout)->trigger();
        QCOMPARE(int(content.pRightSplitter->orientation()), orientation);
        QCOMPARE(content.itemPreview->topOffset, top);
        QCOMPARE(content.itemPreview->bottomMargin, bottom);
        QCOMPARE(content.settings->windowLayout, layout);
    }

    // Layout 2 closes the first pane of the main splitter and gives its width to the second, and
    // layout 0 brings back the former sizes exactly. With panes of 200 and 900, for example,
    // layout 2 must give 0 and 1100, and layout 0 again 200 and 900.
    void verticalGivesTheTreeWidthToTheViews() {
        CDedorazor content(nullptr);
        content.resize(1200, 800);
        content.setContentWidget(content.pMainSplitter);
        content.show();
        // The splitter's sizes mean something only once the window has been laid out at its real
        // size, so the window is shown and awaited before any of them is read.
        QVERIFY(QTest::qWaitForWindowExposed(&content));
        // The splitter fits 100 and 600 to its width and its children's minimum widths.
        content.layoutActions.at(0)->trigger();
        const QList<int> split = content.pMainSplitter->sizes();
        QVERIFY(split.first() > 0);
        // This makes sure both panes have width and differ, as otherwise the sums and the restored
        // sizes below would prove little.
        QVERIFY(split.at(1) > split.at(0));
        content.layoutActions.at(2)->trigger();
        const QList<int> vertical = content.pMainSplitter->sizes();
        QCOMPARE(vertical.first(), 0);
        QCOMPARE(vertical.at(1), split.at(0) + split.at(1));
        content.layoutActions.at(0)->trigger();
        QCOMPARE(content.pMainSplitter->sizes(), split);
    }

    // ---- image clicks ----
    void imageClick_data() {
        QTest::addColumn<QString>("source"); // %I: the image folder, %O: another folder
        QTest::addColumn<bool>("opens");
        QTest::addRow("data:// file:// picture of the database") << "data://file://%I/1.jpg" << true;
        QTest::addRow("a plain path of the database") << "%I/1.jpg" << true;
        QTest::addRow("outside the database's folders") << "data://file://%O/1.jpg" << false;
        // If the image folder is db/Coins, two steps up lead to the test's own folder, whose
        // other/1.jpg exists. The path begins inside the image folder but ends outside it, so
        // comparing the beginnings of the raw text would not be enough to refuse it.
        QTest::addRow("a way out through ..") << "data://file://%I/../../other/1.jpg" << false;
        QTest::addRow("a folder") << "data://file://%I/sub" << false;
        QTest::addRow("a missing file") << "data://file://%I/2.jpg" << false;
    }
    void imageClick() {
        QFETCH(QString, source);
        QFETCH(bool, opens);
        QTemporaryDir dir;
        CDedorazor content(nullptr);
        openHelpDatabase(content, dir.filePath("db"));
        const QString images = content.m_pStorage->getDocFolder();
        QVERIFY(images.startsWith(dir.filePath("db/Coins")));
        writeHelpFile(images + "/1.jpg", "picture");
        QDir().mkpath(images + "/sub");
        // This file really exists, so a click on it is refused for where it lies and not because
        // it is missing.
        writeHelpFile(dir.filePath("other/1.jpg"), "other");
        // cleanPath removes a trailing slash, so the source reads folder/1.jpg with a single
        // separator.
        source.replace("%I", QDir::cleanPath(images)).replace("%O", dir.filePath("other"));
        hxtest::UrlOpenRecorder opened;
        emit content.itemPreview->imageClicked("host", source);
        QCOMPARE(opened.urls().size(), opens ? 1 : 0);
        if (opens) {
            // The opened address is the canonical path, with symbolic links resolved, which may
            // differ from the path clicked when the temporary folder is reached through a link.
            QCOMPARE(opened.urls().first(), QUrl::fromLocalFile(QFileInfo(images + "/1.jpg").canonicalFilePath()));
        }
        // Connected again afterwards, once.
        emit content.itemPreview->imageClicked("host", source);
        // Two in all: one would mean that the click was left disconnected after the first time,
        // three that it had been connected twice.
        QCOMPARE(opened.urls().size(), opens ? 2 : 0);
    }

    // ---- a desktop without a program for what the window hands it ----
    void notOpenedText_data() {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QString>("text"); // %D: the test's folder
        QTest::addRow("a file") << QUrl::fromLocalFile("%D/report.pdf")
                                << "No program could be started to open %D/report.pdf.";
        QTest::addRow("a folder") << QUrl::fromLocalFile("%D")
                                  << "No file manager could be started to show the folder %D.";
        QTest::addRow("a web page") << QUrl("https://example.org/coins?id=7")
                                    << "No web browser could be started to open https://example.org/coins?id=7.";
        // Only the address is named, without the subject, whereas the web page above keeps its
        // query.
        QTest::addRow("a mail address") << QUrl("mailto:help@example.org?subject=Hi")
                                        << "No mail program could be started to write to help@example.org.";
    }
    void notOpenedText() {
        QFETCH(QUrl, url);
        QFETCH(QString, text);
        QTemporaryDir dir;
        // The file is really there and the temporary folder is a real folder, so the two local
        // rows can be told apart by looking at the disk.
        writeHelpFile(dir.filePath("report.pdf"), "%PDF");
        if (url.isLocalFile()) {
            // The placeholder is replaced in the decoded local path and the URL is built anew,
            // because inside the URL its percent sign is stored in escaped form.
            url = QUrl::fromLocalFile(url.toLocalFile().replace("%D", dir.path()));
        }
        QCOMPARE(CDedorazor::notOpenedText(url), text.replace("%D", dir.path()));
    }

    // With no program on the desktop, what the window hands it is not
    // dropped without a word: the user is told once, after the handler that
    // asked has returned, naming the file or the address; a command that
    // tells of it itself is not told of twice.
    void desktopWithoutAProgramTells() {
        QTemporaryDir dir;
        CDedorazor content(nullptr);
        openHelpDatabase(content, dir.filePath("db"));
        QStringList told;
        content.setInfoFunction([&](const QString& text, const QString&) { told << text; });
        QList<QUrl> asked;
        const hxplatform::UrlOpener opener = hxplatform::setUrlOpener([&](const QUrl& url) {
            asked << url;
            return false;
        });
        // The opener reports the failure and this handler passes the address on to the window.
        // Both are needed: the first makes opening fail, the second turns the failure into a
        // message.
        const hxplatform::OpenFailureHandler handler =
            hxplatform::setOpenFailureHandler([&content](const QUrl& url) { content.tellNotOpened(url); });
        const QString picture = content.m_pStorage->getDocFolder() + "/1.jpg";
        writeHelpFile(picture, "picture");
        emit content.itemPreview->imageClicked("host", picture);
        QCOMPARE(asked.size(), 1);
        QVERIFY(told.isEmpty()); // not from inside the click's handler
        // The message names the canonical path, the same form in which imageClick() sees the
        // picture opened.
        const QString path = QFileInfo(picture).canonicalFilePath();
        QTRY_COMPARE(told, QStringList{"No program could be started to open " + path + "."});
        told.clear();
        content.settings->valueMap.insert(COpenFileDlg::manualUrlKey, "https://example.org/manual");
        content.OnManual();
        // One pass of the event loop delivers whatever is queued. If the general failure message
        // were sent besides the command's own, it would show up in the comparison below as a
        // second entry.
        QCoreApplication::processEvents();
        QCOMPARE(told, QStringList{"No web browser could be started to open https://example.org/manual."});
        hxplatform::setUrlOpener(opener);
        hxplatform::setOpenFailureHandler(handler);
    }

    // The PDF list report, written where the desktop has no program to show
    // it: the user is told it was saved, and where, once.
    void listReportNotShownTellsWhere() {
        reportwindow::ReportWindow w;
        w.record("Penny", 1);
        w.show();
        const hxplatform::UrlOpener opener = hxplatform::setUrlOpener([](const QUrl&) { return false; });
        const hxplatform::OpenFailureHandler handler =
            hxplatform::setOpenFailureHandler([&w](const QUrl& url) { w.content->tellNotOpened(url); });
        w.content->genPDFReport();
        // A failure message queued for later would arrive here, so the single message expected
        // below also proves that the general one does not follow the report's own.
        QCoreApplication::processEvents();
        // Both hooks are put back before the checks, since the handler refers to the local window
        // and a failed check would leave the function at once.
        hxplatform::setUrlOpener(opener);
        hxplatform::setOpenFailureHandler(handler);
        // The save name carries no extension; the report adds it.
        const QString path = w.saveName + ".pdf";
        QVERIFY(QFile::exists(path));
        QCOMPARE(w.messages, QStringList{"The report was saved as " + path +
                                         ", but no program could be started to show it."});
    }

    // ---- password ----
    void password_data() {
        QTest::addColumn<QString>("current"); // the database's password before
        QTest::addColumn<QStringList>("entries"); // old, new, repeated
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("saved");
        QTest::addRow("no protection: any old entry") << "" << QStringList{"whatever", "s3cret", "s3cret"} << ""
                                                      << true;
        QTest::addRow("confirmation differs") << "" << QStringList{"", "s3cret", "s3cre"}
                                              << "Error: Your new password didn't match confirmation!" << false;
        QTest::addRow("wrong old password") << "old" << QStringList{"bad", "s3cret", "s3cret"}
                                            << "Error: Wrong old password!" << false;
        QTest::addRow("right old password") << "old" << QStringList{"old", "s3cret", "s3cret"} << "" << true;
        QTest::addRow("empty pair removes the protection") << "old" << QStringList{"old", "", ""} << "" << true;
    }
    void password() {
        QFETCH(QString, current);
        QFETCH(QStringList, entries);
        QFETCH(QString, box);
        QFETCH(bool, saved);
        QTemporaryDir dir;
        CDedorazor content(nullptr);
        openHelpDatabase(content, dir.path());
        content.datafile->setPassword(current);
        // The starting password has to be in the file before its bytes are taken below. Otherwise
        // a refused change could not be told from one that was written.
        QVERIFY(content.saveDocument(false));
        const QString path = dir.filePath("Coins.hx");
        const QByteArray before = readHelpFile(path);
        QStringList boxes;
        content.setInfoFunction([&](const QString& text, const QString& title) { boxes << title + ": " + text; });
        BoxAnswerer answer;
        answerPassword(answer, entries);
        content.OnSetPassword();
        QCOMPARE(boxes, box.isEmpty() ? QStringList() : QStringList{box});
        // A refused change must leave the file as it was byte for byte, and an accepted one is
        // saved by the command itself with no separate save.
        QCOMPARE(readHelpFile(path) != before, saved);
        // What a later opening asks for.
        const QString expected = saved ? entries.at(1) : current;
        // A second CDataFile loads the file from disk, so the checks see what was written and not
        // what the window holds in memory.
        CDataFile reread(nullptr, nullptr, false);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QDataStream in(&file);
        QCOMPARE(reread.load(in, dir.path() + "/", "Coins.hx", nullptr), 0);
        QCOMPARE(reread.doc.accessMode, expected.isEmpty() ? 0 : 1);
        if (!expected.isEmpty()) {
            QVERIFY(reread.checkPassword(expected, QString()));
            // A slightly longer password must fail, which shows that checkPassword does not accept
            // everything.
            QVERIFY(!reread.checkPassword(expected + "x", QString()));
        }
    }

    void cancelledPasswordPromptChangesNothing() {
        QTemporaryDir dir;
        CDedorazor content(nullptr);
        openHelpDatabase(content, dir.path());
        const QByteArray before = readHelpFile(dir.filePath("Coins.hx"));
        BoxAnswerer answer(false);
        content.OnSetPassword();
        // Only the prompt itself was shown: cancelling gives no error box after it.
        QCOMPARE(answer.texts.size(), 1);
        QCOMPARE(readHelpFile(dir.filePath("Coins.hx")), before);
        QVERIFY(!content.datafile->localData.modified);
    }

    // ---- update check ----
    void updateReply_data() {
        // A reply holds fields parted by semicolons, the version number first. The rows show how
        // the number is written out: 70102 appears as 7.1.2, so major, minor and patch take 7, 01
        // and 02. The program itself counts as 70101.
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("userCheck");
        QTest::addColumn<QString>("box"); // a part of the box's text; empty: no box
        QTest::addColumn<bool>("checkTimeSet");
        QTest::addRow("newer version") << QByteArray("70102;x") << true << "Current version: 7.1.1" << true;
        QTest::addRow("newer, start-up check") << QByteArray("70102;x") << false << "Latest version: 7.1.2" << true;
        QTest::addRow("same, user's check") << QByteArray("70101;x") << true << "Your software is up to date"
                                            << true;
        QTest::addRow("same, start-up check") << QByteArray("70101;x") << false << "" << true;
        // This answer has two fields and is accepted as readable, so the time of the check is set,
        // but its first field does not count as a later version.
        QTest::addRow("dotted version is not newer") << QByteArray("7.1.2;x") << true
                                                     << "Your software is up to date" << true;
        // An answer that does not read changes nothing; the user who asked is told.
        QTest::addRow("one field") << QByteArray("70102") << true << "Its answer could not be read." << false;
        QTest::addRow("one field, start-up check") << QByteArray("70102") << false << "" << false;
        QTest::addRow("text after a NUL is not read")
            << QByteArray("70102\0;x", 8) << true << "Its answer could not be read." << false;
    }
    void updateReply() {
        QFETCH(QByteArray, reply);
        QFETCH(bool, userCheck);
        QFETCH(QString, box);
        QFETCH(bool, checkTimeSet);
        hxtest::HttpServer server;
        QVERIFY(server.start());
        server.setReply("/hxupd2.php", {200, "text/html", reply});
        CDedorazor content(nullptr);
        content.settings->updateHost = server.url();
        content.settings->valueMap.insert(CDedorazor::downloadPageKey, "https://example.org/download");
        // An invalid time to start from lets the end of the test tell whether this check stored
        // one.
        content.settings->lastUpdateCheck = QDateTime();
        content.startTmr();
        hxtest::UrlOpenRecorder opened;
        BoxAnswerer answer(false); // "Close"
        QStringList titles;
        answer.onBox = [&](CInfoDlgWin* box) { titles << box->windowTitle(); };
        QSignalSpy finished(content.pUpdateManager, &QNetworkAccessManager::finished);
        // The two branches stand for a check the user asked for and the one at start-up. The
        // second sets its flag before checking, and unlike the first it stays silent when there is
        // nothing new.
        if (userCheck) {
            content.onUpdate();
        } else {
            content.autoUpdateCheck = true;
            content.checkForUpdates();
        }
        QVERIFY(finished.wait(5000));
        // No info function is set here, so plain messages and the update prompt alike reach the
        // answerer and are counted together.
        QCOMPARE(answer.texts.size(), box.isEmpty() ? 0 : 1);
        if (!box.isEmpty()) {
            QVERIFY2(answer.texts.first().contains(box), qPrintable(answer.texts.first()));
        }
        if (box.startsWith("Current") || box.startsWith("Latest")) {
            QCOMPARE(titles, QStringList{"Tavrin Hoardex Update"});
            QVERIFY(answer.texts.first().contains("Latest version: 7.1.2"));
        }
        QCOMPARE(content.settings->lastUpdateCheck.isValid(), checkTimeSet);
        // A download page is set, so a prompt closed with its other button must not open it.
        QVERIFY(opened.urls().isEmpty());
        QVERIFY2(!content.autoSaveSuspended, "autosave runs afterwards");
        const hxtest::HttpRequest request = server.requests().first();
        QCOMPARE(request.headers.value("user-agent"), QByteArray("Check for updates"));
    }

    // "Manual Download" opens the download page and ends the program; with
    // no download page it ends nothing.
    void manualDownload_data() {
        QTest::addColumn<QString>("page");
        QTest::addRow("download page set") << "https://example.org/download";
        QTest::addRow("no download page") << "";
    }
    void manualDownload() {
        QFETCH(QString, page);
        hxtest::HttpServer server;
        QVERIFY(server.start());
        server.setReply("/hxupd2.php", {200, "text/html", "70102;x"});
        CDedorazor content(nullptr);
        content.settings->updateHost = server.url();
        content.settings->valueMap.insert(CDedorazor::downloadPageKey, page);
        hxtest::UrlOpenRecorder opened;
        BoxAnswerer answer(true);
        // Ending the program ends the running event loop with 0.
        QEventLoop loop;
        // The window's own handling of the reply, with the prompt and a possible quit, gets its
        // turn before the zero timer fires. So 0 means the program was ended, 7 that it runs on
        // after the reply, and 9 that no reply came within five seconds.
        connect(content.pUpdateManager, &QNetworkAccessManager::finished, &loop,
                [&] { QTimer::singleShot(0, &loop, [&] { loop.exit(7); }); });
        QTimer::singleShot(5000, &loop, [&] { loop.exit(9); });
        content.onUpdate();
        const int result = loop.exec();
        if (result == 0) {
            // The application's own loop clears the quit request again.
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
            QCoreApplication::exec();
        }
        QCOMPARE(answer.texts.size(), 1);
        // Without a download page the same button leaves the program running, so the loop ends
        // with 7 and no address is opened.
        QCOMPARE(result, page.isEmpty() ? 7 : 0);
        QCOMPARE(opened.urls().size(), page.isEmpty() ? 0 : 1);
    }

    // ---- news banners ----
    void banners() {
        hxtest::HttpServer server;
        QVERIFY(server.start());
        // Commands follow the version fields, each made of a name, a code and an address parted by
        // commas. Of the four here the first is complete, the second lacks its address, the third
        // has an address that is not a web page, and the fourth has an unknown name.
        server.setReply("/hxupd2.php", {200, "text/html",
                                        "70101;x;#OPENWEB,news7,https://example.org/news;#OPENWEB,two;"
                                        "#OPENWEB,local,file:///etc/passwd;#NOPE,a,https://example.org/b"});
        {
            // The block destroys the first window before the second one is built, so the second
            // can know the marks only from the stored settings.
            CDedorazor content(nullptr);
            content.settings->updateHost = server.url();
            hxtest::UrlOpenRecorder opened;
            QSignalSpy finished(content.pBannerManager, &QNetworkAccessManager::finished);
            content.checkForBanners();
            QVERIFY(finished.wait(5000));
            QCOMPARE(opened.urls(), QList<QUrl>{QUrl("https://example.org/news")});
            QCOMPARE(content.settings->valueMap.value("#OPENWEB_CODE_news7"), QString("showing"));
            // The mark is stored even though the address was not opened; marking depends on the
            // command's three parts, not on the page being shown.
            QCOMPARE(content.settings->valueMap.value("#OPENWEB_CODE_local"), QString("showing"));
            QVERIFY2(!content.settings->valueMap.contains("#OPENWEB_CODE_two"), "two parts store nothing");
        }
        // The next start reads the stored marks.
        CDedorazor content(nullptr);
        content.settings->updateHost = server.url();
        hxtest::UrlOpenRecorder opened;
        QSignalSpy finished(content.pBannerManager, &QNetworkAccessManager::finished);
        content.checkForBanners();
        QVERIFY(finished.wait(5000));
        // The server sends the same reply again, but the mark for news7 is already stored, so its
        // page is not opened a second time.
        QVERIFY(opened.urls().isEmpty());
    }

    void tryOpenWeb_data() {
        QTest::addColumn<QString>("command");
        // The result says whether the command was taken, not whether a page opened: with an empty
        // address it is true and nothing opens. The name is compared with regard to case.
        QTest::addColumn<bool>("result");
        QTest::addRow("empty") << "" << false;
        QTest::addRow("two parts") << "#OPENWEB,a" << false;
        QTest::addRow("lower case") << "#openweb,a,https://x.org" << false;
        QTest::addRow("empty address still marked") << "#OPENWEB,a," << true;
        QTest::addRow("further parts ignored") << "#OPENWEB,b,https://x.org,more" << true;
    }
    void tryOpenWeb() {
        QFETCH(QString, command);
        QFETCH(bool, result);
        CDedorazor content(nullptr);
        hxtest::UrlOpenRecorder opened;
        QCOMPARE(content.tryOpenWeb(command), result);
        // The last row alone has both a complete command and an address, and is recognised here by
        // its ending. It opens its page because each row starts without stored marks.
        QCOMPARE(opened.urls().size(), command.endsWith("more") ? 1 : 0);
    }

    // The parser base address is one rule for the start-up and the script update.
    void scriptUpdateQueuesTheParserIndex() {
        hxtest::HttpServer server;
        QVERIFY(server.start());
        CDedorazor content(nullptr);
        content.settings->valueMap.insert(CDedorazor::addOnHostKey, server.url());
        // The base address is the host followed by a fixed path. An empty result, as in the next
        // line, means that the host is not accepted.
        QCOMPARE(CDedorazor::parserBaseUrl(server.url()), QUrl(server.url("/hx/desk-parsers/3/")));
        QVERIFY(CDedorazor::parserBaseUrl("http://example.org").isEmpty());
        content.onForcedUpdate();
        QVERIFY(content.forcedAddOnUpdate);
        // The forced flag is set by the time the call returns, but the request leaves later
        // through the event loop. Waiting for it also makes the call to first() below valid.
        QVERIFY(waitForRequests(server, 1));
        QVERIFY(server.requests().first().path.startsWith("/hx/desk-parsers/3/"));
    }

    // ---- Save As and Save Template checks ----
    void copyOverTheSourceIsRefused_data() {
        QTest::addColumn<bool>("isTemplate");
        // A chosen name stands for a folder, with the database of the same name in it and an image
        // folder beside that file. "Coins" therefore leads to Coins/Coins.hx, the source itself,
        // and "Coins/Coins/Deep" would put the copy inside the source's image folder.
        QTest::addColumn<QString>("answer"); // relative to the temporary folder
        QTest::addRow("Save As over the database") << false << "Coins";
        QTest::addRow("Save Template over the database") << true << "Coins";
        QTest::addRow("Save As with the images inside the source's") << false << "Coins/Coins/Deep";
    }
    void copyOverTheSourceIsRefused() {
        QFETCH(bool, isTemplate);
        QFETCH(QString, answer);
        QTemporaryDir dir;
        CDedorazor content(nullptr);
        openHelpDatabase(content, dir.filePath("Coins"));
        writeHelpFile(dir.filePath("Coins/Coins/1.jpg"), "picture");
        const QByteArray before = readHelpFile(dir.filePath("Coins/Coins.hx"));
        QStringList boxes;
        content.setInfoFunction([&](const QString& text, const QString&) { boxes << text; });
        content.setSaveNameFunction([&](const QString&, const QString&, const QString&) { return dir.filePath(answer); });
        content.OnSaveCopy(isTemplate);
        // Exactly one message, and then the disk is compared: the refusal has to come before
        // anything is written or any folder is made.
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(readHelpFile(dir.filePath("Coins/Coins.hx")), before);
        QCOMPARE(readHelpFile(dir.filePath("Coins/Coins/1.jpg")), QByteArray("picture"));
        QVERIFY(!QFileInfo::exists(dir.filePath("Coins/Coins/Deep")));
        // The window must still work on the source. If the path or name had switched to the copy,
        // the next save would go to the wrong place.
        QCOMPARE(content.datafile->getCFilePath(), dir.filePath("Coins"));
        QCOMPARE(content.datafile->doc.docName, QString("Coins"));
    }

    // A copy whose image folder cannot be made is reported and not written.
    void copyWithoutImagesIsNotWritten() {
        QTemporaryDir dir;
        CDedorazor content(nullptr);
        openHelpDatabase(content, dir.filePath("db"));
        // The source needs a picture, so that there is something to copy into the image folder.
        writeHelpFile(dir.filePath("db/Coins/1.jpg"), "picture");
        // The image folder's place is taken by a file.
        writeHelpFile(dir.filePath("Copy/Copy"), "in the way");
        QStringList boxes;
        content.setInfoFunction([&](const QString& text, const QString&) { boxes << text; });
        content.setSaveNameFunction([&](const QString&, const QString&, const QString&) { return dir.filePath("Copy"); });
        content.OnSaveCopy(false);
        QCOMPARE(boxes.size(), 1);
        // The database file must not appear without its images, so the failure has to be noticed
        // before the file is written.
        QVERIFY(!QFileInfo::exists(dir.filePath("Copy/Copy.hx")));
        QVERIFY(content.pStatusWidget->messages().first().text.endsWith("failed"));
        // A failed copy becomes neither the open database nor an entry in the settings' list of
        // databases.
        QCOMPARE(content.datafile->getCFilePath(), dir.filePath("db"));
        QVERIFY(!content.settings->databases.contains(dir.filePath("Copy/Copy.hx")));
    }
};

HX_TEST(TestHelpCommands)
#include "tst_helpcommands.moc"
