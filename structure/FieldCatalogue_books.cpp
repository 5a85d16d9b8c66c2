// The book catalogue: 34 entries for databases of kind 100.
#include "structure/FieldCatalogue.h"
#include "structure/ValueLists.h"

namespace FieldCatalogue {

using E = CDataFile;

namespace {

// Choices for the "Subject" entry, in the order they are passed on. The list is built at the first
// call and lives until the program ends, so the reference stays valid. The entry below takes its
// own copy when its table is built.
const QStringList& subjects() {
    static const QStringList list = {
        "Fiction", "Adventures", "Animals", "Pets", "Humanities", "Fine arts", "History", "Law", "Literature",
        "Performing arts", "Philosophy", "Religion", "Spiritual", "Social sciences", "Anthropology", "Business",
        "Economics", "Communication", "Education", "Geography", "Linguistics", "Languages", "Political science",
        "Psychology", "Sociology", "Curricula", "Professional licensing", "Examinations", "Science", "Health",
        "Lifestyle", "Agriculture", "Military", "Food", "Recreational", "Survival", "Self improvement", "Trades",
        "Transportation", "Computers", "Computer hardware", "Computer networking", "Computer programming",
        "Computer science", "Computer software", "Console game programming", "Information technology", "Internet",
        "Open source", "Mathematics", "Elementary arithmetic", "Engineering", "Biomedical engineering",
        "Chemical engineering", "Civil engineering", "Electrical engineering", "Mechanical engineering",
        "Nuclear engineering", "Systems engineering"
    };
    return list;
}

} // namespace

// Rows must keep the member order of Entry, since the values are assigned by position. The ids
// differ from one another, and a new row needs an id of its own as well. "code1" and "code2"
// differ in their digit alone, so uniqueId() treats them as one series. The currency mark is set
// for "price" and "value" only, and build() turns it into flags 1. The first text is the name in
// the list and the second becomes the field's caption; they differ for "Virtual Location",
// shortened to "Virt.Loc.", and in one letter's case for "Custom Field".
const QVector<Entry>& bookEntries() {
    // list name, caption, id, type, currency, values
    static const QVector<Entry> entries = {
        {"Publisher", "Publisher", "publ", E::etCategory, false, {}},
        {"R.Year", "R.Year", "date", E::etCategory, false, ValueLists::years(1900, 2049)},
        {"ISBN / ID", "ISBN / ID", "id", E::etString, false, {}},
        {"Status", "Status", "stat", E::etFixedCategory, false, ValueLists::statusLong()},
        {"LoC", "LoC", "code1", E::etString, false, {}},
        {"Dewey", "Dewey", "code2", E::etString, false, {}},
        {"Quantity", "Quantity", "quantity", E::etInteger, false, {}},
        {"Price", "Price", "price", E::etNumber, true, {}},
        {"Est.Value", "Est.Value", "value", E::etNumber, true, {}},
        {"Rating", "Rating", "rating", E::etRating, false, {}},
        {"My Rating", "My Rating", "myrating", E::etRating, false, {}},
        {"Time", "Time", "time", E::etTime, false, {}},
        {"Geo Location", "Geo Location", "gloc", E::etLocation, false, {}},
        {"Formula", "Formula", "formula", E::etFormula, false, {}},
        {"Format", "Format", "format", E::etCategory, false, ValueLists::bookFormats()},
        {"Subject", "Subject", "subj", E::etCategory, false, subjects()},
        {"Genre", "Genre", "genre", E::etTags, false, ValueLists::genres()},
        {"Series", "Series", "series", E::etCategory, false, {
             "For Dummies", "For Professionals", "Series", "Classic", "Millenium", "Vintage"}},
        {"Volume", "Volume", "vol", E::etString, false, {}},
        {"Location", "Location", "loc", E::etString, false, {}},
        {"Virtual Location", "Virt.Loc.", "vloc", E::etText, false, {}},
        {"Edition", "Edition", "edition", E::etString, false, {}},
        {"Pages", "Pages", "pages", E::etInteger, false, {}},
        {"Language", "Language", "lang", E::etCategory, false, ValueLists::languages()},
        {"Country", "Country", "country", E::etCategory, false, ValueLists::countries()},
        {"Paper Size", "Paper Size", "psize", E::etCategory, false, {
             "15 x 12", "12 x 9 1/2", "9 x 6", "8 x 10", "7 3/8 x 5", "6 3/4 x 4", "6 1/2 x 4", "6 x 9",
             "3 7/8 x 2 13/16", "5 1/2 x 3 1/2", "3 x 2"}},
        {"Rarity", "Rarity", "rar", E::etCategory, false, {
             "Common", "Average", "Uncommon", "Scarce", "Rare", "Impossible"}},
        {"Length", "Length", "length", E::etNumber, false, {}},
        {"Condition", "Condition", "condition", E::etCategory, false, {
             "New", "As New", "Fine", "Very Good", "Good", "Fair", "Poor"}},
        {"Plot", "Plot", "plot", E::etText, false, {}},
        {"Notes", "Notes", "notes", E::etText, false, {}},
        {"Comments", "Comments", "comments", E::etText, false, {}},
        {"Links", "Links", "links", E::etText, false, {}},
        {"Custom Field", "Custom field", "custom", E::etString, false, {}},
    };
    // The table, with the lists taken from ValueLists, is filled once at the first call. Callers
    // share it through a const reference, and build() copies from it, so changes to a built
    // definition do not reach the table.
    return entries;
}

} // namespace FieldCatalogue
