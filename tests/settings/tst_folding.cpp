// Folding of accented and look-alike letters: the examples users rely on,
// and the lookup table against the rules it stands for, applied one class
// after another as regular expressions over the whole Basic Multilingual Plane.
#include "tests/common/HxTest.h"

#include "settings/TextFolding.h"

#include <QRegularExpression>

namespace {

// Checks replaceModifiedCharacters against a slow reference that is simple enough to verify by
// reading. foldByRules runs the ordered rules one by one, while folded calls the real function,
// and tableEqualsRules compares the two position by position. Fixed examples pin down results that
// a reader may not expect. Both sides share one condition: a text of ASCII characters alone is
// returned as it is, and a single character above U+007F makes the rules apply to the whole text,
// ASCII letters included.
struct Rule {
    QString pattern;
    QString replacement;
};

// The folding rules in their order, written as the regular expressions they are.
const QVector<Rule>& rules() {
    // Order matters, because a character listed in several classes is taken by the first. ß stands
    // in the class for b and again in the later one for в, so it becomes b and the later entry
    // never sees it. Moving a rule can therefore change results, and the table must then change
    // with it.
    static const QVector<Rule> list{
        {QStringLiteral("[ⒶĄąǻåⓐâãāΑẫªÃ∆ĀẮääÆᎯ₳ǺαάǠắẰằẳẴẵÄÅÀÁÂàáᗩ@ȺǞΆΔĂăǼаǽẶАẪæ∀]"), QStringLiteral("a")},
        {QStringLiteral("[βßδВⒷвЂⓑΒ฿ℬᏰᗷᗽᗾᗿƁƀხ␢ᗸᗹᛔᗸᗹ]"), QStringLiteral("b")},
        {QStringLiteral("[ÇĈĉⓒćςḈċčĆ¢çⒸĊ©כČ☾ℭℂḉ⊂ႺᏨ₡Сс]"), QStringLiteral("c")},
        {QStringLiteral("[ĐĎďđĎⓓďĐđDd∂ÐðⒹÐĎĐðďđᗫƊĎďĐđð∂₫ȡᚦᚧДďĐđð∂₫ȡДд]"), QStringLiteral("d")},
        {QStringLiteral("[ξĒ∑ⒺÉⓔĘ£ęεЕеέéèÈÊËĖĚƏêëēėěəḜẽẻ℮ẹΣΈΕ€єёЄẾEӘeعỀĔәĕỂỄЁℰℯໂ६Ҿҿ]"), QStringLiteral("e")},
        {QStringLiteral("[ғFⓕ₣ƒfℱ∮ḞⒻḟჶᶂφᚨᚩᚪᚫ]"), QStringLiteral("f")},
        {QStringLiteral("[ĢġĝⓖGģgĜĞğĠᏩⒼᎶℊǤǥפᶃ₲]"), QStringLiteral("g")},
        {QStringLiteral("[ħђңћⓗⒽਮዘዙዚዛዜዝዞዟℍℋℎℌℏዙᏥĤĦΉḨӇӈĤĥНнĦЋΉЊњhℍℋℎℌℏዙᏥ廾ḨҺḩ♄ਮ]"), QStringLiteral("h")},
        {QStringLiteral("[ĩأïỊîĬⓘІϊIⒾĮЇįÍΐİΪíĨίÌιìĪÏÎīїΊĭiıℐᎥ]"), QStringLiteral("i")},
        {QStringLiteral("[ĴįĲⓙⒿĳĵјJjჟᶖɉℑ]"), QStringLiteral("j")},
        {QStringLiteral("[ĶЌķҜⓀⓚ₭KᛕᏦkќҝᶄҠҡκКк£ĸ]"), QStringLiteral("K")},
        {QStringLiteral("[ĹĻĽĿⓛŁιⓁLľlŀłĺζļℒℓ₤ḼḽȴᏝ]"), QStringLiteral("l")},
        {QStringLiteral("[m₥ℳʍⓜᶆḾḿⓂ♍ᗰᙢМм爪♏ጠᛖ]"), QStringLiteral("m")},
        {QStringLiteral("[ŅŇńŋñⓝηⓃ₦ŊŃήņnňחŉÑNℕȵℵหກ⋒Ӈӈ]"), QStringLiteral("n")},
        {QStringLiteral("[ØǾŌΘŏøⓞⓄốσōòΌỞŎÓỜÒỚŐőỔỢÔǿםטôợổỌÖОо০ℴტóόöÕõờớọӪӫοθΟŒƠœơ٥]"), QStringLiteral("o")},
        {QStringLiteral("[ρÞⓅῥþℙ℘ⓟᎮᎵРр尸Ҏҏᶈ₱☧ᖘק₽թǷթℙ℘ρᎮᎵ尸Ҏҏᶈ₱☧ᖘק₽ǷҎҏ]"), QStringLiteral("p")},
        {QStringLiteral("[qQŒⓆœØỢℚⓠᶐǬǭჹ૧]"), QStringLiteral("q")},
        {QStringLiteral("[ŖŘŗⓇ®ⓡRrŔŕřℝℜℛ℟ჩᖇᶉᏒ尺ᚱ]"), QStringLiteral("r")},
        {QStringLiteral("[ŠﮐⓈşﮚﻯⓢ§šSѕŚśŞŝŜȘșᏕṦṧȿ₰∫$ֆՏక]"), QStringLiteral("s")},
        {QStringLiteral("[Ŧŧ†ŤⓉTtⓣτТтΐŢ⍑⍡Ṫ₮ţť₸干ṫナᎿᏆテ]"), QStringLiteral("t")},
        {QStringLiteral("[ÛنüŪⓊЏUⓤỤỦỨỪỬỮỰϋύΰúÙÚuџμИиùûÜửữựυµừŨũūŬŭŰűůŮƯư∪ᙀԱ]"), QStringLiteral("u")},
        {QStringLiteral("[✔✓∨√ᏉⓥṼⓋṽᶌ℣]"), QStringLiteral("v")},
        {QStringLiteral("[ŴẀẁⓦẂẃẄשẅⓌωώwWŵ₩ᏔᎳฬᗯᙡѡШшಎಭᏊᏇผฝพฟ]"), QStringLiteral("w")},
        {QStringLiteral("[χҲҳ×✗Ⓧ✘ⓧא᙭ჯẌẍᶍХх]"), QStringLiteral("x")},
        {QStringLiteral("[¥γЎұ۳ỳỴⓨעɣᎩᎽẎẏϒɤ￥௶ႸўỷỵýΫÿУⓎуΎŶŸÝỲŷ]"), QStringLiteral("y")},
        {QStringLiteral("[źŽŹżžⓏⓩℤ乙ẐẑɀᏃ]"), QStringLiteral("z")},
        {QStringLiteral("[୮┍ℾ]"), QStringLiteral("г")},
        {QStringLiteral("[ҔҕϬϭচঢ়ƃɓ]"), QStringLiteral("б")},
        {QStringLiteral("[ℬᏰβ฿ßᗷᗽᗾᗿƁᏰᗸᗹᛔ]"), QStringLiteral("в")},
        {QStringLiteral("[ᛤ♅ҖҗӜӝӁӂ]"), QStringLiteral("ж")},
        {QStringLiteral("[ՅℨჳЗ]"), QStringLiteral("з")},
        {QStringLiteral("[นựӤӥ]"), QStringLiteral("и")},
        {QStringLiteral("[ŨũŪūŬŭÙúÚùҊҋ]"), QStringLiteral("й")},
        {QStringLiteral("[ለሉሊሌልሎᏗᏁ]"), QStringLiteral("л")},
        {QStringLiteral("[Ոगກ⋒Ҧҧກ⋒]"), QStringLiteral("п")},
        {QStringLiteral("[ՓփႴቁቂቃቄቅቆቇቈᛄ]"), QStringLiteral("ф")},
        {QStringLiteral("[ԱųԱųŲ]"), QStringLiteral("ц")},
        {QStringLiteral("[Կկ੫ႡӴӵҸҹ]"), QStringLiteral("ч")},
        {QStringLiteral("[պખ]"), QStringLiteral("щ")},
        {QStringLiteral("[Ӹӹ]"), QStringLiteral("ы")},
        {QStringLiteral("[ѢѣЪъ৮]"), QStringLiteral("ь")},
        {QStringLiteral("[∋∌∍ヨӬӭ℈]"), QStringLiteral("э")},
        {QStringLiteral("[ਠ]"), QStringLiteral("ю")},
    };
    return list;
}

// The text is taken by value and serves as the working copy.
QString foldByRules(QString text) {
    bool ascii = true;
    // qAsConst keeps the loop from detaching the string, which a range-for over a non-const
    // QString would do.
    for (QChar c : qAsConst(text)) {
        ascii = ascii && c.unicode() < 0x80;
    }
    // Without this exit "Kodak DSLR @ $5" would come out as "KodaK dslr a s5". An empty text
    // leaves here too.
    if (ascii) {
        return text;
    }
    for (const Rule& rule : rules()) {
        const QRegularExpression re(rule.pattern);
        // The check disappears in builds with QT_NO_DEBUG. There a malformed pattern would replace
        // nothing, and the fault would show only as mismatches against the table.
        Q_ASSERT(re.isValid());
        // A class matches one character and its replacement is one character long, so text without
        // surrogate pairs keeps its length and positions. tableEqualsRules relies on that.
        text.replace(re, rule.replacement);
    }
    return text;
}

// replaceModifiedCharacters works in place, so this takes a copy and returns it, which lets
// callers pass temporaries and constants.
QString folded(QString text) {
    replaceModifiedCharacters(text, QString());
    return text;
}

} // namespace

class TestFolding : public QObject {
    Q_OBJECT
private slots:
    void examples_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");
        QTest::addRow("empty") << QString() << QString();
        QTest::addRow("ASCII unchanged, capitals and k included") << "Kodak DSLR @ $5" << "Kodak DSLR @ $5";
        // É switches folding on for the whole text: the last k becomes K, as the class for k has a
        // capital replacement, DSLR turns small, @ becomes a and $ becomes s. The 5 is in no class
        // and stays.
        QTest::addRow("one accent folds the ASCII letters too") << "Kodak É DSLR @ $5" << "KodaK e dslr a s5";
        QTest::addRow("sharp s is b") << QStringLiteral("Straße") << "strabe";
        QTest::addRow("ligatures AE and ae") << QStringLiteral("Æsop æon") << "asop aon";
        // Œ is listed for both o and q; the rule for o runs first and wins.
        QTest::addRow("ligature OE before step q") << QStringLiteral("Œuvre") << "ouvre";
        QTest::addRow("Cyrillic capitals") << QStringLiteral("СЕНКМОРТХ") << "cehKmoptx";
        QTest::addRow("Cyrillic small forms") << QStringLiteral("сенкмортх") << "cehKmoptx";
        QTest::addRow("look-alikes to Cyrillic") << QStringLiteral("Ӹ ਠ ∋") << QStringLiteral("ы ю э");
        // The tick is listed under v, while the two ideographs are in no class.
        QTest::addRow("unlisted characters stay") << QStringLiteral("日本 ✓") << QStringLiteral("日本 v");
        QTest::addRow("circled letters") << QStringLiteral("ⓐⒷ") << "ab";
    }
    void examples() {
        QFETCH(QString, text);
        QFETCH(QString, result);
        QCOMPARE(folded(text), result);
    }

    // One string holding every code unit of the plane that can stand alone
    // (not the surrogates), led by a letter above U+007F.
    void tableEqualsRules() {
        QString all;
        // The string needs 65536 - 2048 + 1 = 63489 units, so this reserve avoids growing it on
        // the way.
        all.reserve(0x10000);
        all.append(QChar(0x00E9));
        // The counter must be wider than 16 bits, or it would wrap from 0xFFFF to 0 and never end.
        // Starting at 0 puts a NUL into the text, which folding must pass over without stopping.
        for (int c = 0; c < 0x10000; ++c) {
            // Surrogates in numeric order do not form valid UTF-16, which regular expression
            // matching needs.
            if (c < 0xD800 || c > 0xDFFF) {
                all.append(QChar(ushort(c)));
            }
        }
        const QString expected = foldByRules(all);
        const QString actual = folded(all);
        // The loop below indexes both strings by the size of one, so unequal sizes must end the
        // test here.
        QCOMPARE(actual.size(), expected.size());
        int mismatches = 0;
        for (int i = 0; i < actual.size(); ++i) {
            if (actual.at(i) != expected.at(i)) {
                // The increment sits in the condition so that each mismatch is counted, while only
                // the first nine are printed.
                if (++mismatches < 10) {
                    // As folding keeps positions, all.at(i) is the character that both results at
                    // i came from.
                    qWarning("U+%04X: table U+%04X, rules U+%04X", all.at(i).unicode(), actual.at(i).unicode(),
                             expected.at(i).unicode());
                }
            }
        }
        QCOMPARE(mismatches, 0);
    }

    // A fold changes only the text it is given, never a copy that shares its data.
    void sharedCopyUntouched() {
        const QString original = QStringLiteral("Café");
        // The assignment copies no characters: both strings share one block until one is written.
        // A fold that wrote through without detaching would change the original as well.
        QString copy = original;
        replaceModifiedCharacters(copy);
        // The capital C stays, because the class for c lists look-alikes but not the ASCII letter.
        QCOMPARE(copy, QStringLiteral("Cafe"));
        QCOMPARE(original, QStringLiteral("Café"));
    }
};
HX_TEST(TestFolding)
#include "tst_folding.moc"
