// The local parser files and their refresh from the shipped copies.
#include "online/CParserTools.h"
#include "tests/online/OnlineFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace onlinetest;

namespace {

// A file that cannot be opened reads as empty, so an absent file equals another absent one.
// refresh() relies on this when there is no local or no shipped file.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The set holds two parsers, the count refresh() expects after a load. The name is there to make
// two files of the same version differ in their bytes.
QJsonObject setSpec(const QString& version, int format = 2, const QString& name = "Shipped") {
    return {{"version", version}, {"name", name}, {"format", format},
            {"parsers", parsersJson({{"Init", {"1"}}, {"Goodreads[#].COM", {"a", "b", "c"}}})}};
}

} // namespace

class TestParserRefresh : public QObject {
    Q_OBJECT
private slots:
    void refresh_data();
    void refresh();
    void noLocalFolder();
    void unwritableLocalFile();
    void readsOneFile();
};

void TestParserRefresh::refresh_data() {
    QTest::addColumn<QString>("local");   // version; "" for no local file, "format 3" for a newer format
    QTest::addColumn<QString>("shipped"); // version; "" for no shipped file
    QTest::addColumn<QString>("returned");
    QTest::addColumn<bool>("replaced");
    QTest::addRow("shipped newer") << "2021-03" << "2021-05" << "2021-05" << true;
    // An equal version is replaced as well. The local file is named "Local" and the shipped one
    // "Shipped", so the swap can be seen in the bytes.
    QTest::addRow("equal versions") << "2021-05" << "2021-05" << "2021-05" << true;
    // Versions are compared as text: "9" sorts after "10" because '9' is greater than '1', so the
    // local file counts as newer and stays.
    QTest::addRow("text order: 9 after 10") << "9" << "10" << "9" << false;
    QTest::addRow("local newer") << "2022-01" << "2021-05" << "2022-01" << false;
    // This local file carries version "2030", which would win over "2021-05" as text. It is
    // replaced all the same, so the format outweighs the version; the damaged file in the next row
    // has that version too.
    QTest::addRow("local of format 3") << "format 3" << "2021-05" << "2021-05" << true;
    QTest::addRow("local damaged") << "damaged" << "2021-05" << "2021-05" << true;
    QTest::addRow("no shipped copy") << "2021-03" << "" << "2021-03" << false;
    // Loading refreshes but does not install: without a local file the result is empty and nothing
    // is copied in, though a shipped file is there.
    QTest::addRow("no local file") << "" << "2021-05" << "" << false;
}

void TestParserRefresh::refresh() {
    QFETCH(QString, local);
    QFETCH(QString, shipped);
    QFETCH(QString, returned);
    QFETCH(bool, replaced);
    QTemporaryDir dir;
    // The folder strings end in a slash because file names are appended to them directly.
    const QString localFolder = dir.filePath("TavrinHX/");
    const QString shippedFolder = dir.filePath("templates/parsers/");
    QVERIFY(QDir().mkpath(localFolder) && QDir().mkpath(shippedFolder));
    QJsonObject files;
    if (local == "format 3") {
        files.insert(localFolder + "parser.prb", setSpec("2030", 3));
    } else if (local == "damaged") {
        QJsonObject spec = setSpec("2030");
        spec.insert("cut", 40);
        files.insert(localFolder + "parser.prb", spec);
    } else if (!local.isEmpty()) {
        files.insert(localFolder + "parser.prb", setSpec(local, 2, "Local"));
    }
    if (!shipped.isEmpty()) {
        files.insert(shippedFolder + "parser.prb", setSpec(shipped));
    }
    QVERIFY(writeParserFiles(files));
    const QByteArray before = contents(localFolder + "parser.prb");
    const scriptStruct set = CParserTools::loadParsers(localFolder, shippedFolder, ".prb");
    QCOMPARE(set.version, returned);
    QCOMPARE(set.parsers.size(), returned.isEmpty() ? 0 : 2);
    const QByteArray after = contents(localFolder + "parser.prb");
    // Replaced means two things at once: the local file now equals the shipped one, and it did not
    // before. Without the second half, files that were the same from the start would pass as
    // refreshed.
    QCOMPARE(after == contents(shippedFolder + "parser.prb") && before != after, replaced);
    if (!replaced) {
        QCOMPARE(after, before);
    }
    QCOMPARE(QDir(localFolder).entryList(QDir::Files).size(), local.isEmpty() ? 0 : 1); // no temporary left
}

// A local folder that does not exist gives an empty set and must not be created as a side effect.
void TestParserRefresh::noLocalFolder() {
    QTemporaryDir dir;
    const QString shippedFolder = dir.filePath("shipped/");
    QVERIFY(QDir().mkpath(shippedFolder));
    QVERIFY(writeParserFile(shippedFolder + "parser.prh", setSpec("1")));
    const scriptStruct set = CParserTools::loadParsers(dir.filePath("TavrinHX/"), shippedFolder, ".prh");
    QVERIFY(set.parsers.isEmpty());
    QVERIFY(!QFileInfo::exists(dir.filePath("TavrinHX")));
}

// A local file that cannot be replaced stays as it was (here a link into
// /proc, where nothing can be written, not even by root).
void TestParserRefresh::unwritableLocalFile() {
    QTemporaryDir dir;
    const QString localFolder = dir.filePath("TavrinHX/");
    const QString shippedFolder = dir.filePath("shipped/");
    QVERIFY(QDir().mkpath(localFolder) && QDir().mkpath(shippedFolder));
    QVERIFY(writeParserFile(shippedFolder + "parser.prh", setSpec("2")));
    // The link leads to a readable text that is no parser file, so loadParsers() first wants to
    // replace it and, when that fails, cannot use it either. Those are the two warnings expected
    // below; QtTest fails the test if one of them does not come.
    QVERIFY(QFile::link("/proc/version", localFolder + "parser.prh"));
    const QByteArray before = contents("/proc/version");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Parser file not refreshed"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Parser file not used"));
    const scriptStruct set = CParserTools::loadParsers(localFolder, shippedFolder, ".prh");
    // The set still comes back with the shipped version, although it could not be stored locally.
    QCOMPARE(set.version, QString("2"));
    QCOMPARE(contents(localFolder + "parser.prh"), before);
    // The link itself must survive too, not be swapped for an ordinary file of the same name.
    QCOMPARE(QFileInfo(localFolder + "parser.prh").symLinkTarget(), QString("/proc/version"));
}

void TestParserRefresh::readsOneFile() {
    QTemporaryDir dir;
    QVERIFY(writeParserFiles({{dir.filePath("parser.prs"), setSpec("7")},
                              {dir.filePath("count0.prs"), QJsonObject{{"version", "1"}, {"name", "N"}, {"count", 0}}}}));
    scriptStruct set;
    // loadParser() adds to the parsers already in the set, so "Kept" stays at index 0, Init
    // follows at 1 and the third parser makes the size 3. The level argument is left holding the
    // last parser read.
    set.parsers.append(scrLangLevel{"Kept", {}});
    scrLangLevel level;
    QByteArray raw;
    QVERIFY(CParserTools::loadParser(set, level, dir.path() + "/", "parser.prs", &raw));
    QCOMPARE(set.parsers.size(), 3);
    QCOMPARE(set.parsers.at(1).name, QString("Init"));
    QCOMPARE(level.name, QString("Goodreads[#].COM"));
    QCOMPARE(raw, contents(dir.filePath("parser.prs")));
    QCOMPARE(set.fileName, QString("parser.prs"));
    scriptStruct empty;
    // A file that declares no parsers is still a successful read: name and file name are filled in
    // and the list stays empty. The pointer for the raw bytes may be null.
    QVERIFY(CParserTools::loadParser(empty, level, dir.path() + "/", "count0.prs", nullptr));
    QCOMPARE(empty.name, QString("N"));
    QCOMPARE(empty.fileName, QString("count0.prs"));
    QVERIFY(empty.parsers.isEmpty());
    scriptStruct none;
    QVERIFY(!CParserTools::loadParser(none, level, dir.path() + "/", "absent.prs", &raw));
}

HX_TEST(TestParserRefresh)
#include "tst_parserrefresh.moc"
