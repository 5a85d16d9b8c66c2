// The toolbox the dialogs' own scripts call: string helpers, checked
// values, image fetches and the value setters.
#include "online/CParserTools.h"
#include "online/ScriptSandbox.h"
#include "tests/online/OnlineFixture.h"

#include <QJSEngine>
#include <QPointer>
#include <QNetworkAccessManager>
#include <QSignalSpy>

using namespace onlinetest;

namespace {

// Numbers and booleans come back as text, so the tables need string columns only. A script that
// fails yields its error text, which then shows up in the failed comparison.
QString eval(CParserTools& tools, const QString& js) {
    return tools.jsEngine().run(js, QStringLiteral("test")).toString();
}

// The tools of a dialog: image managers wired as the dialogs wire them,
// with settings that list `server` among the hosts fetches may reach.
struct Tools {
    explicit Tools(const hxtest::HttpServer& server) {
        listServer(settings, server);
        tools.dataFile = &df;
        tools.imgManager = new QNetworkAccessManager(&tools);
        tools.imgManager2 = new QNetworkAccessManager(&tools);
        QObject::connect(tools.imgManager, &QNetworkAccessManager::finished, &tools, &CParserTools::imreplyFinished);
        QObject::connect(tools.imgManager2, &QNetworkAccessManager::finished, &tools,
                         &CParserTools::imreplyFinished2);
    }
    // The order of these members matters: df takes the address of settings, and tools points to
    // df. Members are destroyed in reverse, so tools and the two managers it owns go first.
    CAppSettings settings{nullptr, nullptr};
    CDataFile df{nullptr, &settings, false};
    CParserTools tools;
};

} // namespace

// Most tests run a line of script through eval() and then look at the result or at foundValues.
// The image tests call the toolbox from C++ against a local server, and the last group checks what
// scripts cannot reach.
class TestParserTools : public QObject {
    Q_OBJECT
private slots:
    void strings_data();
    void strings();
    void images();
    void refusedImage();
    void ahrefPictures();
    void setterKeys();
    void setters_data();
    void setters();
    void inputsNotForScripts();
    void widgetNotForScripts_data();
    void widgetNotForScripts();
};

void TestParserTools::strings_data() {
    QTest::addColumn<QString>("js");
    QTest::addColumn<QString>("result");
    // Case rules.
    QTest::addRow("contains, case counts") << "PTools.strContains('Abc', 'a')" << "false";
    QTest::addRow("contains, 1 ignores case") << "PTools.strContains('Abc', 'a', 1)" << "true";
    QTest::addRow("contains, 0 counts case") << "PTools.strContains('Abc', 'a', 0)" << "false";
    // startsWith, endsWith and chrIsDigit answer with a number, 1 or 0, where strContains and
    // isAddVal give true or false.
    QTest::addRow("starts, case ignored") << "PTools.startsWith('Hello', 'he')" << "1";
    QTest::addRow("ends, case ignored") << "PTools.endsWith('Hello', 'LO')" << "1";
    QTest::addRow("replace, case ignored") << "PTools.replace('aAa', 'a', 'b')" << "bbb";
    QTest::addRow("checked value, case ignored") << "PTools.addCheckVal('k', 'x'); PTools.isAddVal('k', 'X')" << "true";
    // The closing 1 has the opposite sense from the one in strContains: there it makes the
    // comparison ignore case, here it makes case count.
    QTest::addRow("checked value, 1 counts case") << "PTools.addCheckVal('k', 'x'); PTools.isAddVal('k', 'X', 1)"
                                                  << "false";
    // Positions.
    QTest::addRow("indexOf") << "PTools.indexOf('abab', 'ab')" << "0";
    // From index 1 the text reads "bab", so the next match begins at index 2 of the whole string.
    QTest::addRow("indexOf from 1") << "PTools.indexOf('abab', 'ab', 1)" << "2";
    QTest::addRow("indexOf case") << "PTools.indexOf('Ab', 'a')" << "-1";
    // An index equal to the length, a negative one and any index into an empty text all give an
    // empty string. The bars in the script keep the three empty results apart.
    QTest::addRow("strAt past the end") << "PTools.strAt('abc', 3) + '|' + PTools.strAt('abc', -1) + '|' +"
                                           " PTools.strAt('', 0)"
                                        << "||";
    QTest::addRow("strMid") << "PTools.strMid('abcdef', 2) + '|' + PTools.strMid('abc', 5)" << "cdef|";
    // Negative lengths are not treated alike: strLeft returns the whole text, while truncate, two
    // rows below, empties it.
    QTest::addRow("strLeft negative") << "PTools.strLeft('abc', -1)" << "abc";
    QTest::addRow("strChop too much") << "PTools.strChop('abc', 5) + '|'" << "|";
    QTest::addRow("truncate negative") << "PTools.truncate('abc', -1) + '|'" << "|";
    // Splitting.
    QTest::addRow("splitSize drops empties") << "PTools.splitSize(',', 'a,,b')" << "2";
    QTest::addRow("splitSize mode 0") << "PTools.splitSize(',', 'a,,b', 0)" << "3";
    // With empty parts kept, an empty text still counts as one empty part.
    QTest::addRow("splitSize empty, mode 0") << "PTools.splitSize(',', '', 0)" << "1";
    // Mode 2 does not fall back to one of the other modes: it gives no parts at all.
    QTest::addRow("splitSize mode 2") << "PTools.splitSize(',', 'a,,b', 2)" << "0";
    QTest::addRow("splitAt") << "PTools.splitAt('a,,b', ',', 1)" << "b";
    // Mode 0 keeps the empty part between the commas, so index 1 is that part. Without the mode,
    // empty parts are dropped first and index 1 is "b".
    QTest::addRow("splitAt mode 0") << "PTools.splitAt('a,,b', ',', 1, 0) + '|'" << "|";
    QTest::addRow("splitAt outside") << "PTools.splitAt('a,b', ',', 5) + PTools.splitAt('a,b', ',', -1) + '|'" << "|";
    // Numbers and digits.
    QTest::addRow("strNumOnly") << "PTools.strNumOnly('EUR 1.234,50 net')" << "1.234,50";
    QTest::addRow("digit") << "PTools.chrIsDigit('7a')" << "1";
    QTest::addRow("Arabic-Indic digit") << QString::fromUtf8("PTools.chrIsDigit('\u0663 items')") << "1";
    // The script adds the two results, and 0 + 0 gives "0" only if both are numbers; strings would
    // join to "00". One half is a numeric character but no decimal digit, unlike the Arabic-Indic
    // three above.
    QTest::addRow("not a digit") << QString::fromUtf8("PTools.chrIsDigit('\u00bd') + PTools.chrIsDigit('')") << "0";
    // Slots.
    QTest::addRow("slot taken once") << "PTools.strSave(7, 'x'); PTools.strGet(7) + '|' + PTools.strGet(7)" << "x|";
    QTest::addRow("plain text without a page") << "PTools.getPlainText(0) + PTools.getPlainText() + '|'" << "|";
}

void TestParserTools::strings() {
    QFETCH(QString, js);
    QFETCH(QString, result);
    // A new toolbox for each row keeps checked values and saved slots from leaking into the next
    // one.
    CParserTools tools;
    QCOMPARE(eval(tools, js), result);
}

void TestParserTools::images() {
    hxtest::HttpServer server;
    QVERIFY(server.start());
    server.setReply("/a.png", {200, "image/png", hxtest::pngBytes(4, 4)});
    server.setReply("/b.png", {200, "image/png", hxtest::pngBytes(6, 6)});
    Tools t(server);
    QSignalSpy loaded(&t.tools, &CParserTools::loadedImage);
    t.tools.getImg(server.url("/a.png"));
    t.tools.getImg(server.url("/missing.png"));
    t.tools.getImg2(server.url("/b.png"));
    // All three requests count from the moment they are made, before the event loop has delivered
    // any reply, and the one with no picture behind it counts as well.
    QCOMPARE(t.tools.pendingImages, 3);
    // One signal stands for the whole batch: it must come when the last request has ended, not
    // once per image. The wait after it gives a second signal time to show itself.
    QTRY_COMPARE(loaded.count(), 1);
    QTest::qWait(200);
    QCOMPARE(loaded.count(), 1);
    // The failed fetch lowers the pending count like the others but adds no picture, hence two
    // pictures from three requests.
    QCOMPARE(t.tools.foundImages.size(), 2);
    QCOMPARE(t.tools.pendingImages, 0);
}

void TestParserTools::refusedImage() {
    hxtest::HttpServer server;
    QVERIFY(server.start());
    server.setReply("/a.png", {200, "image/png", hxtest::pngBytes()});
    Tools t(server);
    QSignalSpy loaded(&t.tools, &CParserTools::loadedImage);
    t.tools.getImg(server.url("/a.png"));
    t.tools.getImg("file:///usr/share/pixmaps/debian-logo.png");
    QCOMPARE(loaded.count(), 0); // the refused one ends later, like a failed request
    QTRY_COMPARE(loaded.count(), 1);
    QTest::qWait(200);
    QCOMPARE(loaded.count(), 1);
    // The refused address takes part in the count without leaving a picture, and the server sees a
    // single request. The signal has to wait for both to end.
    QCOMPARE(t.tools.foundImages.size(), 1);
    QCOMPARE(server.requests().size(), 1);
}

void TestParserTools::ahrefPictures() {
    hxtest::HttpServer server;
    QVERIFY(server.start());
    server.setReply("/2.png", {200, "image/png", hxtest::pngBytes()});
    Tools t(server);
    CParserTools& tools = t.tools;
    tools.appendToAhrefpx(); // no links: nothing
    tools.ahrefi = QStringList{server.url("/1.png"), server.url("/2.png")};
    // Each call takes the last link off the list and fetches it, so /2.png goes and /1.png stays.
    // The checks follow without any wait: the call returns only once the picture is there.
    tools.appendToAhrefpx();
    QCOMPARE(server.requestCount("/2.png"), 1);
    QCOMPARE(server.requestCount("/1.png"), 0);
    QCOMPARE(tools.ahrefi, QStringList{server.url("/1.png")});
    QCOMPARE(tools.ahrefpx.size(), 1);
    // A refused link is used up as well, though it brings no picture and no request; left in the
    // list, it would be taken again on the next call.
    tools.ahrefi = QStringList{"file:///etc/hostname"};
    tools.appendToAhrefpx();
    QVERIFY(tools.ahrefi.isEmpty());
    QCOMPARE(tools.ahrefpx.size(), 1);
    QCOMPARE(server.requests().size(), 1);
}

// Every script setter stores under its own display name.
void TestParserTools::setterKeys() {
    // The two lists are matched by index, so a new setter needs its key at the same place. The
    // last check also holds valueNames() to this very order, with the two input names at the end.
    const QStringList setters{
        "setTitle", "setFormat", "setRating", "setAddAuthor", "setPages", "setPublisher", "setEdition", "setYear",
        "setDate", "setLang", "setIsbn", "setDescr", "setPrice", "setCountry", "setWeight", "setSize", "setCode",
        "setSeries", "setPerforations", "setDenomination", "setColor", "setEmission", "setPrinting", "setPrintRun",
        "setFaceValue", "setThemes", "setIssuedOn", "setLastIssueDate", "setDistribution", "setCompositions",
        "setMintage", "setEdgeVariety", "setCompositionDetails", "setVariants", "setUsage", "setParts",
        "setMinifigures", "setCompany", "setManufacturer", "setLocation", "setArtist", "setSubtype", "setType",
        "setRarity", "setSet", "setGame", "setNumber", "setSubject", "setBrand", "setBeverage", "setUse",
        "setProductLine"};
    const QStringList keys{
        "Title", "Format", "Rating", "Authors", "Pages", "Publisher", "Edition", "Year", "Date", "Language",
        "ISBN / ID", "Description", "Price", "Country", "Weight", "Size", "Code", "Series", "Perforations",
        "Denomination", "Color", "Emission", "Printing", "Print run", "Face value", "Themes", "Issued on",
        "Last issue date", "Distribution", "Composition", "Mintage", "Edge Variety", "Composition Details",
        "Variants", "Usage", "Parts", "Minifigures", "Company", "Manufacturer", "Location", "Artist", "Subtype",
        "Type", "Rarity", "Set", "Game", "Number", "Subject", "Brand", "Beverage", "Use", "Product Line"};
    QCOMPARE(setters.size(), keys.size());
    for (int i = 0; i < setters.size(); ++i) {
        // Starting empty each time lets the key list be compared whole: a setter that wrote a
        // second key would be noticed. The numbered value, "v0", "v1" and so on, ties each result
        // to its own call.
        CParserTools tools;
        // eval() does not fail on a script error, so the warnings are counted to catch a setter
        // that scripts cannot call.
        hxtest::WarningCounter errors(QStringLiteral("Script error:"));
        eval(tools, "PTools." + setters[i] + "('v" + QString::number(i) + "')");
        QCOMPARE(errors.count(), 0);
        QCOMPARE(tools.foundValues.keys(), QStringList{keys[i]});
        QCOMPARE(tools.foundValues.value(keys[i]), "v" + QString::number(i));
    }
    QCOMPARE(CParserTools::valueNames(), QStringList(keys) << "Input Title" << "Input Code");
}

void TestParserTools::setters_data() {
    QTest::addColumn<QString>("js");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addRow("second title wins") << "PTools.setTitle('A'); PTools.setTitle('B')" << "Title" << "B";
    // Numbers above 5 are cut to 5, while 4.5 stays as given. A text that is no number, like "3
    // stars", is stored unchanged.
    QTest::addRow("rating 7") << "PTools.setRating('7')" << "Rating" << "5";
    QTest::addRow("rating 5") << "PTools.setRating('5')" << "Rating" << "5";
    QTest::addRow("rating 4.5") << "PTools.setRating('4.5')" << "Rating" << "4.5";
    QTest::addRow("rating text") << "PTools.setRating('3 stars')" << "Rating" << "3 stars";
    // Authors share one value with commas between them, so the comma inside a name is taken out
    // before it is added.
    QTest::addRow("two authors") << "PTools.setAddAuthor('Smith, John'); PTools.setAddAuthor('Doe')" << "Authors"
                                 << "Smith John, Doe";
    QTest::addRow("repeat, case ignored") << "PTools.setAddAuthor('Doe'); PTools.setAddAuthor('doe')" << "Authors"
                                          << "Doe";
    QTest::addRow("repeat allowed") << "PTools.setAddAuthor('Doe'); PTools.setAddAuthor('Doe', false)" << "Authors"
                                    << "Doe, Doe";
    // The repeat check looks for the name as it was passed, "Smith, John", but the stored form is
    // "Smith John". The two do not match, so the name is added again.
    QTest::addRow("comma name not recognised")
        << "PTools.setAddAuthor('Smith, John'); PTools.setAddAuthor('Smith, John')" << "Authors"
        << "Smith John, Smith John";
    QTest::addRow("singular key") << "PTools.setCompositions('bronze')" << "Composition" << "bronze";
    QTest::addRow("empty kept") << "PTools.setIsbn('')" << "ISBN / ID" << "";
}

void TestParserTools::setters() {
    QFETCH(QString, js);
    QFETCH(QString, key);
    QFETCH(QString, value);
    CParserTools tools;
    eval(tools, js);
    // value() gives an empty string for an absent key, so the row with an empty ISBN would pass
    // without this check even if nothing had been stored.
    QVERIFY(tools.foundValues.contains(key));
    QCOMPARE(tools.foundValues.value(key), value);
}

void TestParserTools::inputsNotForScripts() {
    CParserTools tools;
    hxtest::WarningCounter errors(QStringLiteral("Script error:"));
    // The input setters work from C++, as the calls below show, but are not part of what a script
    // sees, so this must end in one script error.
    eval(tools, "PTools.setInputTitle('x')");
    QCOMPARE(errors.count(), 1);
    tools.setInputTitle("typed");
    tools.setInputCode("123");
    QCOMPARE(tools.foundValues.value("Input Title"), QString("typed"));
    QCOMPARE(tools.foundValues.value("Input Code"), QString("123"));
}

void TestParserTools::widgetNotForScripts_data() {
    QTest::addColumn<QString>("js");
    QTest::addRow("style sheet") << "PTools.setStyleSheet('QWidget { background: url(/etc/hostname) }')";
    QTest::addRow("show") << "PTools.show()";
    QTest::addRow("close") << "PTools.close()";
    QTest::addRow("deferred deletion") << "PTools.deleteLater()";
    QTest::addRow("destroy") << "PTools.destroy()";
    QTest::addRow("reply handler") << "PTools.imreplyFinished(null)";
    QTest::addRow("second reply handler") << "PTools.imreplyFinished2(null)";
    // The length of a string is no function, so this script fails whether or not the assignment
    // took effect. What decides the row is the object name compared afterwards.
    QTest::addRow("object name") << "PTools.objectName = 'x'; PTools.objectName.length()";
    // If the assignment took hold, the second call would run the empty function and raise no
    // error, and the test would fail on isError().
    QTest::addRow("replaced function")
        << "PTools.setStyleSheet = function () {}; PTools.setStyleSheet('QWidget { color: red }')";
    // A script that takes over the ways of calling a function sees no more
    // of the toolbox than before.
    QTest::addRow("captured call")
        << "var seen = []; Function.prototype.apply = function (t) { seen.push(t) };"
           "Function.prototype.call = Function.prototype.apply; Function.prototype.bind = Function.prototype.apply;"
           "PTools.strSize('ab'); PTools.setTitle('t'); seen.forEach(function (t) { t.setStyleSheet('x') });"
           "seen[0].show()";
}

// The toolbox is a widget, but its scripts reach only the script interface:
// widget calls fail with an error and leave the widget as it was.
void TestParserTools::widgetNotForScripts() {
    QFETCH(QString, js);
    // The guarded pointer turns null if a script manages to delete the widget, so the check below
    // does not touch freed memory.
    QPointer<CParserTools> tools = new CParserTools;
    tools->setObjectName("tools");
    QVERIFY(tools->jsEngine().run(js, QStringLiteral("test")).isError());
    // deleteLater() merely posts an event. It has to be delivered here, or the pointer check would
    // pass with a deletion still waiting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(tools);
    QCOMPARE(tools->styleSheet(), QString());
    QVERIFY(!tools->isVisible());
    QCOMPARE(tools->objectName(), QString("tools"));
    QCOMPARE(eval(*tools, "PTools.strSize('abc')"), QString("3"));
    delete tools;
}

HX_TEST(TestParserTools)
#include "tst_parsertools.moc"
