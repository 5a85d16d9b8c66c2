// Translation files, the languages list and the language chosen at start.
#include "platform/CredentialStore.h"
#include "settings/CAppSettings.h"
#include "settings/StaticTranslate.h"
#include "tests/common/HxTest.h"

#include <QTemporaryDir>
#include <QTextCodec>

namespace {

// Writes the byte order mark and then the text in the chosen byte order. The file closes when the
// function returns, so a table can read it by its path straight afterwards. The result is false if
// the file can't be opened or nothing is written.
bool writeUtf16(const QString& path, const QString& text, bool bigEndian) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    QTextCodec* codec = QTextCodec::codecForName(bigEndian ? "UTF-16BE" : "UTF-16LE");
    const QByteArray bom = bigEndian ? QByteArray("\xfe\xff", 2) : QByteArray("\xff\xfe", 2);
    return file.write(bom + codec->fromUnicode(text)) > 0;
}

// Eleven lines, of which four are dropped: the empty source, the empty translation, the two
// separators and the line without one. The other seven count towards the table's size, the second
// "Open" included, although a lookup never reaches it.
const QString kLines = QStringLiteral(
    "Open##Öffnen\r\n"
    "Save##Speichern\n"
    "Open##Aufmachen\n"          // the first line for a source wins
    "##empty source\n"
    "empty translation##\n"
    "a##b##c\n"                   // two separators
    "no separator here\n"
    "Close ##Schließen\n"          // the space belongs to the source
    "Rename##Přejmenovat\n"       // U+0159 and U+010D hold 0x0D/0x01 bytes
    "Čeština##Czech\n"
    "last line without end##Ende");

} // namespace

// Most tests fill a CTranslate of their own in a temporary directory. chosenLanguageLoadsAtRead
// uses the table behind StaticTranslate, which outlives the test.
class TestTranslate : public QObject {
    Q_OBJECT
private slots:
    void lookups_data() {
        QTest::addColumn<bool>("bigEndian");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("translated");
        // Each case runs in both byte orders, and the order is part of the row name so that a
        // failure tells which one broke.
        for (const bool be : {false, true}) {
            const char* order = be ? "big-endian" : "little-endian";
            QTest::addRow("%s: pair", order) << be << "Save" << "Speichern";
            QTest::addRow("%s: CRLF line", order) << be << "Open" << "Öffnen";
            QTest::addRow("%s: case differs", order) << be << "save" << "save";
            QTest::addRow("%s: empty source ignored", order) << be << "" << "";
            // A line that was dropped leaves its source unknown, and t() returns an unknown text
            // unchanged. The expected value is therefore the text itself.
            QTest::addRow("%s: empty translation ignored", order) << be << "empty translation" << "empty translation";
            QTest::addRow("%s: two separators ignored", order) << be << "a" << "a";
            // Sources are neither trimmed nor matched loosely: "Close" finds nothing, while "Close
            // " with its space finds the entry.
            QTest::addRow("%s: space before separator", order) << be << "Close" << "Close";
            QTest::addRow("%s: space kept in source", order) << be << "Close " << "Schließen";
            QTest::addRow("%s: non-ASCII text", order) << be << "Rename" << "Přejmenovat";
            QTest::addRow("%s: non-ASCII source", order) << be << "Čeština" << "Czech";
            QTest::addRow("%s: last line", order) << be << "last line without end" << "Ende";
        }
    }
    void lookups() {
        QFETCH(bool, bigEndian);
        QFETCH(QString, text);
        QFETCH(QString, translated);
        QTemporaryDir dir;
        const QString path = dir.filePath("de.txt");
        QVERIFY(writeUtf16(path, kLines, bigEndian));
        CTranslate table;
        table.setLang(path);
        QCOMPARE(table.size(), 7);
        QCOMPARE(table.t(text), translated);
        // The reverse lookup has to lead back to the source: tb("Speichern") gives "Save". Where
        // t() found nothing, text and translation are equal, and tb() must also return its
        // argument, as with "save".
        QCOMPARE(table.tb(translated), text.isEmpty() || text == translated ? translated : text);
    }

    // Two sources may share one translation, so the way back is ambiguous; the line that comes
    // first in the file decides.
    void reverseLookupTakesFirstLine() {
        QTemporaryDir dir;
        QVERIFY(writeUtf16(dir.filePath("x.txt"), "One##Same\nTwo##Same\n", false));
        CTranslate table;
        table.setLang(dir.filePath("x.txt"));
        QCOMPARE(table.tb("Same"), QStringLiteral("One"));
    }

    // The parts add up to 4090 + 2 + 4 = 4096 characters, so the cut falls right behind "abcd" and
    // "src##dst" becomes an entry of its own. One x more or less would move the cut and change
    // both entries.
    void longLinesAreCut() {
        QTemporaryDir dir;
        // 4,096 characters are one line; the rest of the line is the next one.
        const QString line = QString(4090, 'x') + "##abcd" + "src##dst";
        QVERIFY(writeUtf16(dir.filePath("long.txt"), line + "\n", true));
        CTranslate table;
        table.setLang(dir.filePath("long.txt"));
        QCOMPARE(table.t(QString(4090, 'x')), QStringLiteral("abcd"));
        QCOMPARE(table.t("src"), QStringLiteral("dst"));
    }

    // Loading a file that does not exist still drops the old entries, so texts fall back to their
    // source and do not stay in the previous language.
    void missingFileEmptiesTable() {
        QTemporaryDir dir;
        QVERIFY(writeUtf16(dir.filePath("a.txt"), "Yes##Ja\n", false));
        CTranslate table;
        table.setLang(dir.filePath("a.txt"));
        QCOMPARE(table.t("Yes"), QStringLiteral("Ja"));
        table.setLang(dir.filePath("missing.txt"));
        QCOMPARE(table.size(), 0);
        QCOMPARE(table.t("Yes"), QStringLiteral("Yes"));
    }

    void languagesList() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("languages"));
        QFile list(dir.filePath("languages/lang.cfg"));
        QVERIFY(list.open(QIODevice::WriteOnly));
        // Only lines with exactly one comma count; the line with two and the empty line are
        // skipped. Unlike the translation files, this list is written as plain bytes.
        list.write("Deutsch,de.txt\nbad,line,here\n\nFrancais,fr.txt\n");
        // Closing writes out the buffered bytes before loadLangsList reads the file by its path.
        list.close();
        CAppSettings s(nullptr, nullptr);
        s.resourcesPath = dir.path() + '/';
        s.loadLangsList();
        // The two lists run in parallel: the name at an index belongs to the file at the same
        // index, so a skipped line must be missing from both.
        QCOMPARE(s.languageNames, (QStringList{"Deutsch", "Francais"}));
        QCOMPARE(s.languageFiles, (QStringList{dir.path() + "/languages/de.txt", dir.path() + "/languages/fr.txt"}));

        // A missing list leaves both lists as they were.
        s.resourcesPath = dir.path() + "/nothing/";
        s.loadLangsList();
        QCOMPARE(s.languageNames.size(), 2);
    }

    // The writer saves only the language's name. The reader, which shares its directory and
    // credential store, gets the names and files first, because loadSettings needs them to find
    // the file for "Deutsch" and load it.
    void chosenLanguageLoadsAtRead() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("languages"));
        QVERIFY(writeUtf16(dir.filePath("languages/de.txt"), "Database manager##Datenbankverwaltung\n", false));
        auto store = std::make_shared<MemoryCredentialStore>();
        CAppSettings writer(nullptr, store);
        writer.localDataPath = dir.path();
        writer.language = "Deutsch";
        QVERIFY(writer.saveSettings());

        CAppSettings reader(nullptr, store);
        reader.localDataPath = dir.path();
        reader.languageNames = QStringList{"Deutsch"};
        reader.languageFiles = QStringList{dir.filePath("languages/de.txt")};
        QVERIFY(reader.loadSettings());
        QCOMPARE(StaticTranslate::t("Database manager"), QStringLiteral("Datenbankverwaltung"));
        QCOMPARE(StaticTranslate::tb("Datenbankverwaltung"), QStringLiteral("Database manager"));
        // The static table would keep its German entries for whatever runs next in this process;
        // loading a missing file empties it.
        StaticTranslate::setLang(dir.filePath("missing.txt"));
        QCOMPARE(StaticTranslate::t("Database manager"), QStringLiteral("Database manager"));
    }
};
HX_TEST(TestTranslate)
#include "tst_translate.moc"
