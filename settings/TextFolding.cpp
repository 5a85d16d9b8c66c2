#include "settings/TextFolding.h"

#include <array>
#include <bitset>

namespace {

struct FoldStep {
    const char16_t* letters; // every character of the class, duplicates included
    char16_t replacement;
};

// The folding classes, applied in this order: a character that an earlier
// class has replaced is no longer seen by a later class that lists it too.
// The first 26 fold to Latin small letters (the eleventh to the capital K),
// the rest to Cyrillic small letters. The exact lists decide what a search
// that ignores accents matches in existing databases, so they stay as they are.
const FoldStep kFoldSteps[] = {
    {u"ⒶĄąǻåⓐâãāΑẫªÃ∆ĀẮääÆᎯ₳ǺαάǠắẰằẳẴẵÄÅÀÁÂàáᗩ@ȺǞΆΔĂăǼаǽẶАẪæ∀", u'a'},
    {u"βßδВⒷвЂⓑΒ฿ℬᏰᗷᗽᗾᗿƁƀხ␢ᗸᗹᛔᗸᗹ", u'b'},
    {u"ÇĈĉⓒćςḈċčĆ¢çⒸĊ©כČ☾ℭℂḉ⊂ႺᏨ₡Сс", u'c'},
    {u"ĐĎďđĎⓓďĐđDd∂ÐðⒹÐĎĐðďđᗫƊĎďĐđð∂₫ȡᚦᚧДďĐđð∂₫ȡДд", u'd'},
    {u"ξĒ∑ⒺÉⓔĘ£ęεЕеέéèÈÊËĖĚƏêëēėěəḜẽẻ℮ẹΣΈΕ€єёЄẾEӘeعỀĔәĕỂỄЁℰℯໂ६Ҿҿ", u'e'},
    {u"ғFⓕ₣ƒfℱ∮ḞⒻḟჶᶂφᚨᚩᚪᚫ", u'f'},
    {u"ĢġĝⓖGģgĜĞğĠᏩⒼᎶℊǤǥפᶃ₲", u'g'},
    {u"ħђңћⓗⒽਮዘዙዚዛዜዝዞዟℍℋℎℌℏዙᏥĤĦΉḨӇӈĤĥНнĦЋΉЊњhℍℋℎℌℏዙᏥ廾ḨҺḩ♄ਮ", u'h'},
    {u"ĩأïỊîĬⓘІϊIⒾĮЇįÍΐİΪíĨίÌιìĪÏÎīїΊĭiıℐᎥ", u'i'},
    {u"ĴįĲⓙⒿĳĵјJjჟᶖɉℑ", u'j'},
    {u"ĶЌķҜⓀⓚ₭KᛕᏦkќҝᶄҠҡκКк£ĸ", u'K'},
    {u"ĹĻĽĿⓛŁιⓁLľlŀłĺζļℒℓ₤ḼḽȴᏝ", u'l'},
    {u"m₥ℳʍⓜᶆḾḿⓂ♍ᗰᙢМм爪♏ጠᛖ", u'm'},
    {u"ŅŇńŋñⓝηⓃ₦ŊŃήņnňחŉÑNℕȵℵหກ⋒Ӈӈ", u'n'},
    {u"ØǾŌΘŏøⓞⓄốσōòΌỞŎÓỜÒỚŐőỔỢÔǿםטôợổỌÖОо০ℴტóόöÕõờớọӪӫοθΟŒƠœơ٥", u'o'},
    {u"ρÞⓅῥþℙ℘ⓟᎮᎵРр尸Ҏҏᶈ₱☧ᖘק₽թǷթℙ℘ρᎮᎵ尸Ҏҏᶈ₱☧ᖘק₽ǷҎҏ", u'p'},
    {u"qQŒⓆœØỢℚⓠᶐǬǭჹ૧", u'q'},
    {u"ŖŘŗⓇ®ⓡRrŔŕřℝℜℛ℟ჩᖇᶉᏒ尺ᚱ", u'r'},
    {u"ŠﮐⓈşﮚﻯⓢ§šSѕŚśŞŝŜȘșᏕṦṧȿ₰∫$ֆՏక", u's'},
    {u"Ŧŧ†ŤⓉTtⓣτТтΐŢ⍑⍡Ṫ₮ţť₸干ṫナᎿᏆテ", u't'},
    {u"ÛنüŪⓊЏUⓤỤỦỨỪỬỮỰϋύΰúÙÚuџμИиùûÜửữựυµừŨũūŬŭŰűůŮƯư∪ᙀԱ", u'u'},
    {u"✔✓∨√ᏉⓥṼⓋṽᶌ℣", u'v'},
    {u"ŴẀẁⓦẂẃẄשẅⓌωώwWŵ₩ᏔᎳฬᗯᙡѡШшಎಭᏊᏇผฝพฟ", u'w'},
    {u"χҲҳ×✗Ⓧ✘ⓧא᙭ჯẌẍᶍХх", u'x'},
    {u"¥γЎұ۳ỳỴⓨעɣᎩᎽẎẏϒɤ￥௶ႸўỷỵýΫÿУⓎуΎŶŸÝỲŷ", u'y'},
    {u"źŽŹżžⓏⓩℤ乙ẐẑɀᏃ", u'z'},
    {u"୮┍ℾ", u'г'},
    {u"ҔҕϬϭচঢ়ƃɓ", u'б'},
    {u"ℬᏰβ฿ßᗷᗽᗾᗿƁᏰᗸᗹᛔ", u'в'},
    {u"ᛤ♅ҖҗӜӝӁӂ", u'ж'},
    {u"ՅℨჳЗ", u'з'},
    {u"นựӤӥ", u'и'},
    {u"ŨũŪūŬŭÙúÚùҊҋ", u'й'},
    {u"ለሉሊሌልሎᏗᏁ", u'л'},
    {u"Ոगກ⋒Ҧҧກ⋒", u'п'},
    {u"ՓփႴቁቂቃቄቅቆቇቈᛄ", u'ф'},
    {u"ԱųԱųŲ", u'ц'},
    {u"Կկ੫ႡӴӵҸҹ", u'ч'},
    {u"պખ", u'щ'},
    {u"Ӹӹ", u'ы'},
    {u"ѢѣЪъ৮", u'ь'},
    {u"∋∌∍ヨӬӭ℈", u'э'},
    {u"ਠ", u'ю'},
};

using FoldTable = std::array<char16_t, 0x10000>;

// Applying the classes one after another to every code unit gives, per code
// unit, one final character: folding a text is then one lookup per character.
FoldTable buildFoldTable() {
    FoldTable table;
    for (std::size_t c = 0; c < table.size(); ++c) {
        table[c] = char16_t(c);
    }
    for (const FoldStep& step : kFoldSteps) {
        std::bitset<0x10000> inClass;
        for (const char16_t* p = step.letters; *p; ++p) {
            inClass.set(*p);
        }
        for (char16_t& value : table) {
            if (inClass.test(value)) {
                value = step.replacement;
            }
        }
    }
    return table;
}

const FoldTable& foldTable() {
    static const FoldTable table = buildFoldTable();
    return table;
}

} // namespace

void replaceModifiedCharacters(QString& text, const QString& ignored) {
    Q_UNUSED(ignored);
    const ushort* begin = text.utf16();
    const ushort* end = begin + text.size();
    const ushort* p = begin;
    while (p != end && *p < 0x80) {
        ++p;
    }
    if (p == end) {
        return; // empty or pure ASCII: unchanged
    }
    const FoldTable& table = foldTable();
    // Only this text is written (it detaches from shared copies first).
    QChar* data = text.data();
    const int size = text.size();
    for (int i = 0; i < size; ++i) {
        data[i] = QChar(table[data[i].unicode()]);
    }
}
