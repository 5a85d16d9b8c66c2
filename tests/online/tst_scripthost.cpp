// The script host: steps, the script interface, signing and the sandbox.
#include "online/ScriptSandbox.h"
#include "tests/common/HxHttpsSite.h"
#include "tests/common/OpenWatch.h"
#include "tests/online/OnlineFixture.h"

#include "online/OnlineNet.h"
#include "platform/LocalAddress.h"
#include "platform/NetworkAccess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QJSEngine>
#include <QNetworkReply>
#include <QTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <functional>

using namespace onlinetest;

namespace {

// Runs a script as step 0 of a parser of the given name.
void runJs(Script& host, const QString& js, const QString& parser = QStringLiteral("T")) {
    // The set holds an empty Init first and the wanted parser second, so whatever a test reads
    // afterwards was left by the given script and not by Init.
    host.setScript(makeSet("parser.prh", {{"Init", {""}}, {parser, {js}}}));
    host.setTypeOperation(parser);
}

// Flattens a list to one text so that every reader can return the same type; an empty list gives
// an empty text.
QString joined(const QStringList& list) {
    return list.join(QLatin1Char(','));
}

using Reader = std::function<QString(Script&)>;

// Maps the name in a data row's "what" column to a getter of the host. Each reader turns its value
// into one text, which lets a single test function compare requests, lists, maps and template rows
// alike. A new name used in the data needs an entry here first.
const QMap<QString, Reader>& readers() {
    static const QMap<QString, Reader> map{
        {"request", [](Script& s) { return s.getRequest(); }},
        {"request2", [](Script& s) { return s.getRequest2(); }},
        {"request3", [](Script& s) { return s.getRequest3(); }},
        {"parserSel", [](Script& s) { return s.getParserSelText(); }},
        {"parserLang", [](Script& s) { return joined(s.getParserLang()); }},
        {"parserIndex", [](Script& s) { return joined(s.getParserIndex()); }},
        {"parserList", [](Script& s) { return joined(s.getParserList()); }},
        {"country", [](Script& s) { return s.getCountryText(); }},
        {"theme", [](Script& s) { return s.getThemeText(); }},
        {"description", [](Script& s) { return s.getDescriptionText(); }},
        {"variable", [](Script& s) { return s.getCurrentScriptVariable().toString(); }},
        {"detailData",
         [](Script& s) {
             // Gives "key=value" pairs in the map's own order, so a script's {a: 1, b: 'x'} reads
             // as "a=1,b=x".
             QStringList pairs;
             const auto map = s.getDetailDataMap();
             for (auto it = map.begin(); it != map.end(); ++it) {
                 pairs << it.key() + "=" + it.value();
             }
             return joined(pairs);
         }},
        {"template",
         [](Script& s) {
             QStringList rows;
             // One row is type|field id|label|hidden. The id and label go in with a single arg
             // call, so a percent sign in the id is not taken for the label's place. A hidden row
             // of unknown type labelled N with no id reads "-1||N|1".
             for (const ParserRow& r : s.getFieldSetTmp()) {
                 rows << QStringLiteral("%1|%2|%3|%4").arg(r.type).arg(r.fieldId, r.label).arg(r.hidden);
             }
             return joined(rows);
         }},
    };
    return map;
}

} // namespace

// Qt Test calls each slot by name and runs a test once per row of the slot with the same name and
// "_data". The tests build their own hosts and servers; what they share is process-wide, the
// connection gate's resolver and the stop for running scripts, so a test that sets the resolver
// must also take it back.
class TestScriptHost : public QObject {
    Q_OBJECT
private slots:
    void amazonSteps_data();
    void amazonSteps();
    void decoderText();
    void laterInitRuns();
    void unknownParserRunsNothing();
    void stepOutsideTheSet();
    void scriptInterface_data();
    void scriptInterface();
    void oneArgumentRequestGivesEmptyTexts();
    void timestampIsUtc();
    void rfc4231_data();
    void rfc4231();
    void signing_data();
    void signing();
    void signingAgreesWithPython_data();
    void signingAgreesWithPython();
    void loopingStepStops();
    void waitsAreNotScriptTime();
    void pinnedRequestsKeepTheName_data();
    void pinnedRequestsKeepTheName();
    void localAddressesRefused_data();
    void localAddressesRefused();
    void wallLimitStopsFetchLoop();
    void stopEndsTheWait();
    void deferredDeletionIgnored();
    void selfStartingStepStops();
    void sandboxOffersNothingElse();
    void htmlValuesFetchNothing_data();
    void htmlValuesFetchNothing();
};

void TestScriptHost::amazonSteps_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("parser");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("ran");
    QTest::addRow(".PRH step 1") << "parser.PRH" << "Amazon" << 1 << "s4";
    QTest::addRow(".PRH step 2") << "parser.PRH" << "Amazon" << 2 << "s5";
    QTest::addRow(".prh step 3") << "parser.prh" << "Amazon" << 3 << "s3";
    QTest::addRow(".prb step 1") << "parser.prb" << "Amazon" << 1 << "s1";
    QTest::addRow(".prb step 2") << "parser.prb" << "Amazon" << 2 << "s2";
    QTest::addRow(".prh, other parser") << "parser.prh" << "Colnect" << 1 << "s1";
}

void TestScriptHost::amazonSteps() {
    QFETCH(QString, fileName);
    QFETCH(QString, parser);
    QFETCH(int, step);
    QFETCH(QString, ran);
    QStringList scripts;
    // Each script leaves its own index in the request, so reading the request back tells which one
    // ran: "s4" means script 4. Eight scripts are enough for the highest index a row expects, 5.
    for (int i = 0; i < 8; ++i) {
        scripts << QStringLiteral("PTools.setRequest('s%1')").arg(i);
    }
    Script host;
    host.setScript(makeSet(fileName, {{"Init", {""}}, {parser, scripts}}));
    // The parser is entry 1 of the set because Init is entry 0.
    QVERIFY(host.callScript(1, step));
    QCOMPARE(host.getRequest(), ran);
}

// The decoder text is the script at index 6 of the Amazon parser. One host takes all three sets in
// turn, because the middle check depends on what the set before it left behind.
void TestScriptHost::decoderText() {
    const QStringList seven{"0", "1", "2", "3", "4", "5", "decoder"};
    Script host;
    host.setScript(makeSet("parser.prh", {{"Amazon", seven}}));
    QCOMPARE(host.getHTMLDecoderString(), QString("decoder"));
    // Six scripts end at index 5, so this set has no decoder and the text of the previous set
    // stays in force.
    host.setScript(makeSet("parser.prh", {{"Amazon", seven.mid(0, 6)}}));
    QCOMPARE(host.getHTMLDecoderString(), QString("decoder"));
    // Seven scripts again: the new text at index 6 replaces the one kept so far.
    host.setScript(makeSet("parser.prh", {{"Amazon", QStringList(seven.mid(0, 6)) << "other"}}));
    QCOMPARE(host.getHTMLDecoderString(), QString("other"));
}

void TestScriptHost::laterInitRuns() {
    Script host;
    host.setScript(makeSet("parser.prh", {{"Init", {"PTools.setParserIndex({a: 'x'})"}},
                                          {"Init", {"PTools.setParserList(['second'])"}}}));
    // With two entries named Init the later one runs as the set is installed. The empty index
    // below shows that the earlier one did not run at all, rather than running first and being
    // overwritten.
    QCOMPARE(host.getParserList(), QStringList{"second"});
    QVERIFY(host.getParserIndex().isEmpty());
}

// The first parser of the set stands in for nothing.
void TestScriptHost::unknownParserRunsNothing() {
    Host host;
    host->setScript(makeSet("parser.prh", {{"Init", {"PTools.setParserList(['init'])"}}}));
    // Both spies are attached before the look-up, since a spy records only what is emitted after
    // it was made.
    QSignalSpy results(host.script.get(), &Script::searchResult);
    QSignalSpy status(host.script.get(), &Script::statusMes);
    // Init has already filled the list with "init". Clearing it here means that any later content
    // could only come from Init being run again in place of the unknown parser.
    host->setParserList(QVariant());
    host->setTypeOperation("Nope");
    // An unknown name is not kept as the current operation; it reads back as "ERROR".
    QCOMPARE(host->getTypeOperation(), QString("ERROR"));
    QVERIFY(host->getParserList().isEmpty());
    QVERIFY(!host->hasParser("Nope"));
    // A look-up with an unknown parser must still answer: one result whose third argument is an
    // empty list, and one status message. A caller waiting for the result signal is therefore not
    // left waiting.
    host->setNameAndCode("title", "", "Nope", "", "");
    QVERIFY(host->getParserList().isEmpty());
    QCOMPARE(results.count(), 1);
    QVERIFY(results.at(0).at(2).toStringList().isEmpty());
    QCOMPARE(status.count(), 1);
    QCOMPARE(status.at(0).at(0).toString(), QString("Not found"));
}

void TestScriptHost::stepOutsideTheSet() {
    Script host;
    // Amazon is entry 1 and has scripts 0 and 1, so step 1 is the last valid one. Step 2, entry 2
    // and entry -1 all lie outside the set, and callScript must return false for each instead of
    // running something else.
    host.setScript(makeSet("parser.prb", {{"Init", {"1"}}, {"Amazon", {"0", "1"}}}));
    QVERIFY(host.callScript(1, 1));
    QVERIFY(!host.callScript(1, 2));
    QVERIFY(!host.callScript(2, 0));
    QVERIFY(!host.callScript(-1, 0));
    host.setScript(makeSet("parser.prh", {{"Amazon", {"0", "1", "2", "3"}}}));
    QVERIFY(!host.callScript(0, 1)); // would run script 4, which is not there
}

// Each row runs "js" as step 0 of "parser", then compares what the reader named by "what" gives
// with "expected". The parser is T where the name is of no matter and Colnect where its own
// treatment is tested.
void TestScriptHost::scriptInterface_data() {
    QTest::addColumn<QString>("parser");
    QTest::addColumn<QString>("js");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("expected");
    // Selections.
    QTest::addRow("two keys") << "T" << "PTools.setParserSel(['a', 'b'])" << "parserSel" << "NEW_SCRIPT;a;b;";
    // The selection starts with NEW_SCRIPT and every key is closed by a semicolon. Under Colnect
    // the extra keys are added even when the script passes no keys of its own.
    QTest::addRow("extra keys under Colnect") << "Colnect" << "PTools.extraKeys = ['x']; PTools.setParserSel([])"
                                              << "parserSel" << "NEW_SCRIPT;x;";
    // An extra key that the script already passed is not added a second time, so 'a' plus extra
    // 'a' stays one 'a'.
    QTest::addRow("extra key already listed") << "Colnect"
                                              << "PTools.extraKeys = ['a']; PTools.setParserSel(['a'])"
                                              << "parserSel" << "NEW_SCRIPT;a;";
    // For any parser name but Colnect's, here T, the extra keys have no effect and only the
    // leading marker remains.
    QTest::addRow("extra keys elsewhere") << "T" << "PTools.extraKeys = ['x']; PTools.setParserSel([])"
                                          << "parserSel" << "NEW_SCRIPT;";
    // Languages and categories.
    QTest::addRow("first language twice") << "T" << "PTools.setParserLang({German: 'de', English: 'en'}, {English: 'en'})"
                                          << "parserLang" << "English,English,German";
    // This call takes its two arguments the other way round from setParserLang, the preferred
    // language first, and gives the same list: English in front and again in its sorted place.
    QTest::addRow("colnect order") << "T" << "PTools.setParserLangColnect({English: 'en'}, {German: 'de', English: 'en'})"
                                   << "parserLang" << "English,English,German";
    // The names come back sorted, not in the order written: German before English in the script,
    // English before German in the list.
    QTest::addRow("one argument") << "T" << "PTools.setParserLang({German: 'de', English: 'en'})" << "parserLang"
                                  << "English,German";
    // A second argument puts a language in front only when it holds exactly one. With two, neither
    // is added and the list is just that of the first argument.
    QTest::addRow("two first languages add none")
        << "T" << "PTools.setParserLang({German: 'de'}, {English: 'en', French: 'fr'})" << "parserLang" << "German";
    // Setting the list alone chooses no language, so the code is still empty.
    QTest::addRow("code of the chosen language")
        << "T" << "PTools.setParserLang({German: 'de'}); PTools.setCurrentScriptVariable(PTools.langCode)"
        << "variable" << "";
    // The categories come back sorted by key, and it is the keys that are listed, not the values
    // 'A' and 'B'.
    QTest::addRow("categories") << "T" << "PTools.setParserIndex({b: 'B', a: 'A'})" << "parserIndex" << "a,b";
    // The bar is added so that an empty name can be told from a script that never got as far as
    // setting the variable: the first reads "|", the second an empty text.
    QTest::addRow("empty categories") << "T"
                                      << "PTools.setParserIndex({a: 'A'}); PTools.setParserListColnect({});"
                                         "PTools.setCurrentScriptVariable(PTools.catName + '|')"
                                      << "variable" << "|";
    // The "[#]" inside the names is passed through unchanged.
    QTest::addRow("parser list") << "T" << "PTools.setParserList(['Goodreads[#].COM', 'Worldcat[#].COM'])"
                                 << "parserList" << "Goodreads[#].COM,Worldcat[#].COM";
    // Field template.
    QTest::addRow("year row") << "T" << "PTools.setFieldsSetTmp([{name: 'Year', idName: 'f1', type: 'TYPE_YEAR'}])"
                              << "template" << "0|f1|Year|0";
    // A type the host does not know becomes -1 and the row is kept. An empty object also gives a
    // row, with empty texts and not hidden, so the template has as many rows as the script passed.
    QTest::addRow("unknown kind, hidden")
        << "T" << "PTools.setFieldsSetTmp([{name: 'N', type: 'TYPE_X', isHide: true}, {}])" << "template"
        << "-1||N|1,-1|||0";
    // Values a detail step leaves.
    QTest::addRow("description") << "T" << "PTools.setDescription(['<dd>one<br />two</dd>\\n'])" << "description"
                                 << "one\ntwo";
    // An empty list does not wipe a description set earlier; the first text survives the second
    // call.
    QTest::addRow("empty description keeps")
        << "T" << "PTools.setDescription(['kept']); PTools.setDescription([])" << "description" << "kept";
    // Tags are stripped from each theme and the plain texts are joined with a comma and a space.
    QTest::addRow("themes") << "T" << "PTools.setTheme(['<b>Birds</b>', 'Ships'])" << "theme" << "Birds, Ships";
    // Tags go and entities are decoded, so "&amp;" arrives as a plain "&".
    QTest::addRow("country") << "T" << "PTools.setCountry('<i>France</i> &amp; co')" << "country" << "France & co";
    // The number 1 is kept as the text "1". Assigning null afterwards must leave the collected
    // pairs as they are.
    QTest::addRow("detail data") << "T" << "PTools.detailData = {a: 1, b: 'x'}; PTools.detailData = null"
                                 << "detailData" << "a=1,b=x";
    // No search index has been chosen, so the call returns an empty text; the bar shows that the
    // script ran to its end.
    QTest::addRow("search index kept") << "T" << "PTools.setCurrentScriptVariable(PTools.correctCurrentSearchIndex() + '|')"
                                       << "variable" << "|";
    // The three lists, pictures, titles and ids, belong together by position. Id '2' is in no list
    // and gives an empty title, while id '1' finds the picture 'i'.
    QTest::addRow("unknown item id") << "T"
                                     << "PTools.setAmazonCommonData(['i'], ['n'], ['1']);"
                                        "PTools.setCurrentScriptVariable(PTools.getTitleForItemID('2') + '|' +"
                                        " PTools.getImageUrlForItemID('1'))"
                                     << "variable" << "|i";
    QTest::addRow("utf16") << "T" << "PTools.setCurrentScriptVariable(PTools.utf16ToString('\\\\u0041b'))"
                           << "variable" << "Ab";
    QTest::addRow("three addresses") << "T" << "PTools.setRequest('a', 'b', 'c')" << "request3" << "c";
    // The response group is already percent-encoded, %2C being the comma. Service, version and
    // signature are empty, hence the three bars at the end.
    QTest::addRow("fixed properties") << "T"
                                      << "PTools.setCurrentScriptVariable([PTools.operation, PTools.responseGroup,"
                                         " PTools.service, PTools.version, PTools.signature].join('|'))"
                                      << "variable" << "ItemSearch|Small%2CImages|||";
}

void TestScriptHost::scriptInterface() {
    QFETCH(QString, parser);
    QFETCH(QString, js);
    QFETCH(QString, what);
    QFETCH(QString, expected);
    // Looking up a missing name in a const map gives an empty function, and calling that throws.
    // The check turns a mistyped name in a row into an ordinary test failure.
    QVERIFY(readers().contains(what));
    Script host;
    // Counting starts before the run. A script that throws leaves its value unset, which would
    // still match the rows that expect an empty text, so the absence of errors is checked on its
    // own.
    hxtest::WarningCounter errors(QStringLiteral("Script error:"));
    runJs(host, js, parser);
    QCOMPARE(errors.count(), 0);
    QCOMPARE(readers()[what](host), expected);
}

void TestScriptHost::oneArgumentRequestGivesEmptyTexts() {
    Script host;
    // The first call fills all three addresses, so the second has something to clear: with one
    // argument the other two become empty and must not keep 'b' and 'c'.
    runJs(host, "PTools.setRequest('a', 'b', 'c'); PTools.setRequest('u')");
    QCOMPARE(host.getRequest(), QString("u"));
    QCOMPARE(host.getRequest2(), QString(""));
    // An empty and a null QString compare equal, so the comparison above cannot tell them apart
    // and null is ruled out separately.
    QVERIFY(!host.getRequest2().isNull());
    QVERIFY(!host.getRequest3().isNull());
}

void TestScriptHost::timestampIsUtc() {
    Script host;
    // A fixed clock makes the result repeatable. Half an hour before the end of the year, a
    // conversion to a zone an hour or more east of UTC would change the hour, the day and the year
    // at once.
    host.setClock([] { return QDateTime(QDate(2026, 12, 31), QTime(23, 30, 5), Qt::UTC); });
    runJs(host, "PTools.setCurrentScriptVariable(PTools.timestamp)");
    // The colons are expected percent-encoded as %3A, so the text can go into a query as it is.
    QCOMPARE(host.getCurrentScriptVariable().toString(), QString("2026-12-31T23%3A30%3A05Z"));
}

// The rows give key, data and expected code as raw bytes. The keys run from 4 bytes to 131, which
// covers both sides of SHA-256's block of 64 bytes.
void TestScriptHost::rfc4231_data() {
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("mac");
    QTest::addRow("case 1") << QByteArray(20, '\x0b') << QByteArray("Hi There")
                            << QByteArray::fromHex("b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
    QTest::addRow("case 2") << QByteArray("Jefe") << QByteArray("what do ya want for nothing?")
                            << QByteArray::fromHex("5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    QTest::addRow("case 3") << QByteArray(20, '\xaa') << QByteArray(50, '\xdd')
                            << QByteArray::fromHex("773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe");
    QTest::addRow("case 4") << QByteArray::fromHex("0102030405060708090a0b0c0d0e0f10111213141516171819")
                            << QByteArray(50, '\xcd')
                            << QByteArray::fromHex("82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b");
    // A key longer than the 64-byte block is first hashed to 32 bytes. These 131 bytes take that
    // path; the shorter keys above are padded instead.
    QTest::addRow("case 6, long key") << QByteArray(131, '\xaa')
                                      << QByteArray("Test Using Larger Than Block-Size Key - Hash Key First")
                                      << QByteArray::fromHex(
                                             "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
    QTest::addRow("case 7") << QByteArray(131, '\xaa')
                            << QByteArray("This is a test using a larger than block-size key and a larger than "
                                          "block-size data. The key needs to be hashed before being used by the "
                                          "HMAC algorithm.")
                            << QByteArray::fromHex("9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2");
}

void TestScriptHost::rfc4231() {
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, mac);
    // Both sides are compared as hex so that a failure prints readable digits.
    QCOMPARE(Script::hmacSha256(key, data).toHex(), mac.toHex());
}

void TestScriptHost::signing_data() {
    QTest::addColumn<QString>("js");
    QTest::addColumn<QString>("expected");
    // The message comes first and the key second, the reverse of hmacSha256. The result is Base64
    // with its special characters percent-encoded: the closing "=" appears as %3D.
    QTest::addRow("Jefe") << "PTools.cryptoHMacSHA256('what do ya want for nothing?', 'Jefe')"
                          << "W9zBRr9gdU5qBCQmCJV1x1oAPwidJzmDnexYuWTsOEM%3D";
    // The argument is read as hex digits, not as text: 32 digits make 16 bytes, which Base64
    // writes as 22 characters and two "=".
    QTest::addRow("md5 digest") << "PTools.toBase64('d41d8cd98f00b204e9800998ecf8427e')"
                                << "1B2M2Y8AsgTpgAmY7PhCfg%3D%3D";
    // Spaces and colons between the digits are passed over, so this must give the same text as the
    // row above.
    QTest::addRow("separators skipped") << "PTools.toBase64('d4 1d:8c d9:8f 00 b2 04 e9 80 09 98 ec f8 42 7e')"
                                        << "1B2M2Y8AsgTpgAmY7PhCfg%3D%3D";
    // The bytes fb ff split into the six-bit values 62, 63 and 60, which Base64 writes as "+/8"
    // and pads with one "=". This one input therefore needs all three replacements.
    QTest::addRow("plus and slash") << "PTools.toBase64('fbff')" << "%2B%2F8%3D";
    QTest::addRow("empty") << "PTools.toBase64('')" << "";
}

void TestScriptHost::signing() {
    QFETCH(QString, js);
    QFETCH(QString, expected);
    Script host;
    runJs(host, "PTools.setCurrentScriptVariable(" + js + ")");
    QCOMPARE(host.getCurrentScriptVariable().toString(), expected);
}

// The lengths are chosen around the 64-byte block: 100 characters must be hashed first, and 64
// fill the block exactly and must not be. The non-ASCII row fails unless both sides turn text into
// the same bytes.
void TestScriptHost::signingAgreesWithPython_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("message");
    QTest::addRow("100 characters") << QString(100, 'k') << "GET\nwebservices.example\n/onca/xml\nA=1";
    QTest::addRow("64 characters") << QString(64, 'k') << "block-size key";
    QTest::addRow("non-ASCII") << QString::fromUtf8("clé ключ 鍵") << QString::fromUtf8("Grüße");
    QTest::addRow("empty key and text") << "" << "";
}

void TestScriptHost::signingAgreesWithPython() {
    QFETCH(QString, key);
    QFETCH(QString, message);
    QByteArray out;
    // The reference takes the key first, while cryptoHMacSHA256 below takes the message first. A
    // non-zero exit fails here, before any output is compared.
    QCOMPARE(hxtest::runPython("hmac_ref.py", {key, message}, &out), 0);
    // The reference prints plain Base64, so it gets the same encoding as the host's result. The
    // order of the replacements does not matter, since none of the inserted texts contains a
    // character that is still to be replaced.
    const QString reference = QString::fromLatin1(out.trimmed())
                                  .replace("+", "%2B")
                                  .replace("=", "%3D")
                                  .replace("/", "%2F");
    Script host;
    const QString mine = host.cryptoHMacSHA256(message, key);
    QCOMPARE(mine, reference);
    QVERIFY(!mine.contains('+') && !mine.contains('/') && !mine.contains('='));
}

void TestScriptHost::loopingStepStops() {
    Script host;
    OnlineSettings settings;
    // A short limit keeps the test quick; the endless loop below can only end by it.
    settings.scriptTimeLimitMs = 200;
    host.setOnlineSettings(settings);
    host.setScript(makeSet("parser.prh", {{"Init", {""}},
                                          {"Loop", {"while (true) {}"}},
                                          {"Next", {"PTools.setParserList(['ran'])"}}}));
    QElapsedTimer timer;
    timer.start();
    {
        hxtest::WarningCounter errors(QStringLiteral("Script error:"));
        host.setTypeOperation("Loop");
        QCOMPARE(errors.count(), 1);
        // The warning names the parser whose step was stopped, so a user can tell which script is
        // at fault.
        QVERIFY(errors.messages().first().contains("Loop"));
    }
    // Far above the 200 ms limit, so a slow machine does not fail the test but a step that is not
    // stopped in good time does.
    QVERIFY(timer.elapsed() < 5000);
    // The same host is used again: the interruption must not stay in force and end the next step
    // too.
    host.setTypeOperation("Next");
    QCOMPARE(host.getParserList(), QStringList{"ran"});
}

// Time the program spends waiting for a fetch a script asked for is not
// the script's: a 2 s limit lets a step wait 6 s for a reply.
void TestScriptHost::waitsAreNotScriptTime() {
    hxtest::HttpServer server;
    QVERIFY(server.start());
    server.setReply("/slow", {200, "text/plain", "page"});
    server.setReplyDelay("/slow", 6000);
    Script host;
    OnlineSettings settings;
    settings.scriptTimeLimitMs = 2000;
    allowServer(host, server, settings);
    hxtest::WarningCounter errors(QStringLiteral("Script error:"));
    // The "!" is added by the script after the fetch returns. Had the 6 s counted against the 2 s
    // limit, the run would have been ended before this and the variable would not hold "page!".
    runJs(host, QStringLiteral("var p = PTools.makeGetRequest('%1'); PTools.setCurrentScriptVariable(p + '!')")
                    .arg(server.url("/slow")));
    QCOMPARE(errors.count(), 0);
    QCOMPARE(host.getCurrentScriptVariable().toString(), QString("page!"));
}

// A fetch goes to the address the connection gate resolved and checked for
// its name: the server sees the name in the Host header, and a TLS
// certificate is checked against the name, not the address.
void TestScriptHost::pinnedRequestsKeepTheName_data() {
    QTest::addColumn<QString>("certified"); // the name the site's certificate carries; "": plain http
    QTest::addColumn<bool>("reached");
    QTest::addRow("http") << "" << true;
    QTest::addRow("https, certificate of the name") << "hx-pinned.test" << true;
    QTest::addRow("https, certificate of another name") << "other.test" << false;
}

void TestScriptHost::pinnedRequestsKeepTheName() {
    QFETCH(QString, certified);
    QFETCH(bool, reached);
    hxplatform::NetworkAccess nam(hxplatform::ReplyKind::Page);
    QStringList asked;
    // Any name resolves to this computer, so no real DNS is needed, and each lookup is recorded
    // for the check in the fetch below.
    hxplatform::ConnectionGate::instance().setResolver([&asked](const QString& name) {
        asked << name; // the lookup waits for this thread, so nothing else touches the list meanwhile
        return QList<QHostAddress>{QHostAddress(QStringLiteral("127.0.0.1"))};
    });
    // The name leads to a loopback address, which is refused unless the host is listed.
    const hxplatform::ListedHostsRegistration listed({QStringLiteral("hx-pinned.test")});
    // The destructor takes the resolver back even when a failed check returns early. It is
    // declared after the list the resolver writes to, so it is destroyed first and the gate does
    // not keep a reference to a list that is gone.
    struct Restore {
        ~Restore() { hxplatform::ConnectionGate::instance().setResolver(nullptr); }
    } restore;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    const auto fetch = [&](const QString& address) {
        QNetworkRequest request{QUrl(address)};
        QNetworkReply* reply = nam.get(request);
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 20000);
        // Body and error are copied out before the reply is deleted, because the checks further
        // down need them after that.
        body = reply->readAll();
        error = reply->error();
        delete reply;
        // Exactly one lookup, for the bare name without port: the request must not resolve the
        // name again after the gate has checked it.
        QCOMPARE(asked, QStringList{QStringLiteral("hx-pinned.test")});
    };
    if (certified.isEmpty()) {
        hxtest::HttpServer server;
        QVERIFY(server.start());
        server.setReply("/p", {200, "text/plain", "pinned"});
        fetch(QStringLiteral("http://hx-pinned.test:%1/p?q=1").arg(server.port()));
        QCOMPARE(body, QByteArray("pinned"));
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(server.requests().at(0).path, QByteArray("/p?q=1"));
        QCOMPARE(server.requests().at(0).headers.value("host"),
                 QStringLiteral("hx-pinned.test:%1").arg(server.port()).toUtf8());
        return;
    }
    // The TLS rows serve a file from a folder of their own through a site whose certificate
    // carries the name in "certified".
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("site"));
    QFile file(dir.path() + "/site/f.txt");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("secure");
    file.close();
    hxtest::HttpsSite site(dir.path() + "/site", certified);
    QVERIFY(site.start());
    fetch(QStringLiteral("https://hx-pinned.test:%1/f.txt").arg(site.port));
    // The address is the same in both TLS rows and only the certificate differs. With other.test
    // the handshake must fail, giving an error and no body.
    QCOMPARE(error == QNetworkReply::NoError, reached);
    QCOMPARE(body, reached ? QByteArray("secure") : QByteArray());
}

// A script reaches the web, not this computer or its network: the refusal
// comes before any request, for addresses and for names that stand for
// them, and only the hosts the user listed are let through.
void TestScriptHost::localAddressesRefused_data() {
    QTest::addColumn<QString>("address"); // %1: the port of a local server nobody listed
    // The host as the refusal text shows it: in lower case and, for IPv6, without the brackets.
    QTest::addColumn<QString>("host");
    QTest::addRow("127.0.0.1 on another port") << "http://127.0.0.1:%1/page" << "127.0.0.1";
    QTest::addRow("localhost") << "http://localhost:%1/page" << "localhost";
    QTest::addRow("LOCALHOST, https") << "https://LOCALHOST:%1/page" << "localhost";
    QTest::addRow("[::1]") << "http://[::1]:%1/page" << "::1";
    // Addresses without %1 have no test server behind them. None is needed, since the refusal
    // comes before a connection is tried.
    QTest::addRow("10.0.0.1") << "http://10.0.0.1/page" << "10.0.0.1";
    QTest::addRow("172.16.5.4") << "http://172.16.5.4/" << "172.16.5.4";
    QTest::addRow("192.168.1.1") << "http://192.168.1.1/" << "192.168.1.1";
    QTest::addRow("169.254.169.254") << "http://169.254.169.254/latest/meta-data/" << "169.254.169.254";
    QTest::addRow("0.0.0.0") << "http://0.0.0.0:%1/page" << "0.0.0.0";
    QTest::addRow("127.1.2.3") << "http://127.1.2.3:%1/page" << "127.1.2.3";
    QTest::addRow("[fd12::1]") << "http://[fd12::1]/" << "fd12::1";
    QTest::addRow("[fe80::1]") << "http://[fe80::1]/" << "fe80::1";
    // An IPv4 address written inside an IPv6 one still stands for this computer. The refusal shows
    // it in the form it was given.
    QTest::addRow("[::ffff:127.0.0.1]") << "http://[::ffff:127.0.0.1]:%1/page" << "::ffff:127.0.0.1";
    QTest::addRow("[::127.0.0.1], IPv4-compatible") << "http://[::127.0.0.1]:%1/page" << "::127.0.0.1";
    QTest::addRow("100.64.0.1, carrier-grade NAT") << "http://100.64.0.1/" << "100.64.0.1";
    QTest::addRow("224.0.0.1, multicast") << "http://224.0.0.1/" << "224.0.0.1";
    QTest::addRow("[ff02::1], multicast") << "http://[ff02::1]/" << "ff02::1";
}

void TestScriptHost::localAddressesRefused() {
    QFETCH(QString, address);
    QFETCH(QString, host);
    // Two servers run on this computer and only this one is listed, so a row that names the
    // other's port shows that the listing does not open the whole computer.
    hxtest::HttpServer listed;
    QVERIFY(listed.start());
    listed.setReply("/page", {200, "text/plain", "listed"});
    hxtest::HttpServer other; // on this computer, not listed
    QVERIFY(other.start());
    other.setReply("/page", {200, "text/plain", "secret"});
    Script script;
    allowServer(script, listed);
    // Rows without a place for the port are used as they are, since arg logs a warning when there
    // is nothing to replace.
    const QString url = address.contains("%1") ? address.arg(other.port()) : address;
    QElapsedTimer timer;
    timer.start();
    runJs(script, QStringLiteral("PTools.setCurrentScriptVariable(PTools.makeGetRequest('%1'))").arg(url));
    // The script gets the refusal as the text of the page and goes on running; nothing is thrown.
    QCOMPARE(script.getCurrentScriptVariable().toString(), hxplatform::localAddressRefusal(host));
    QVERIFY2(timer.elapsed() < 5000, "hang guard");
    // An item page, a rating page and a picture a script names are refused
    // alike.
    script.getCountry(url);
    script.getRating(url);
    script.getImg(url);
    QVERIFY(script.getPres().images.isEmpty());
    // A short wait lets a request that was sent after all arrive, so that the empty list below
    // means something.
    QTest::qWait(50);
    QVERIFY(other.requests().isEmpty());
    // The listed server is reached.
    runJs(script, QStringLiteral("PTools.setCurrentScriptVariable(PTools.makeGetRequest('%1'))").arg(listed.url("/page")));
    // The counter-check: the same call with a listed address brings the page, so the refusals
    // above do not come from fetching being broken altogether.
    QCOMPARE(script.getCurrentScriptVariable().toString(), QString("listed"));
}

// Waits count against a run's overall limit: a script that fetches in a
// loop ends at that limit with the error.
void TestScriptHost::wallLimitStopsFetchLoop() {
    hxtest::HttpServer server;
    QVERIFY(server.start());
    server.setReply("/slow", {200, "text/plain", "page"});
    // At 200 ms a fetch, about seven fit into the 1500 ms limit (1500 / 200 = 7.5); the bound of 9
    // below leaves some room.
    server.setReplyDelay("/slow", 200);
    Script script;
    OnlineSettings settings;
    settings.scriptWallLimitMs = 1500;
    allowServer(script, server, settings);
    QElapsedTimer timer;
    timer.start();
    {
        hxtest::WarningCounter errors(QStringLiteral("Script error:"));
        // The count is stored after each fetch, so it can still be read once the endless loop has
        // been cut off.
        runJs(script, QStringLiteral("var n = 0; while (true) { PTools.makeGetRequest('%1'); "
                                     "PTools.setCurrentScriptVariable(++n); }")
                          .arg(server.url("/slow")));
        QCOMPARE(errors.count(), 1);
    }
    const qint64 elapsed = timer.elapsed();
    // The lower bound shows that the run was ended by the limit and not by an early error, with
    // 100 ms of slack for timers. The upper one only guards against a hang.
    QVERIFY2(elapsed >= 1400 && elapsed < 15000, qPrintable(QString::number(elapsed)));
    QVERIFY(server.requestCount("/slow") <= 9);
    QVERIFY(script.getCurrentScriptVariable().toInt() >= 1);
    // The next run has its own time.
    runJs(script, "PTools.setCurrentScriptVariable('next')");
    QCOMPARE(script.getCurrentScriptVariable().toString(), QString("next"));
}

// Stopping the scripts (the look-up dialogs' Cancel) ends the wait a
// script is in, and its run, at once.
void TestScriptHost::stopEndsTheWait() {
    hxtest::HttpServer server;
    QVERIFY(server.start());
    server.setReply("/slow", {200, "text/plain", "page"});
    // The reply takes longer than the 7 s allowed below, so passing in time is possible only if
    // the wait itself is cut short.
    server.setReplyDelay("/slow", 8000);
    Script script;
    allowServer(script, server);
    // Stopped once the first fetch has reached the server.
    QObject::connect(&server, &hxtest::HttpServer::requestReceived, &server, [] { ScriptSandbox::stopRuns(); });
    QElapsedTimer timer;
    timer.start();
    {
        hxtest::WarningCounter errors(QStringLiteral("was stopped"));
        // The second fetch and the setter are there to show that the whole run ends, not just the
        // first wait: one request reaches the server and "went on" is never stored.
        runJs(script, QStringLiteral("PTools.makeGetRequest('%1'); PTools.makeGetRequest('%1'); "
                                     "PTools.setCurrentScriptVariable('went on')")
                          .arg(server.url("/slow")));
        QCOMPARE(errors.count(), 1);
    }
    QVERIFY2(timer.elapsed() < 7000, qPrintable(QString::number(timer.elapsed()))); // before the 8 s reply
    QVERIFY(script.getCurrentScriptVariable().toString() != QString("went on"));
    QCOMPARE(server.requestCount("/slow"), 1);
    ScriptSandbox::stopRuns(); // no script runs: nothing happens
    // The stop above came while nothing was running. It must not be saved up and end this run
    // instead.
    runJs(script, "PTools.setCurrentScriptVariable('next')");
    QCOMPARE(script.getCurrentScriptVariable().toString(), QString("next"));
}

void TestScriptHost::deferredDeletionIgnored() {
    // On the heap, because a deletion started by the script would be valid for such an object; the
    // pointer turns null if that happens.
    QPointer<Script> host = new Script;
    // Each call has its own try, so one that throws because the function is not offered does not
    // keep the next from being tried.
    runJs(*host, "try { PTools.deleteLater() } catch (e) {}; try { PTools.destroy() } catch (e) {};"
                 "try { PTools.destroy(0) } catch (e) {}");
    // A deferred deletion waits until its event is handled. Sending such events by hand makes one
    // that was queued take effect now, before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::qWait(10);
    QVERIFY(host);
    // Beyond still existing, the host must still be able to run a script.
    runJs(*host, "PTools.setParserList(['alive'])");
    QCOMPARE(host->getParserList(), QStringList{"alive"});
    delete host;
}

void TestScriptHost::selfStartingStepStops() {
    Script host;
    hxtest::WarningCounter errors(QStringLiteral("nested too deep"));
    // The step starts itself before it does anything else, so the calls nest until the host
    // refuses the next one with a single warning. The levels then return in turn and carry on
    // after the call, which is why "back" is set.
    runJs(host, "PTools.setTypeOperation('T'); PTools.setParserList(['back'])");
    QCOMPARE(errors.count(), 1);
    QCOMPARE(host.getParserList(), QStringList{"back"});
}

void TestScriptHost::sandboxOffersNothingElse() {
    Script host;
    // typeof gives "undefined" for a name that does not exist instead of throwing, so all six
    // names can be asked in one expression.
    runJs(host, "PTools.setCurrentScriptVariable([typeof console, typeof XMLHttpRequest, typeof print,"
                " typeof require, typeof Qt, typeof fetch].join(','))");
    QCOMPARE(host.getCurrentScriptVariable().toString(),
             QString("undefined,undefined,undefined,undefined,undefined,undefined"));
}

void TestScriptHost::htmlValuesFetchNothing_data() {
    QTest::addColumn<QString>("setter");
    QTest::addColumn<bool>("pipe");
    QTest::addRow("country, file") << "setCountry" << false;
    QTest::addRow("country, pipe") << "setCountry" << true;
    QTest::addRow("themes, file") << "setTheme" << false;
    QTest::addRow("themes, pipe") << "setTheme" << true;
}

// A script's HTML value becomes plain text without the host reading the
// files or pipes it names.
void TestScriptHost::htmlValuesFetchNothing() {
    QFETCH(QString, setter);
    QFETCH(bool, pipe);
    // The traps supply a file or a pipe as the target and record whether anything opened it.
    hxtest::ResourceTraps traps;
    QVERIFY(traps.isValid());
    const QString target = traps.target(pipe);
    // The target stands in two places, a style sheet link and a background picture, and arg fills
    // both. The HTML uses double quotes only, since it is put into a single-quoted script string
    // below.
    const QString value = QStringLiteral("<html><head><link rel=\"stylesheet\" href=\"%1\"></head><body>"
                                         "<p style=\"background-image: url(%1)\">France</p></body></html>")
                              .arg(target);
    Script host;
    QElapsedTimer timer;
    timer.start();
    // setTheme takes a list and setCountry a text, hence "[v]" or "v". The value is put in front
    // after arg has run, so percent signs in it are not taken for places to fill.
    runJs(host, QStringLiteral("PTools.%1(%2)").arg(setter, setter == "setTheme" ? "[v]" : "v").prepend(
                    "var v = '" + value + "'; "));
    // Reading from a pipe that nobody writes to can block, so a fetch would show as lost time as
    // well as in the traps.
    QVERIFY(timer.elapsed() < 2000);
    QVERIFY(!traps.pipeReleased());
    QCOMPARE(traps.opens(), 0);
    // Only the paragraph's text remains; neither the head nor the style leaves anything in the
    // value.
    QCOMPARE(setter == "setTheme" ? host.getThemeText() : host.getCountryText(), QString("France"));
}

HX_TEST(TestScriptHost)
#include "tst_scripthost.moc"
