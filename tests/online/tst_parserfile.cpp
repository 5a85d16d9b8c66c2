// Reading parser files written by an independent writer.
#include "online/ParserFile.h"
#include "online/Script.h"
#include "tests/online/OnlineFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace onlinetest;

// Parser files are written into temporary folders, either from a JSON description or as raw bytes,
// and read back through ParserFile::readFile or, a folder at a time, through Script::loadParsers.
// The tables separate three outcomes: a file read in full, a file read as far as its last whole
// parser, and a file refused. A refused file has to leave the caller's set empty, and the last
// test follows that through to the script host, which must have nothing to run.
class TestParserFile : public QObject {
    Q_OBJECT
private slots:
    void readsWhatTheWriterWrote();
    void headAndCount_data();
    void headAndCount();
    void errorTable_data();
    void errorTable();
    void hostReader_data();
    void hostReader();
    void damagedFileNeverRuns();

private:
    // Shared by the data functions and the tests they feed: the rows hold only paths, so the
    // folder has to live as long as the test object.
    QTemporaryDir dir;
};

// Parsers and their scripts keep the order of the file, names come back character for character,
// including the non-ASCII letter and the brackets, and fileName is the bare name without its
// folder.
void TestParserFile::readsWhatTheWriterWrote() {
    const QString path = dir.filePath("parser.prh");
    QVERIFY(writeParserFile(path, QJsonObject{{"version", "2021-05"}, {"name", "General ä"},
                                              {"parsers", parsersJson({{"Init", {"a", "b", "c"}},
                                                                       {"Goodreads[#].COM", QStringList{"0", "1", "2", "3", "4", "5", "6", "7"}}})}}));
    scriptStruct set;
    QCOMPARE(ParserFile::readFile(path, set), ParserFile::Result::Ok);
    QCOMPARE(set.version, QString("2021-05"));
    QCOMPARE(set.name, QString("General ä"));
    QCOMPARE(set.fileName, QString("parser.prh"));
    QCOMPARE(set.parsers.size(), 2);
    QCOMPARE(set.parsers[0].name, QString("Init"));
    QCOMPARE(set.parsers[0].scripts, QStringList({"a", "b", "c"}));
    QCOMPARE(set.parsers[1].name, QString("Goodreads[#].COM"));
    QCOMPARE(set.parsers[1].scripts.size(), 8);
}

void TestParserFile::headAndCount_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("names");
    QJsonObject files;
    // The path is built before the insert, so files.size() numbers the rows from case0.prh upwards
    // and no two share a file. Nothing is on disk until writeParserFiles gets the whole collection
    // at the end.
    const auto row = [&](const char* name, const QJsonObject& spec, ParserFile::Result result, QStringList names) {
        const QString path = dir.filePath(QStringLiteral("case%1.prh").arg(files.size()));
        files.insert(path, spec);
        QTest::addRow("%s", name) << path << int(result) << names;
    };
    const QJsonArray two = parsersJson({{"Init", {"1"}}, {"Colnect", {"1", "2"}}});
    row("format version 1", {{"format", 1}, {"parsers", two}}, ParserFile::Result::WrongVersion, {});
    row("format version 3", {{"format", 3}, {"parsers", two}}, ParserFile::Result::WrongVersion, {});
    row("wrong magic", {{"magic", 0x00707274}, {"parsers", two}}, ParserFile::Result::NotParser, {});
    row("declares more than it holds", {{"count", 7}, {"parsers", two}}, ParserFile::Result::Ok, {"Init", "Colnect"});
    // The count in the head limits what is read: with 0 the two parsers that follow are ignored,
    // and a negative count also gives an empty set without an error. A count that is too high, as
    // in the row above, ends quietly with the last parser present.
    row("count 0", {{"count", 0}, {"parsers", two}}, ParserFile::Result::Ok, {});
    row("negative count", {{"count", -1}}, ParserFile::Result::Ok, {});
    // Head 8 bytes, "v" 6, empty name 4, count 4, "Init" 12, list count 4 + "1" 6: 44 bytes.
    row("cut inside a script", {{"version", "v"}, {"parsers", two}, {"cut", 42}}, ParserFile::Result::Damaged, {});
    // The first parser ends exactly at byte 44, so it is kept although the head promises two. Two
    // bytes less, as in the row above, cut its only script in half and the whole file is refused.
    row("cut after the first parser", {{"version", "v"}, {"parsers", two}, {"cut", 44}}, ParserFile::Result::Ok,
        {"Init"});
    // Byte 11 lies inside the four-byte length of the version text, which starts at byte 8. The
    // magic and format were already accepted by then, hence Damaged, whereas a cut within the
    // magic gives NotParser.
    row("cut inside the head", {{"version", "v"}, {"cut", 11}}, ParserFile::Result::Damaged, {});
    row("cut inside the magic", {{"cut", 3}}, ParserFile::Result::NotParser, {});
    QVERIFY(writeParserFiles(files));
}

void TestParserFile::headAndCount() {
    QFETCH(QString, path);
    QFETCH(int, result);
    QFETCH(QStringList, names);
    scriptStruct set;
    QCOMPARE(int(ParserFile::readFile(path, set)), result);
    QStringList read;
    for (const auto& p : set.parsers) {
        read << p.name;
    }
    QCOMPARE(read, names);
    // The file name is filled in only for a file that was read, so an empty one tells the caller
    // that nothing was loaded, even where an Ok file holds no parsers.
    QCOMPARE(set.fileName.isEmpty(), result != int(ParserFile::Result::Ok));
}

void TestParserFile::errorTable_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("reason");
    // A null QByteArray means that the test writes no file, while the "empty" row passes a
    // non-null one of length 0 and so gets a real file of 0 bytes.
    QTest::addRow("missing") << dir.filePath("nothing.prh") << QByteArray() << int(ParserFile::Result::Unreadable)
                             << "no such file";
    QTest::addRow("a folder") << dir.path() << QByteArray() << int(ParserFile::Result::Unreadable) << "no such file";
    QTest::addRow("wrong magic") << dir.filePath("magic.prh") << QByteArray("HoardexFile->", 13)
                                 << int(ParserFile::Result::NotParser) << "not a parser file";
    QTest::addRow("empty") << dir.filePath("empty.prh") << QByteArray("") << int(ParserFile::Result::NotParser)
                           << "not a parser file";
    // A forged text length far beyond the file.
    QTest::addRow("forged length") << dir.filePath("forged.prh")
                                   << QByteArray::fromHex("0070727300000002" "7fffffff" "0041")
                                   << int(ParserFile::Result::Damaged) << "cut short";
    // A length of 3 cannot be whole UTF-16 characters of two bytes each.
    QTest::addRow("odd text length") << dir.filePath("odd.prh")
                                     << QByteArray::fromHex("0070727300000002" "00000003" "004100" "00000000")
                                     << int(ParserFile::Result::Damaged) << "cut short";
    // Version and name are empty, one parser named "A" is announced, and its list claims
    // 0x10000000 scripts with no byte left. The head is sound here, so the error names the parser,
    // counted from 1.
    QTest::addRow("forged list count") << dir.filePath("list.prh")
                                       << QByteArray::fromHex("0070727300000002" "00000000" "00000000" "00000001"
                                                              "00000002" "0041" "10000000")
                                       << int(ParserFile::Result::Damaged) << "parser 1 is damaged";
}

void TestParserFile::errorTable() {
    QFETCH(QString, path);
    QFETCH(QByteArray, bytes);
    QFETCH(int, result);
    QFETCH(QString, reason);
    if (!bytes.isNull()) {
        // The file object ends with this block, which closes the file and flushes the bytes before
        // readFile opens it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    scriptStruct set;
    // A value left from before the call, to show that a failed read clears the set instead of
    // leaving old content in it.
    set.name = "kept?";
    QString error;
    QCOMPARE(int(ParserFile::readFile(path, set, &error)), result);
    QVERIFY(set.parsers.isEmpty() && set.name.isEmpty() && set.fileName.isEmpty());
    QVERIFY2(error.contains(path), qPrintable(error));
    QVERIFY2(error.contains(reason), qPrintable(error));
}

void TestParserFile::hostReader_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("folderSuffix");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("expected");
    QTest::addRow("plain") << "parser.prb" << "" << ".prb" << "parser.prb";
    QTest::addRow("folder ending in /") << "parser.prb" << "/" << ".prb" << "parser.prb";
    // The extension is matched without regard to case, and the name is returned as it is spelled
    // on disk.
    QTest::addRow("capital letters") << "PARSER.PRH" << "" << ".prh" << "PARSER.PRH";
    QTest::addRow("other kind") << "parser.prs" << "" << ".prb" << "";
}

void TestParserFile::hostReader() {
    QFETCH(QString, fileName);
    QFETCH(QString, folderSuffix);
    QFETCH(QString, extension);
    QFETCH(QString, expected);
    QTemporaryDir folder;
    QVERIFY(writeParserFile(folder.filePath(fileName),
                            QJsonObject{{"version", "3"}, {"name", "Books"}, {"parsers", parsersJson({{"Init", {"1"}}})}}));
    const scriptStruct set = Script::loadParsers(folder.path() + folderSuffix, extension);
    QCOMPARE(set.fileName, expected);
    QCOMPARE(set.parsers.size(), expected.isEmpty() ? 0 : 1);
    // A folder that does not exist gives an empty set, just like one without a matching file.
    QCOMPARE(Script::loadParsers(folder.filePath("absent"), extension).parsers.size(), 0);
}

// A file that does not read installs nothing, so none of its scripts runs.
void TestParserFile::damagedFileNeverRuns() {
    // The first script alone takes 58 bytes (29 characters) and has at least 40 bytes before it,
    // so a cut at 60 falls before the end of the first parser and not even that one is kept.
    QTemporaryDir folder;
    QVERIFY(writeParserFile(folder.filePath("parser.prh"),
                            QJsonObject{{"parsers", parsersJson({{"Init", {"PTools.setParserList(['ran'])"}},
                                                                 {"Other", {"x"}}})},
                                        {"cut", 60}}));
    const scriptStruct set = Script::loadParsers(folder.path(), ".prh");
    QVERIFY(set.parsers.isEmpty());
    Script host;
    host.setScript(set);
    // Had the script run, it would have passed 'ran' to setParserList, so the empty list is the
    // sign that it did not.
    QVERIFY(host.getParserList().isEmpty());
}

HX_TEST(TestParserFile)
#include "tst_parserfile.moc"
