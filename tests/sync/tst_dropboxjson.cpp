// The cloud client's JSON reader and writer, and the file and account
// records built on it.
#include "tests/common/HxTest.h"
#include "tests/common/LargeJson.h"
#include "tests/common/PeakMemory.h"

#include "sync/QDropboxFileInfo.h"
#include "sync/QDropboxJson.h"

#include <QElapsedTimer>

// QTest::addColumn and QFETCH carry values as Qt metatypes, so the enum must be declared as one
// before its first use in a column. The macro has to stand outside any namespace or class.
Q_DECLARE_METATYPE(QDropboxJson::ValueType)

class TestDropboxJson : public QObject {
    Q_OBJECT
private slots:
    // Each row gives a text, a key to look up, the type expected there and the text written back.
    // The writer sorts an object's keys and sets one blank after each colon and comma, while
    // numbers, strings and arrays keep their source text. Expected texts therefore differ from the
    // input mainly in key order and spacing.
    void parse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QDropboxJson::ValueType>("type");
        QTest::addColumn<QString>("written"); // strContent after the parse

        // Shapes of a whole text
        QTest::addRow("pair of braces") << "{}" << true << "" << QDropboxJson::OtherValue << "{}";
        // A bare array is stored under the made-up key "_anonArray" and written as an object
        // holding that key. The written form therefore never begins with a bracket, even though
        // the input did.
        QTest::addRow("pair of brackets") << "[]" << true << "_anonArray" << QDropboxJson::ArrayValue
                                          << "{\"_anonArray\": []}";
        // A number beyond 64 bits keeps its text, whichever its sign
        QTest::addRow("long number in a bare array") << "[123123123123123123123123123123]" << true << "_anonArray"
                                                     << QDropboxJson::ArrayValue
                                                     << "{\"_anonArray\": [123123123123123123123123123123]}";
        QTest::addRow("long negative number in a bare array")
            << "[-123123123123123123123123123123]" << true << "_anonArray" << QDropboxJson::ArrayValue
            << "{\"_anonArray\": [-123123123123123123123123123123]}";
        QTest::addRow("longer number in a bare array")
            << "[237462374673276894279832749832423479823246327846]" << true << "_anonArray"
            << QDropboxJson::ArrayValue << "{\"_anonArray\": [237462374673276894279832749832423479823246327846]}";
        QTest::addRow("longer negative number in a bare array")
            << "[-237462374673276894279832749832423479823246327846]" << true << "_anonArray"
            << QDropboxJson::ArrayValue << "{\"_anonArray\": [-237462374673276894279832749832423479823246327846]}";
        // Thirty digits fit no integer type and would be rounded in a double. The value is typed
        // as a float but written from its source text, so no digit is lost on the way through.
        QTest::addRow("long negative number in an object") << "{\"a\": -123123123123123123123123123123}" << true
                                                           << "a" << QDropboxJson::FloatValue
                                                           << "{\"a\": -123123123123123123123123123123}";
        QTest::addRow("blanks around") << " \t\r\n{\"a\": 1}\n" << true << "a" << QDropboxJson::IntValue
                                       << "{\"a\": 1}";
        // The object's own layout is normalised, but the array value is kept character for
        // character, with its line breaks and the blank before its comma. Compare the compact
        // nested object further down, which is written anew with blanks.
        QTest::addRow("indented") << "{\n  \"a\" : 1 ,\n  \"b\" : [\n    1 ,\n    \"x y\"\n  ]\n}\n" << true << "b"
                                  << QDropboxJson::ArrayValue
                                  << "{\"a\": 1, \"b\": [\n    1 ,\n    \"x y\"\n  ]}";
        // Keys as written, wherever they stand
        QTest::addRow("key with a blank") << "{\"a b\": 1}" << true << "a b" << QDropboxJson::IntValue
                                          << "{\"a b\": 1}";
        QTest::addRow("key with an escaped quote") << "{\"a\\\"b\": 1}" << true << "a\"b" << QDropboxJson::IntValue
                                                   << "{\"a\\\"b\": 1}";
        QTest::addRow("key with escapes") << "{\"\\u0041\\\\\\/\": 1}" << true << "A\\/" << QDropboxJson::IntValue
                                          << "{\"A\\\\/\": 1}";
        // Keys are written in sorted order, and the empty key sorts before "a". The empty string
        // is a real key here and does not mean "no key".
        QTest::addRow("empty key last") << "{\"a\": 1, \"\": 2}" << true << "" << QDropboxJson::IntValue
                                        << "{\"\": 2, \"a\": 1}";
        QTest::addRow("empty key first") << "{\"\": {}, \"a\": 1}" << true << "" << QDropboxJson::JsonValue
                                         << "{\"\": {}, \"a\": 1}";
        QTest::addRow("a key met twice keeps its last value") << "{\"a\": 1, \"a\": \"x\"}" << true << "a"
                                                              << QDropboxJson::StringValue << "{\"a\": \"x\"}";
        // The last value wins for each key on its own, whatever its type and wherever the earlier
        // ones stood: b goes from 1 to an object and a from 2 to 4. Each key is then written once.
        QTest::addRow("keys met twice out of order") << "{\"b\": 1, \"a\": 2, \"b\": {\"c\": 3}, \"a\": 4}" << true
                                                     << "b" << QDropboxJson::JsonValue
                                                     << "{\"a\": 4, \"b\": {\"c\": 3}}";
        QTest::addRow("a key written plain and with escapes") << "{\"A\": 1, \"\\u0041\": 2}" << true << "A"
                                                              << QDropboxJson::IntValue << "{\"A\": 2}";
        QTest::addRow("brace and colon in a key") << "{\"a{\": 1, \"b:\": 2}" << true << "a{"
                                                  << QDropboxJson::IntValue << "{\"a{\": 1, \"b:\": 2}";
        // Typing of numbers
        QTest::addRow("largest signed 32-bit") << "{\"n\": 2147483647}" << true << "n" << QDropboxJson::IntValue
                                               << "{\"n\": 2147483647}";
        // The type follows the size of the number: up to 2147483647 it is an int, from 2147483648
        // to 4294967295 an unsigned int, and from 4294967296 on a float. Callers that read sizes
        // must be ready for all three, as the file and account records below are.
        QTest::addRow("one above signed 32-bit") << "{\"n\": 2147483648}" << true << "n" << QDropboxJson::UIntValue
                                                 << "{\"n\": 2147483648}";
        QTest::addRow("one above unsigned 32-bit") << "{\"n\": 4294967296}" << true << "n"
                                                   << QDropboxJson::FloatValue << "{\"n\": 4294967296}";
        // The text is kept because an integer has no negative zero: writing the parsed value would
        // turn "-0" into "0".
        QTest::addRow("negative zero") << "{\"n\": -0}" << true << "n" << QDropboxJson::IntValue << "{\"n\": -0}";
        QTest::addRow("fraction and exponent") << "{\"n\": -1.5E+3}" << true << "n" << QDropboxJson::FloatValue
                                               << "{\"n\": -1.5E+3}";
        QTest::addRow("boolean") << "{\"b\": false}" << true << "b" << QDropboxJson::BoolValue << "{\"b\": false}";
        QTest::addRow("null") << "{\"x\": null}" << true << "x" << QDropboxJson::OtherValue << "{\"x\": null}";
        // Strings keep what looks like structure, and their escapes
        QTest::addRow("string with structure") << "{\"s\": \"a, b: {c} [d]\"}" << true << "s"
                                               << QDropboxJson::StringValue << "{\"s\": \"a, b: {c} [d]\"}";
        QTest::addRow("escaped quote and backslash") << "{\"s\": \"a\\\"b\\\\\", \"t\": 1}" << true << "t"
                                                     << QDropboxJson::IntValue
                                                     << "{\"s\": \"a\\\"b\\\\\", \"t\": 1}";
        QTest::addRow("every escape") << "{\"s\": \"\\\"\\\\\\/\\b\\f\\n\\r\\t\\u00e9\\ud83d\\ude00\"}" << true << "s"
                                      << QDropboxJson::StringValue
                                      << "{\"s\": \"\\\"\\\\\\/\\b\\f\\n\\r\\t\\u00e9\\ud83d\\ude00\"}";
        // The character is four bytes in UTF-8 and a surrogate pair in the QString. A proper pair
        // is accepted and written back raw, while either half alone is refused by the rows near
        // the end.
        QTest::addRow("characters beyond the first plane") << QString::fromUtf8("{\"s\": \"\xf0\x9f\x98\x80\"}")
                                                           << true << "s" << QDropboxJson::StringValue
                                                           << QString::fromUtf8("{\"s\": \"\xf0\x9f\x98\x80\"}");
        // Nested objects and arrays, as the service writes them
        QTest::addRow("nested object") << "{\"name\": {\"given_name\": \"Franz\"}, \"email\": \"f@x\"}" << true
                                       << "name" << QDropboxJson::JsonValue
                                       << "{\"email\": \"f@x\", \"name\": {\"given_name\": \"Franz\"}}";
        QTest::addRow("compact nested object") << "{\"a\":{\"b\":1},\"c\":2}" << true << "c"
                                               << QDropboxJson::IntValue << "{\"a\": {\"b\": 1}, \"c\": 2}";
        QTest::addRow("empty nested object") << "{\"a\": {}}" << true << "a" << QDropboxJson::JsonValue
                                             << "{\"a\": {}}";
        QTest::addRow("array of objects") << "{\"entries\": [{\"a\": 1}, {\"b\": \"]\"}], \"more\": false}" << true
                                          << "entries" << QDropboxJson::ArrayValue
                                          << "{\"entries\": [{\"a\": 1}, {\"b\": \"]\"}], \"more\": false}";
        QTest::addRow("nested arrays") << "{\"a\": [[1, [2]], [], \"]\"]}" << true << "a" << QDropboxJson::ArrayValue
                                       << "{\"a\": [[1, [2]], [], \"]\"]}";

        // Not JSON: refused whole
        const QStringList refused = {
            "",
            " \n ",
            "{a: b}",
            "{\"a\": 1,}",
            "{\"a\"}",
            "{'a': 'b'}",
            "{\"a\": \"b}",
            "{\"a\": [1, 2}",
            "[1,2]]",
            "{\"a\":1}{\"b\":2}",
            "{\"a\": 01}",
            "nan",
            "tru",
            "{\"a\": tru}",
            "{\"a\": truex}",
            "{\"a\": True}",
            "[1 true]",
            "[,1]",
            "[1,]",
            "[NaN]",
            "{\"a\": \"\\q\"}",
            "{\"a\": .5}",
            "{\"a\": 1.}",
            "{\"a\": 1e}",
            "{\"a\": +1}",
            "{\"a\": -}",
            "{\"a\": 0x1F}",
            "{\"a\": \"\t\"}",
            "{\"a\": \"\\u12\"}",
            "{\"a\":}",
            "{\"a\": }",
            "{\"a\": 1, \"b\"}",
            "{\"a{\"b\":1}, \"c\": 2}",
            "{\"a\": {\"b\":}, \"c\": 2}",
            "{,}",
            "{\"a\" 1}",
            "{\"a\": 1 \"b\": 2}",
            "{\"a\": 1}\f",
            "\"a\"",
            "1",
            "null",
            // cut short
            "{",
            "[",
            "{\"a\": [1, 2",
            "{\"a\": \"x",
            "{\"a\": {\"b\": 1}",
            "{\"a\": 1",
            "{\"a\": tr",
            "[\"a\\",
        };
        // The key, type and text columns of these rows are mere fillers, since parse() returns for
        // an invalid text before it uses them.
        for (const QString& text : refused) {
            QTest::addRow("refused: %s", qPrintable(text)) << text << false << "" << QDropboxJson::OtherValue << "";
        }
        // The surrogate is put in as a QChar because a lone half has no valid UTF-8 form to write
        // in a literal. Here a high half is followed by the closing quote, and in the next row a
        // low half comes with nothing before it.
        QTest::addRow("refused: an unpaired surrogate") << "{\"a\": \"" + QString(QChar(0xD800)) + "\"}" << false
                                                        << "" << QDropboxJson::OtherValue << "";
        QTest::addRow("refused: a low surrogate alone") << "{\"a\": \"" + QString(QChar(0xDC00)) + "x\"}" << false
                                                        << "" << QDropboxJson::OtherValue << "";
        // Qt counts U+00A0 as a space, JSON does not. Skipping blanks with QChar::isSpace() or
        // trimmed() would wrongly let this text through.
        QTest::addRow("refused: a no-break space before") << QString(QChar(0xA0)) + "{}" << false << ""
                                                          << QDropboxJson::OtherValue << "";
        // The nul is appended as a QChar because a QString made from a C string ends at the first
        // nul, and the text would then be cut short instead of holding one.
        QTest::addRow("refused: a raw nul") << QString("{\"a\": \"") + QChar(0) + "\"}" << false << ""
                                            << QDropboxJson::OtherValue << "";
    }
    void parse() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QString, key);
        QFETCH(QDropboxJson::ValueType, type);
        QFETCH(QString, written);
        QDropboxJson json(text);
        QCOMPARE(json.isValid(), valid);
        if (!valid) {
            QCOMPARE(json.strContent(), QString()); // nothing of a refused text is kept
            return;
        }
        // OtherValue is the type of a null and also of a key that is not there, so type() cannot
        // tell them apart and hasKey() must. In the "null" row the key exists, and in the "{}" row
        // the empty key does not.
        QCOMPARE(json.hasKey(key), type != QDropboxJson::OtherValue || text.contains("null"));
        QCOMPARE(json.type(key), type);
        QCOMPARE(json.strContent(), written);
        if (json.isAnonymousArray()) {
            // The bare array's elements, each as the text wrote it.
            QCOMPARE(json.getArray().join(QLatin1Char(',')), text.trimmed().mid(1, text.trimmed().size() - 2));
        }
        // What the writer wrote reads back equal, and writes the same.
        QDropboxJson again(written);
        QVERIFY(again.isValid());
        // For a bare array the written form reads back as an object with "_anonArray", so
        // compare() looks at the content and not at whether the array was anonymous.
        QCOMPARE(again.compare(json), 0);
        QCOMPARE(again.strContent(), written);
    }

    // Texts nested far deeper than any reply are refused at once, whatever
    // nests: objects, arrays or both; a text at the depth limit still reads.
    void deepNesting_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        const auto nested = [](int depth, const QString& open, const QString& inner, const QString& close) {
            // The inner text is itself one level, so it is wrapped depth - 1 times: depth 3 for
            // objects gives {"a":{"a":{"a":1}}}. This makes the two rows at the limit exact.
            return open.repeated(depth - 1) + inner + close.repeated(depth - 1);
        };
        for (int depth : {10000, 100000}) {
            QTest::addRow("objects, depth %d", depth) << nested(depth, "{\"a\":", "{\"a\":1}", "}") << false;
            QTest::addRow("arrays, depth %d", depth) << nested(depth, "[", "[1]", "]") << false;
            // Each repeated pair adds two levels, hence depth / 2. The total ends one or two
            // levels short of the depth in the row's name, which does not matter this far beyond
            // the limit.
            QTest::addRow("arrays of objects, depth %d", depth)
                << "{\"a\":" + nested(depth / 2, "[{\"a\":", "1", "}]") + "}" << false;
            QTest::addRow("a bare array of objects, depth %d", depth)
                << nested(depth / 2, "[{\"a\":", "1", "}]") << false;
        }
        QTest::addRow("objects at the limit")
            << nested(QDropboxJson::maxDepth, "{\"a\":", "{\"a\":1}", "}") << true;
        QTest::addRow("objects one past the limit")
            << nested(QDropboxJson::maxDepth + 1, "{\"a\":", "{\"a\":1}", "}") << false;
        // A hundred thousand opening characters stand inside one string, so a reader that counted
        // brackets without following the quotes would refuse a valid text.
        QTest::addRow("braces inside strings do not count")
            << "{\"s\": \"" + QString("{[").repeated(50000) + "\"}" << true;
    }
    void deepNesting() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QElapsedTimer clock;
        clock.start();
        QDropboxJson json(text);
        QCOMPARE(json.isValid(), valid);
        QVERIFY2(clock.elapsed() < 2000, "hang guard"); // a linear read takes milliseconds
        // Only the row at the limit gets here, as the string row has the key "s". The root counts
        // as 1 and each nested object adds 1. The walk ends at the innermost "a", whose value is
        // the number 1, because getJson() returns null for anything but an object.
        if (valid && json.hasKey("a")) {
            int depth = 1;
            for (const QDropboxJson* level = json.getJson("a"); level; level = level->getJson("a")) {
                ++depth;
            }
            QCOMPARE(depth, QDropboxJson::maxDepth);
        }
    }

    // Arrays split by their structure, each element as its JSON text as it
    // stood; a bare array reads like one under a key.
    void splitArrays_data() {
        QTest::addColumn<QString>("array");
        QTest::addColumn<QStringList>("elements");
        QTest::addRow("empty") << "[]" << QStringList();
        // Blanks alone make no element, so this list is empty, while [""] in the next row has one
        // element that consists of its two quotes.
        QTest::addRow("empty, with blanks") << "[ \n ]" << QStringList();
        QTest::addRow("one empty string") << "[\"\"]" << QStringList{"\"\""};
        // Elements come back as JSON text and not as decoded values. That is what keeps the number
        // 1 apart from the string "1", and a caller must still decode an element before using it
        // as a string.
        QTest::addRow("kinds kept") << "[1, \"1\", true, null, -2.5e3, {}, []]"
                                    << QStringList{"1", "\"1\"", "true", "null", "-2.5e3", "{}", "[]"};
        QTest::addRow("nested arrays") << "[[1, [2, 3]], [4]]" << QStringList{"[1, [2, 3]]", "[4]"};
        // The last element is a string holding an escaped quote and then a bracket. Taking the
        // quote for the string's end would make that bracket close the array too early.
        QTest::addRow("brackets, braces and commas in strings")
            << "[\"]\", \"}\", \",\", \"\\\"]\"]" << QStringList{"\"]\"", "\"}\"", "\",\"", "\"\\\"]\""};
        QTest::addRow("objects, indented")
            << "[\n  {\n    \"a\": 1,\n    \"b\": \"x y\"\n  },\n  {\"c\": [1, 2]}\n]"
            << QStringList{"{\n    \"a\": 1,\n    \"b\": \"x y\"\n  }", "{\"c\": [1, 2]}"};
    }
    void splitArrays() {
        QFETCH(QString, array);
        QFETCH(QStringList, elements);
        // The same array is read once under a key and once bare, since both must split alike.
        // getArray() without a key is the form for the bare one.
        const QDropboxJson keyed("{\"k\": " + array + "}");
        QVERIFY(keyed.isValid());
        QCOMPARE(keyed.getArray("k"), elements);
        const QDropboxJson bare(array);
        QVERIFY(bare.isValid());
        QVERIFY(bare.isAnonymousArray());
        QCOMPARE(bare.getArray(), elements);
        // Each element reads as the JSON it is.
        for (const QString& element : elements) {
            // A scalar such as 1 or null is refused as a whole text, so an element is put in
            // brackets again before it is parsed on its own.
            QDropboxJson wrapped("[" + element + "]");
            QCOMPARE(wrapped.getArray(), QStringList{element});
        }
    }

    void getters() {
        QDropboxJson json(QStringLiteral("{\"big\": 2147483648, \"zero\": 0, \"int\": 12345, \"neg\": -7, "
                                         "\"s\": \"a\\\"b\\u00e9\\n\", \"list\": [1, \"two\", {\"three\": 3}]}"));
        QVERIFY(json.isValid());
        // 2147483648 is typed as unsigned, and getInt() returns 0 for it instead of a wrapped
        // negative number; the second argument does not change that. Since 0 is also a valid
        // value, a caller that expects large numbers has to use getUInt() or check type() first.
        QCOMPARE(json.getInt(QStringLiteral("big")), qint64(0));
        QCOMPARE(json.getInt(QStringLiteral("big"), true), qint64(0));
        QCOMPARE(json.getUInt(QStringLiteral("big")), quint64(2147483648u));
        QCOMPARE(json.getInt(QStringLiteral("neg")), qint64(-7));
        QCOMPARE(json.getBool(QStringLiteral("zero"), true), true);
        QCOMPARE(json.getBool(QStringLiteral("zero")), false);
        QCOMPARE(json.getString(QStringLiteral("int"), true), QStringLiteral("234"));
        // A number is not turned into a string unasked: the result is empty, just as for the
        // missing key below. An empty string therefore does not prove that the key is absent.
        QCOMPARE(json.getString(QStringLiteral("int")), QString());
        // Escapes are decoded on reading and written back as they stood.
        QCOMPARE(json.getString(QStringLiteral("s")), QStringLiteral("a\"b\u00e9\n"));
        QVERIFY(json.strContent().contains(QStringLiteral("\"s\": \"a\\\"b\\u00e9\\n\"")));
        // Elements keep their kind: a string its quotes, an object its braces.
        QCOMPARE(json.getArray(QStringLiteral("list")), (QStringList{"1", "\"two\"", "{\"three\": 3}"}));
        QCOMPARE(json.getString(QStringLiteral("missing")), QString());
        // The key exists but holds a string, and the result is a null pointer. It has to be
        // checked before use whenever the type of the value is not certain.
        QCOMPARE(json.getJson(QStringLiteral("s")), nullptr);
    }

    void setters() {
        QDropboxJson json;
        json.setString(QStringLiteral("s"), QStringLiteral("abc"));
        // A quote, a backslash and a line break each need an escape in JSON. The value must read
        // the same directly from this object and again after the trip through its text below.
        json.setString(QStringLiteral("q"), QStringLiteral("a\"b\\c\nd"));
        json.setDouble(QStringLiteral("d"), 1234567);
        // 4000000000 lies above the signed 32-bit range but within the unsigned one, so it covers
        // the values that setUInt() is there for.
        json.setUInt(QStringLiteral("u"), 4000000000u);
        json.setTimestamp(QStringLiteral("t"), QDateTime(QDate(2015, 5, 5), QTime(15, 50, 38), Qt::UTC));
        QDropboxJson child(QStringLiteral("{\"x\": 1}"));
        json.setJson(QStringLiteral("j"), child);
        QCOMPARE(json.getString(QStringLiteral("s")), QStringLiteral("abc"));
        QCOMPARE(json.getString(QStringLiteral("q")), QStringLiteral("a\"b\\c\nd"));
        // The stored form is made of English names, a day without a leading zero and no zone. It
        // is not the ISO form that the timestamps() test reads.
        QCOMPARE(json.getString(QStringLiteral("t")), QStringLiteral("Tue 5 May 2015 15:50:38"));
        // A double is written with six significant digits, so 1234567 becomes 1.23457e+06, which
        // reads as 1234570. Larger whole numbers that must stay exact should not go through
        // setDouble().
        QVERIFY(json.strContent().contains(QStringLiteral("\"d\": 1.23457e+06")));
        // The written text is JSON that reads back equal.
        QDropboxJson again(json.strContent());
        QVERIFY(again.isValid());
        QCOMPARE(again.compare(json), 0);
        QCOMPARE(again.getString(QStringLiteral("q")), QStringLiteral("a\"b\\c\nd"));
        QCOMPARE(again.getJson(QStringLiteral("j"))->getInt(QStringLiteral("x")), qint64(1));
        // An object read from "{}" writes "{}", and so does its copy.
        QDropboxJson empty(QStringLiteral("{}"));
        QCOMPARE(empty.strContent(), QStringLiteral("{}"));
        QVERIFY(QDropboxJson(empty).isValid());
        // A value JSON cannot hold is written as null, never as text no reader takes.
        QDropboxJson odd;
        // JSON has no notation for infinity, and a bare "inf" would make the whole text
        // unreadable, not just this value.
        odd.setDouble(QStringLiteral("d"), qInf());
        odd.setString(QStringLiteral("s"), QString(QChar(0xD800)) + QChar(0x1F));
        const QDropboxJson oddAgain(odd.strContent());
        QVERIFY2(oddAgain.isValid(), qPrintable(odd.strContent()));
        QCOMPARE(oddAgain.getString(QStringLiteral("s")), QString(QChar(0xD800)) + QChar(0x1F));
        // A copy goes through the text: a bare array becomes its wrapped form.
        QDropboxJson array(QStringLiteral("[1, 2]"));
        QDropboxJson copy(array);
        QVERIFY(array.isAnonymousArray());
        QVERIFY(!copy.isAnonymousArray());
        // Code that receives a copy has to name the key, since the copy is an ordinary object with
        // one array in it.
        QCOMPARE(copy.getArray(QStringLiteral("_anonArray")), (QStringList{"1", "2"}));
    }

    void names() {
        // Numbers out of range and names that are not known give the text "<unknown>" instead of
        // an empty string. Days count from Monday as 1 to Sunday as 7, as in QDate::dayOfWeek(),
        // so 0 is out of range, and the lower-case "mon" is no known name.
        QCOMPARE(QDropboxJson::translateMonth(13), QStringLiteral("<unknown>"));
        QCOMPARE(QDropboxJson::translateDay(0), QStringLiteral("<unknown>"));
        QCOMPARE(QDropboxJson::translateDay(QStringLiteral("mon")), QStringLiteral("<unknown>"));
        QCOMPARE(QDropboxJson::translateDay(7), QStringLiteral("Sun"));
    }

    void timestamps_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        const QDateTime time(QDate(2015, 5, 12), QTime(15, 50, 38), Qt::UTC);
        QTest::addRow("service form") << "\"2015-05-12T15:50:38Z\"" << time;
        // Qt takes an ISO time without a zone as local time, so the reader has to set UTC itself.
        // Otherwise the result would depend on the zone of the machine.
        QTest::addRow("without zone, read as UTC") << "\"2015-05-12T15:50:38\"" << time;
        // 17:50:38 at two hours ahead is 15:50:38 UTC. QDateTime compares the moment and not the
        // zone it is stored in, so both forms equal the same expected value.
        QTest::addRow("with an offset") << "\"2015-05-12T17:50:38+02:00\"" << time;
        QTest::addRow("not a time") << "\"yesterday\"" << QDateTime();
    }
    void timestamps() {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const QDropboxJson json(QStringLiteral("{\"t\": ") + text + QLatin1Char('}'));
        QCOMPARE(json.getTimestamp(QStringLiteral("t")), expected);
    }

    void fileRecordSizes_data() {
        QTest::addColumn<QString>("size");
        QTest::addColumn<quint64>("expected");
        // The sizes cross the reader's number types: the first is an int, 2 GiB an unsigned int
        // and 2 TiB a float. 2 TiB is 2 to the power of 41, which a double holds exactly. A size
        // given as a string is not converted and counts as 0.
        QTest::addRow("largest signed 32-bit") << "2147483647" << quint64(2147483647u);
        QTest::addRow("2 GiB") << "2147483648" << quint64(2147483648u);
        QTest::addRow("2 TiB") << "2199023255552" << quint64(2199023255552ull);
        QTest::addRow("a string") << "\"12\"" << quint64(0);
    }
    void fileRecordSizes() {
        QFETCH(QString, size);
        QFETCH(quint64, expected);
        const QDropboxFileInfo info(QStringLiteral("{\".tag\": \"file\", \"name\": \"a\", \"size\": %1, "
                                                   "\"client_modified\": \"2015-05-12T15:50:38Z\"}")
                                        .arg(size));
        QCOMPARE(info.getSize(), expected);
        // The record has "size" but no "bytes". The two getters are separate, and one does not
        // stand in for the other.
        QCOMPARE(info.getBytes(), quint64(0));
        QCOMPARE(info.getClientModified(), QDateTime(QDate(2015, 5, 12), QTime(15, 50, 38), Qt::UTC));
    }

    void listingRecords() {
        const QDropboxFileInfo listing(QStringLiteral(
            "{\"entries\": [{\".tag\": \"file\", \"name\": \"a.hxsync\", \"rev\": \"1\", \"size\": 5, "
            "\"path_display\": \"/Hoardex/a.hxsync\"}, \"not a record\", {\".tag\": \"folder\", \"name\": \"f\"}], "
            "\"cursor\": \"c\", \"has_more\": false}"));
        // The presence of entries makes this a directory, as the text has no ".tag" of its own at
        // the top. Its size stays 0: the 5 bytes of the entry are not added up.
        QVERIFY(listing.isDir());
        QCOMPARE(listing.getSize(), quint64(0));
        const QList<QDropboxFileInfo> children = listing.contents();
        QCOMPARE(children.size(), 2); // the element that is no object is skipped
        QCOMPARE(children.at(0).getName(), QStringLiteral("a.hxsync"));
        QCOMPARE(children.at(0).getPathDisplay(), QStringLiteral("/Hoardex/a.hxsync"));
        QCOMPARE(children.at(1).getTag(), QStringLiteral("folder"));

        // An empty listing reads as one record.
        const QDropboxFileInfo single(QStringLiteral("{\"entries\": [], \"name\": \"x\", \"size\": 3}"));
        // An empty "entries" does not make a directory, so the name and size come from the top
        // level of the text. Code that lists a folder cannot use isDir() to tell an empty folder
        // from a file.
        QVERIFY(!single.isDir());
        QCOMPARE(single.getName(), QStringLiteral("x"));
        QCOMPARE(single.getSize(), quint64(3));
        // A copy re-reads the text: a value set by hand is not carried.
        QDropboxFileInfo changed(single);
        changed.setName(QStringLiteral("y"));
        QCOMPARE(QDropboxFileInfo(changed).getName(), QStringLiteral("x"));
    }

    // A large answer is kept as places in its text: nested objects are read
    // when asked for, so the reader holds a few bytes a key beside the text.
    void largeObjectKeptAsPlaces() {
        const hxtest::LargeJsonObject large = hxtest::largeJsonObject();
        const QByteArray& bytes = large.bytes;
        const int keys = large.keys;
        // The answer's bytes already exist at this point, so resetting the peak here leaves them
        // out of the growth. What is measured is the UTF-16 text and the reader's own data.
        QVERIFY2(hxtest::resetPeak(), "the peak could not be reset");
        const qint64 before = hxtest::peakResidentBytes();
        QDropboxJson json(QString::fromUtf8(bytes));
        // The peak is taken before anything is looked up, because getJson() below parses a nested
        // object and would add its memory to the figure.
        const qint64 grown = hxtest::peakResidentBytes() - before;
        QVERIFY(json.isValid());
        const QString last = hxtest::LargeJsonObject::keyOf(keys - 1);
        // Each object holds its own index under "n", so the last key must give keys - 1. This
        // shows that the kept places still point to the right text at the far end.
        QCOMPARE(json.getJson(last)->getInt("n"), qint64(keys - 1));
        QVERIFY(!json.hasKey("k1000003"));
        qInfo("%d keys in %.1f MB: the reader grew %.1f MB", keys, bytes.size() / 1e6, grown / 1e6);
#ifndef HX_ADDRESS_SANITIZER
        // The text as UTF-16 is twice the answer; all of it within four times
        // (the sanitizer's allocator and shadow memory make the process's
        // size no measure of the reader's).
        QVERIFY2(grown < 4 * bytes.size(), qPrintable(QString("%1 MB").arg(grown / 1e6)));
#else
        Q_UNUSED(grown)
#endif
    }

    void accountRecord_data() {
        QTest::addColumn<QString>("allocated");
        QTest::addColumn<quint64>("expected");
        // As with file sizes, the three rows reach the reader as an unsigned int, a float and an
        // int, and the account must give the exact number for each.
        QTest::addRow("2 GiB") << "2147483648" << quint64(2147483648u);
        QTest::addRow("2 TiB") << "2199023255552" << quint64(2199023255552ull);
        QTest::addRow("small") << "9" << quint64(9);
    }
    void accountRecord() {
        QFETCH(QString, allocated);
        QFETCH(quint64, expected);
        const QDropboxAccount account(QStringLiteral("{\"email\": \"f@x\", \"email_verified\": true, "
                                                     "\"allocated2\": %1, \"used\": 5}")
                                          .arg(allocated));
        QCOMPARE(account.getAllocatedSpace(), expected);
        QCOMPARE(account.getUsedSpace(), quint64(5));
        QCOMPARE(account.getEmail(), QStringLiteral("f@x"));
        // A copy carries the values and not the parse.
        const QDropboxAccount copy(account);
        QVERIFY(!copy.isValid());
        // The getters answer from the copied values, so they still work on a copy for which
        // isValid() is false. A false isValid() on an account therefore does not mean that its
        // values are empty.
        QCOMPARE(copy.getAllocatedSpace(), expected);
        QVERIFY(copy.getEmailVerified());
    }
};

HX_TEST(TestDropboxJson)
#include "tst_dropboxjson.moc"
