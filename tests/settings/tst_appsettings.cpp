// The settings object and its file "hxset.cfg".
#include "platform/CredentialStore.h"
#include "platform/StandardFolders.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "tests/common/HxTest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <memory>

namespace {

// The 38 fields of the file as the object would write them, in the form
// the Python reader prints (tokens are never written).
QJsonArray fieldsOf(const CAppSettings& s) {
    // Values are copied key by key; a QJsonObject compares by key, so the map's own iteration
    // order cannot make two results differ.
    QJsonObject map;
    for (auto it = s.valueMap.cbegin(); it != s.valueMap.cend(); ++it) {
        map.insert(it.key(), it.value());
    }
    // JSON strings cannot carry arbitrary bytes, so byte arrays travel as hex: the two bytes 0 and
    // 1 become "0001".
    QJsonArray byteArrays;
    for (const QByteArray& b : s.keptByteArrays) {
        byteArrays.append(QString::fromLatin1(b.toHex()));
    }
    // The moment is split into a Julian day and the milliseconds since midnight, both in UTC so
    // that the local time zone has no effect. 2024-02-29 13:14:15.678 UTC gives 2460370 and
    // 47655678.
    const QDateTime utc = s.lastUpdateCheck.toUTC();
    const QJsonArray when{qint64(utc.date().toJulianDay()), utc.time().msecsSinceStartOfDay()};
    // The order here is the file's order, and the tests index into it by position: index 4 is the
    // theme, 18 the databases, 19 the date-time, 30 to 33 the margins, 35 the margins version. The
    // two empty strings at 26 and 27 hold the token places, so a token that reached the file shows
    // up as a difference.
    return QJsonArray{"HXSET", s.reservedText, s.backupFolder, s.language, s.style->currentTheme,
                      s.savePosition, s.windowX, s.windowY, s.windowWidth, s.windowHeight, s.autoSaveMinutes,
                      s.backupCount, s.windowLayout, s.splitter1Size1, s.splitter1Size2, s.splitter2Size1,
                      s.splitter2Size2, s.startupState, QJsonArray::fromStringList(s.databases), when,
                      s.updateCheck, QJsonArray::fromStringList(s.keptList), byteArrays,
                      QString::fromLatin1(s.keptBytes.toHex()), map, s.hideDatabasePath, "", "", s.uiScale,
                      int(s.copyFilesMode), s.marginLeft, s.marginRight, s.marginTop, s.marginBottom, s.keptText,
                      s.marginsVersion, s.reservedNumber, s.refreshPreviewTemplates};
}

// The Python reader's fields, with the date-time's time-spec code dropped.
QJsonObject pythonRead(const QString& file) {
    // A failed run yields an empty object, so callers notice it through their check on the number
    // of fields or ends.
    QByteArray out, err;
    const int code = hxtest::runPython(QStringLiteral("hxset.py"), {QStringLiteral("read"), file}, &out, &err);
    if (code != 0) {
        qWarning("hxset.py failed: %s", err.constData());
        return {};
    }
    QJsonObject result = QJsonDocument::fromJson(out).object();
    QJsonArray fields = result.value("fields").toArray();
    // Index 19 exists only from 20 fields on; a shorter result is passed through unchanged.
    // Dropping the last element leaves the day and milliseconds that fieldsOf() produces, so both
    // arrays can be compared directly.
    if (fields.size() >= 20) {
        QJsonArray when = fields[19].toArray();
        when.removeLast();
        fields[19] = when;
    }
    result.insert("fields", fields);
    return result;
}

// Counterpart of pythonRead(): takes fields in the form of fieldsOf() and puts the time-spec code
// back as the last element of the date-time. It lets a test create files the settings object would
// not write itself, such as one with tokens or a wrong head.
bool pythonWrite(const QString& file, const QJsonArray& fields) {
    QJsonArray withTimeSpec = fields;
    if (withTimeSpec.size() >= 20) {
        QJsonArray when = withTimeSpec[19].toArray();
        when.append(1);
        withTimeSpec[19] = when;
    }
    const QString json = QString::fromUtf8(QJsonDocument(withTimeSpec).toJson(QJsonDocument::Compact));
    return hxtest::runPython(QStringLiteral("hxset.py"), {QStringLiteral("write"), file, json}) == 0;
}

// A settings object on a scratch folder with a store of its own.
std::unique_ptr<CAppSettings> makeSettings(const QString& folder,
                                           std::shared_ptr<CredentialStore> store = nullptr) {
    // Without a store from the caller each object gets a private in-memory one, so tokens cannot
    // leak between tests. Pass the same store to two objects to check that the second finds what
    // the first kept.
    if (!store) {
        store = std::make_shared<MemoryCredentialStore>();
    }
    auto s = std::make_unique<CAppSettings>(nullptr, store);
    // This redirects loading and saving to the scratch folder; it has to happen before either is
    // called.
    s->localDataPath = folder;
    // Tests compare the whole list, so it must start empty whatever the constructor put there.
    s->databases.clear();
    return s;
}

// Every stored member away from its default.
void fillNonDefault(CAppSettings& s) {
    // Changing a string's length or an entry count here moves the field ends in the file. Tests
    // that use m_fieldEnds depend on writing exactly this data, and the byte offsets in
    // cutFileKeepsLaterDefaults_data() are worked out from it.
    s.reservedText = "reserved";
    s.backupFolder = "/tmp/backups/";
    s.language = "Deutsch";
    s.style->currentTheme = 3;
    s.savePosition = true;
    s.windowX = -40;
    s.windowY = 77;
    // Negative numbers here and in windowX show that the sign survives the file.
    s.windowWidth = -5;
    s.windowHeight = 901;
    s.autoSaveMinutes = 15;
    s.backupCount = 7;
    s.windowLayout = 1;
    s.splitter1Size1 = 211;
    s.splitter1Size2 = 512;
    s.splitter2Size1 = 133;
    s.splitter2Size2 = 144;
    s.startupState = 5;
    s.databases = QStringList{"/data/Coins.hx", "/data/Stämps/Stämps.hx"};
    s.lastUpdateCheck = QDateTime(QDate(2024, 2, 29), QTime(13, 14, 15, 678), Qt::UTC);
    s.updateCheck = 3;
    // The empty second entry must come back as an entry; a reader that dropped it would return a
    // list of one.
    s.keptList = QStringList{"one", ""};
    // The explicit lengths keep the zero bytes; built from the bare literal, the first array would
    // end before its first byte.
    s.keptByteArrays = {QByteArray("\x00\x01", 2), QByteArray("abc")};
    s.keptBytes = QByteArray("\xff\x00z", 3);
    s.valueMap = {{"openImage", "/home/u/Pictures"}, {"#OPENWEB_CODE_17", "showing"}, {"ключ", "значение"}};
    s.hideDatabasePath = true;
    s.uiScale = 1.5;
    s.copyFilesMode = 2;
    s.marginLeft = 0.5;
    s.marginRight = 0.25;
    s.marginTop = 0.75;
    s.marginBottom = 1.25;
    s.keptText = "kept text";
    // With version 1 in the file the reader keeps the stored margins. With 0 it would replace them
    // by the defaults and the round trip would fail.
    s.marginsVersion = 1;
    s.reservedNumber = 42;
    s.refreshPreviewTemplates = false;
}

// Collects every message logged while it lives.
class LogCapture {
public:
    LogCapture() {
        // Set before the handler is installed, so that the first message already finds its object;
        // the destructor goes the other way round and restores the old handler before clearing the
        // pointer.
        s_current = this;
        m_previous = qInstallMessageHandler(&LogCapture::handler);
    }
    ~LogCapture() {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    QString all() const { return m_lines.join('\n'); }

private:
    static void handler(QtMsgType, const QMessageLogContext&, const QString& message) {
        if (s_current) {
            s_current->m_lines << message;
        }
    }
    static LogCapture* s_current;
    QtMessageHandler m_previous = nullptr;
    QStringList m_lines;
};
LogCapture* LogCapture::s_current = nullptr;

} // namespace

// Each slot works in a temporary folder of its own, so tests do not see each other's files. The
// three members are the exception: initTestCase() fills them once and later tests only read them.
// A slot ending in _data supplies the rows for the slot of the same name.
class TestAppSettings : public QObject {
    Q_OBJECT
    // Where each field of the fillNonDefault() file ends, from the Python reader.
    QJsonArray m_fieldEnds;
    QJsonObject m_pythonRead; // what the Python reader made of that file
    QJsonArray m_written; // the fields of the object that wrote it

private slots:
    // Qt Test runs this before the other slots and skips them if it fails, so they can rely on 38
    // field ends being present.
    void initTestCase() {
        QTemporaryDir dir;
        auto s = makeSettings(dir.path());
        fillNonDefault(*s);
        // A token is set on purpose: m_written has an empty string in its place, so
        // pythonReaderReadsOurFile() fails if saving ever puts it in the file.
        s->dropboxToken = "secret-token";
        QVERIFY(s->saveSettings());
        m_written = fieldsOf(*s);
        m_pythonRead = pythonRead(dir.filePath("hxset.cfg"));
        m_fieldEnds = m_pythonRead.value("ends").toArray();
        QCOMPARE(m_fieldEnds.size(), 38);
    }

    void newObjectDefaults() {
        QTemporaryDir dir;
        auto s = makeSettings(dir.path());
        QCOMPARE(s->windowWidth, 1024);
        QCOMPARE(s->startupState, 2);
        QCOMPARE(s->marginBottom, 1.0);
        QVERIFY(s->firstStart);
        QVERIFY(s->backupFolder.endsWith("/Tavrin Hoardex Docs/Backup/"));
        QVERIFY(s->resourcesPath.endsWith("/Resources/hxdata/"));
        QCOMPARE(s->templatesPath, s->resourcesPath + "templates/");
        QVERIFY(s->style);
        // The default lies one year back, which is 365 days, or 366 when the span contains a 29
        // February.
        const qint64 age = s->lastUpdateCheck.daysTo(QDateTime::currentDateTime());
        QVERIFY(age >= 365 && age <= 366);
    }

    void roundTripKeepsEveryMember() {
        QTemporaryDir dir;
        auto writer = makeSettings(dir.path());
        fillNonDefault(*writer);
        QVERIFY2(writer->saveSettings(), qPrintable(writer->errorString()));
        auto reader = makeSettings(dir.path());
        QVERIFY(reader->loadSettings());
        QVERIFY(!reader->firstStart);
        // The file holds theme 3, but loading sets the theme to 0. The writer is brought to 0 as
        // well, so that the comparison of all fields below can succeed.
        QCOMPARE(reader->style->currentTheme, 0);
        writer->style->currentTheme = 0;
        QCOMPARE(fieldsOf(*reader), fieldsOf(*writer));
        QCOMPARE(reader->valueMap, writer->valueMap);
        QCOMPARE(reader->lastUpdateCheck, writer->lastUpdateCheck);
    }

    void newObjectRoundTrip() {
        QTemporaryDir dir;
        auto writer = makeSettings(dir.path());
        writer->valueMap.insert("saveImage", "/x");
        QVERIFY(writer->saveSettings());
        auto reader = makeSettings(dir.path());
        QVERIFY(reader->loadSettings());
        QVERIFY(reader->reservedText.isEmpty());
        QCOMPARE(reader->valueMap, writer->valueMap);
        // A new object writes margins version 0; the reader then sets the defaults.
        QCOMPARE(reader->marginsVersion, 1);
        QCOMPARE(reader->marginBottom, 1.0);
    }

    void formulaTimeLimit() {
        QTemporaryDir dir;
        auto writer = makeSettings(dir.path());
        QCOMPARE(writer->formulaTimeLimit(), 250);
        writer->setFormulaTimeLimit(1000);
        QVERIFY(writer->saveSettings());
        auto reader = makeSettings(dir.path());
        QVERIFY(reader->loadSettings());
        QCOMPARE(reader->formulaTimeLimit(), 1000);
        // The limit lives in the value map as an ordinary entry; text that is not a number makes
        // the getter fall back to 250.
        reader->valueMap.insert(CAppSettings::formulaTimeLimitKey, QStringLiteral("soon"));
        QCOMPARE(reader->formulaTimeLimit(), 250);
    }

    void fileBeginsWithHead() {
        QTemporaryDir dir;
        auto s = makeSettings(dir.path());
        QVERIFY(s->saveSettings());
        QFile file(dir.filePath("hxset.cfg"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A string is stored as a four-byte big-endian length in bytes followed by UTF-16 text,
        // high byte first: five letters take 10 bytes, hence 0x0a and 14 bytes in all. The literal
        // is split before the E because the hex escape would otherwise swallow that letter as
        // another digit.
        QCOMPARE(file.read(14), QByteArray("\x00\x00\x00\x0a\x00H\x00X\x00S\x00" "E\x00T", 14));
    }

    void pythonReaderReadsOurFile() {
        const QJsonArray fields = m_pythonRead.value("fields").toArray();
        QCOMPARE(fields.size(), 38);
        // The last field ends exactly at the file size, so nothing is written after it.
        QCOMPARE(m_pythonRead.value("size").toInt(), m_fieldEnds.last().toInt());
        QCOMPARE(fields, m_written);
        QCOMPARE(fields[26].toString(), QString());
    }

    // fieldsKept counts whole fields including the head; bytesIntoNext adds bytes of the following
    // field, so the cut can fall inside it.
    void cutFileKeepsLaterDefaults_data() {
        QTest::addColumn<int>("fieldsKept");
        QTest::addColumn<int>("bytesIntoNext");
        QTest::addRow("head only") << 1 << 0;
        // Six bytes are the four-byte length and the first character of the folder, so the string
        // is incomplete.
        QTest::addRow("inside the backup folder") << 2 << 6;
        QTest::addRow("after the theme") << 5 << 0;
        QTest::addRow("after the window size") << 10 << 0;
        QTest::addRow("after the start-up state") << 18 << 0;
        // The count takes 4 bytes and "/data/Coins.hx" takes 4 + 14 * 2 = 32, so the first entry
        // ends at byte 36. At 40 only the length of the second entry has been read, and its text
        // is missing.
        QTest::addRow("inside the database list") << 18 << 40;
        QTest::addRow("after the databases") << 19 << 0;
        QTest::addRow("after field 20, an early release") << 20 << 0;
        QTest::addRow("after the value map") << 25 << 0;
        QTest::addRow("after the copy mode") << 30 << 0;
        QTest::addRow("after the margins") << 34 << 0;
        // Five bytes cut the text in the middle of its first character.
        QTest::addRow("inside the kept text") << 34 << 5;
        QTest::addRow("after the margins version") << 36 << 0;
        QTest::addRow("after the reserved number") << 37 << 0;
        QTest::addRow("whole file") << 38 << 0;
    }
    void cutFileKeepsLaterDefaults() {
        QFETCH(int, fieldsKept);
        QFETCH(int, bytesIntoNext);
        QTemporaryDir dir;
        auto writer = makeSettings(dir.path());
        fillNonDefault(*writer);
        QVERIFY(writer->saveSettings());
        const QString path = dir.filePath("hxset.cfg");
        // Ends are indexed from 0, so the end of the last kept field is at fieldsKept - 1. Keeping
        // 5 fields cuts at m_fieldEnds[4], right after the theme.
        QVERIFY(QFile::resize(path, m_fieldEnds[fieldsKept - 1].toInt() + bytesIntoNext));

        auto reader = makeSettings(dir.path());
        // A value that is in neither the defaults nor the file shows that loading clears this list
        // even when the cut comes before its field.
        reader->keptList = QStringList{"cleared by the reader"};
        // The expectation starts from the reader's state before loading and is then overlaid with
        // the fields that survive the cut. The special cases below must come after the overlay,
        // because they replace some of its values.
        QJsonArray expected = fieldsOf(*reader);
        writer->style->currentTheme = 0;
        const QJsonArray written = fieldsOf(*writer);
        for (int i = 0; i < fieldsKept; ++i) {
            expected[i] = written[i];
        }
        expected[4] = 0; // the theme is always 0 after a read
        if (fieldsKept < 19) {
            expected[18] = QJsonArray(); // the database list is cleared
        }
        if (fieldsKept == 18 && bytesIntoNext > 0) {
            expected[18] = QJsonArray{writer->databases.first()}; // the entries read whole stay
        }
        if (fieldsKept < 22) {
            expected[21] = QJsonArray(); // cleared before the fields are read
        }
        // The version is field 36, so this also covers the row cut after field 34: the file still
        // holds a left margin of 0.5, yet 0.3 is expected.
        if (fieldsKept < 36) {
            // Without margins version 1 the margins are reset to their defaults.
            expected[30] = 0.3;
            expected[31] = 0.3;
            expected[32] = 0.3;
            expected[33] = 1.0;
            expected[35] = 1;
        }
        // A shortened file still counts as loaded as long as its head is intact.
        QVERIFY(reader->loadSettings());
        const QJsonArray got = fieldsOf(*reader);
        for (int i = 0; i < 38; ++i) {
            QVERIFY2(got[i] == expected[i], qPrintable(QStringLiteral("field %1").arg(i + 1)));
        }
    }

    void missingFileOrWrongHead() {
        QTemporaryDir dir;
        auto s = makeSettings(dir.path());
        // The entry is there to show that a failed load empties the list too.
        s->databases = QStringList{"/a.hx"};
        QVERIFY(!s->loadSettings());
        QVERIFY(s->firstStart);
        QVERIFY(s->databases.isEmpty());
        QVERIFY(s->errorString().contains("hxset.cfg"));

        QJsonArray fields = fieldsOf(*s);
        fields[0] = "HXSETX";
        // The window position differs from the default of 10, so the last check proves that
        // nothing after a wrong head is taken over.
        fields[6] = 555;
        QVERIFY(pythonWrite(dir.filePath("hxset.cfg"), fields));
        auto other = makeSettings(dir.path());
        QVERIFY(!other->loadSettings());
        // The file exists, so this is not a first start even though its content was refused.
        QVERIFY(!other->firstStart);
        QCOMPARE(other->windowX, 10);
    }

    void readNormalisesPaths() {
        QTemporaryDir dir;
        auto writer = makeSettings(dir.path());
        writer->backupFolder = "C:\\Users\\me\\Backup";
        // The second path equals the first once slashes are unified and case is ignored, so it is
        // dropped and the first spelling stays. The backup folder also gains a closing slash.
        writer->databases = QStringList{"C:\\db\\Coins.hx", "c:/DB/coins.HX", "/b.hx"};
        QVERIFY(writer->saveSettings());
        auto reader = makeSettings(dir.path());
        QVERIFY(reader->loadSettings());
        QCOMPARE(reader->backupFolder, QStringLiteral("C:/Users/me/Backup/"));
        QCOMPARE(reader->databases, (QStringList{"C:/db/Coins.hx", "/b.hx"}));
    }

    void damagedCountDoesNotCrash() {
        QTemporaryDir dir;
        auto writer = makeSettings(dir.path());
        fillNonDefault(*writer);
        QVERIFY(writer->saveSettings());
        QFile file(dir.filePath("hxset.cfg"));
        QVERIFY(file.open(QIODevice::ReadWrite));
        // The end of field 18 is where the database list begins, and its first four bytes are the
        // count. Opening for reading and writing leaves the rest of the file in place.
        QVERIFY(file.seek(m_fieldEnds[17].toInt()));
        file.write(QByteArray("\x7f\xff\xff\xff", 4)); // the database count
        file.close();
        auto reader = makeSettings(dir.path());
        QVERIFY(reader->loadSettings());
        // A count of 2147483647 makes the reader go on past the two real entries into the bytes of
        // later fields. Only the first two entries are therefore predictable, and the interface
        // scale keeps its default because its field is never reached.
        QCOMPARE(reader->databases.mid(0, 2), writer->databases);
        QCOMPARE(reader->uiScale, 1.0);
    }

    void addDatabase_data() {
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("expected");
        QTest::addRow("new path") << QStringList{"/a/x.hx"} << "/a/y.hx" << QStringList{"/a/x.hx", "/a/y.hx"};
        QTest::addRow("backslashes become slashes") << QStringList() << "C:\\dbs\\x.hx" << QStringList{"C:/dbs/x.hx"};
        QTest::addRow("differs only in case") << QStringList{"/a/Coins.hx"} << "/A/coins.HX" << QStringList{"/a/Coins.hx"};
        QTest::addRow("same after slashes") << QStringList{"/a/x.hx"} << "\\a\\X.hx" << QStringList{"/a/x.hx"};
        QTest::addRow("missing file is listed") << QStringList() << "/no/such/file.hx" << QStringList{"/no/such/file.hx"};
        // The temporary folder's path is known only while the test runs, so the row carries a
        // marker that addDatabase() replaces.
        QTest::addRow("existing folder is skipped") << QStringList() << "FOLDER" << QStringList();
    }
    void addDatabase() {
        QFETCH(QStringList, listed);
        QFETCH(QString, path);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        if (path == "FOLDER") {
            path = dir.path();
        }
        auto s = makeSettings(dir.path());
        s->databases = listed;
        s->addDatabase(path, false);
        QCOMPARE(s->databases, expected);
        // The second argument was false, so the list changes in memory only and no file may
        // appear.
        QVERIFY(!QFile::exists(dir.filePath("hxset.cfg")));
    }

    void addDatabaseSavesWhenAsked() {
        QTemporaryDir dir;
        // The folder "sub" does not exist yet; saving has to create it.
        auto s = makeSettings(dir.filePath("sub"));
        s->addDatabase("/x.hx", true);
        QVERIFY(QFile::exists(dir.filePath("sub/hxset.cfg")));
        auto reader = makeSettings(dir.filePath("sub"));
        QVERIFY(reader->loadSettings());
        QCOMPARE(reader->databases, QStringList{"/x.hx"});
    }

    void removeDatabase() {
        QTemporaryDir dir;
        auto s = makeSettings(dir.path());
        s->databases = QStringList{"/a.hx", "/B.hx", "/b.hx", "/a.hx"};
        // Unlike addDatabase(), which ignores case, removal leaves "/B.hx" alone.
        s->removeDatabase("/b.hx"); // exact comparison
        QCOMPARE(s->databases, (QStringList{"/a.hx", "/B.hx", "/a.hx"}));
        s->removeDatabase("/a.hx"); // the first entry only
        QCOMPARE(s->databases, (QStringList{"/B.hx", "/a.hx"}));
        // Removing the file succeeds only if the calls above saved it. Its return after the next
        // call shows that removing an unlisted path saves as well.
        QVERIFY(QFile::remove(dir.filePath("hxset.cfg")));
        s->removeDatabase("/not/listed.hx");
        QCOMPARE(s->databases.size(), 2);
        QVERIFY(QFile::exists(dir.filePath("hxset.cfg")));
    }

    void findDatabases() {
        QTemporaryDir dir;
        const QDir root(dir.path());
        QVERIFY(root.mkpath("Books.bhx"));
        for (const char* name : {"coins.hx", "Stamps.shx", ".hidden.hx", "notes.txt"}) {
            QFile f(root.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // The link has a matching ending and must still be left out, like the hidden file and the
        // text file.
        QVERIFY(QFile::link(root.filePath("coins.hx"), root.filePath("link.hx")));
        auto s = makeSettings(dir.path());
        s->findDatabases(dir.path());
        const QString f = dir.path() + '/';
        // The expected order is first every match as a folder holding a file of the same name,
        // then the matches that are plain files. "Books.bhx" is a folder, so it appears only in
        // the first group. Names sort without regard to case.
        QCOMPARE(s->databases, (QStringList{f + "Books.bhx/Books.bhx", f + "coins.hx/coins.hx",
                                            f + "Stamps.shx/Stamps.shx", f + "coins.hx", f + "Stamps.shx"}));
    }

    void tokensMoveToCredentialStore() {
        QTemporaryDir dir;
        auto writer = makeSettings(dir.path());
        QJsonArray fields = fieldsOf(*writer);
        writer->databases = QStringList{"/kept/db.hx"};
        fields[18] = QJsonArray{"/kept/db.hx"};
        // The settings object writes empty strings in these two places, so a file that carries
        // tokens has to come from the Python writer.
        fields[26] = "tok-3f9a1c7e";
        fields[27] = "sec-8b2d55aa";
        const QString path = dir.filePath("hxset.cfg");
        QVERIFY(pythonWrite(path, fields));

        auto store = std::make_shared<MemoryCredentialStore>();
        auto reader = makeSettings(dir.path(), store);
        // Installed before loading, so that messages logged while the tokens are moved are
        // captured for the checks below.
        LogCapture log;
        QVERIFY(reader->loadSettings());
        QCOMPARE(reader->dropboxToken, QStringLiteral("tok-3f9a1c7e"));
        QCOMPARE(reader->dropboxTokenSecret, QStringLiteral("sec-8b2d55aa"));
        QString kept;
        QVERIFY(store->read("dropboxToken", kept));
        QCOMPARE(kept, QStringLiteral("tok-3f9a1c7e"));
        QVERIFY(store->read("dropboxTokenSecret", kept));
        QCOMPARE(kept, QStringLiteral("sec-8b2d55aa"));

        // The test has not called saveSettings(), so the empty token fields show that loading
        // itself rewrote the file. The database list must survive that rewrite.
        const QJsonArray rewritten = pythonRead(path).value("fields").toArray();
        QCOMPARE(rewritten.size(), 38);
        QCOMPARE(rewritten[26].toString(), QString());
        QCOMPARE(rewritten[27].toString(), QString());
        QCOMPARE(rewritten[18].toArray(), QJsonArray{"/kept/db.hx"});
        QVERIFY(!log.all().contains("tok-3f9a1c7e"));
        QVERIFY(!log.all().contains("sec-8b2d55aa"));

        // A later object finds them in the store, not in the file.
        auto next = makeSettings(dir.path(), store);
        QVERIFY(next->loadSettings());
        QCOMPARE(next->dropboxToken, QStringLiteral("tok-3f9a1c7e"));
    }

    void tokensChangedAreStored() {
        QTemporaryDir dir;
        auto store = std::make_shared<MemoryCredentialStore>();
        auto s = makeSettings(dir.path(), store);
        s->dropboxToken = "new-token";
        QVERIFY(s->saveSettings());
        QString kept;
        QVERIFY(store->read("dropboxToken", kept));
        QCOMPARE(kept, QStringLiteral("new-token"));
        QFile file(dir.filePath("hxset.cfg"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Text is UTF-16 with the high byte first, so "new" would appear as n, 0, e, 0, w after a
        // leading zero. A search for plain "new" would miss it.
        QVERIFY(!file.readAll().contains(QByteArray("n\0e\0w", 5)));
        // Saving an empty token deletes the stored one, so a later read reports failure.
        s->dropboxToken.clear();
        QVERIFY(s->saveSettings());
        QVERIFY(!store->read("dropboxToken", kept));
    }

    void writeFailureIsReported_data() {
        QTest::addColumn<QString>("obstacle");
        QTest::addRow("the folder is a file") << "folder";
        QTest::addRow("the settings file is a folder") << "file";
    }
    void writeFailureIsReported() {
        QFETCH(QString, obstacle);
        QTemporaryDir dir;
        QString folder = dir.filePath("data");
        if (obstacle == "folder") {
            QFile f(folder);
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else {
            // This creates the data folder and, inside it, a folder with the settings file's name,
            // so the folder is usable but the file cannot be written.
            QVERIFY(QDir().mkpath(folder + "/hxset.cfg"));
        }
        auto s = makeSettings(folder);
        QVERIFY(!s->saveSettings());
        QVERIFY2(s->errorString().contains(folder), qPrintable(s->errorString()));
    }

    void writeReplacesAtomically() {
        QTemporaryDir dir;
        auto s = makeSettings(dir.path());
        QVERIFY(s->saveSettings());
        s->windowX = 99;
        QVERIFY(s->saveSettings());
        // Hidden files are listed too, so a temporary file left over from either save would show
        // up here.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"hxset.cfg"});
        auto reader = makeSettings(dir.path());
        QVERIFY(reader->loadSettings());
        QCOMPARE(reader->windowX, 99);
    }

    void localDataPath() {
        QTemporaryDir dir;
        // An empty path makes the getter fall back to the platform's application data folder. A
        // set path wins until initLocalDataPath() overwrites it.
        auto s = makeSettings(QString());
        QCOMPARE(s->getLocalDataPath(), QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
        s->localDataPath = "/elsewhere";
        QCOMPARE(s->getLocalDataPath(), QStringLiteral("/elsewhere"));
        s->initLocalDataPath();
        QCOMPARE(s->localDataPath, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
        QString folder;
        QVERIFY(s->getDefaultFolder(folder));
        QCOMPARE(folder, hxplatform::documentsFolder() + "/Tavrin Hoardex Docs/");
        QCOMPARE(CAppSettings::getDefaultDocFolder(), folder);
    }

    void updateAddresses() {
        QTemporaryDir dir;
        auto s = makeSettings(dir.path());
        // Without a host the address is empty rather than a bare "/hxupd2.php".
        QVERIFY(s->getUPDURL().isEmpty());
        s->updateHost = "https://updates.example.org";
        QCOMPARE(s->getUPDURL(), QStringLiteral("https://updates.example.org/hxupd2.php"));
        // A download host with plain http yields no address; the same host with https does.
        s->downloadHost = "http://downloads.example.org";
        QVERIFY(s->getDOWNLOAD_UPDATE_URL().isEmpty());
        s->downloadHost = "https://downloads.example.org";
        QCOMPARE(s->getDOWNLOAD_UPDATE_URL(), QStringLiteral("https://downloads.example.org/files/TavrinHoardexSetup.dmg"));
    }
};
HX_TEST(TestAppSettings)
#include "tst_appsettings.moc"
