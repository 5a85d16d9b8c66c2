// The stamp catalogue: 27 entries for databases of kind 23.
#include "structure/FieldCatalogue.h"
#include "structure/ValueLists.h"

namespace FieldCatalogue {

using E = CDataFile;

// Builds the stamp table on the first call and returns that same table afterwards. Each id occurs
// once, so unlike in the general catalogue an id picks out a single row. Some ids shared with that
// catalogue differ here in type or values: date is a Category filled with years instead of a Date,
// condition is a Category of stamp grades instead of a FixedCategory, and media belongs to the row
// listed as "Material". A definition must therefore come from the catalogue that suits the
// database kind, not from a lookup by id in either one.
const QVector<Entry>& stampEntries() {
    // list name, caption, id, type, currency, values
    static const QVector<Entry> entries = {
        {"Catalogue", "Catalogue", "cat", E::etCategory, false, {
             "Brusden-White", "Edifil", "Facit", "Fischer", "Lamy", "Ma", "Michel", "Phila India-Manik", "Sacura",
             "Sassone", "Scott", "Stanley Gibbons", "Yang", "Yvert et Tellier", "Zumstein"}},
        {"Perforations", "Perforations", "perfs", E::etCategory, false, {}},
        {"Denomination", "Denomination", "denom", E::etString, false, {}},
        {"Material", "Material", "media", E::etCategory, false, {
             "Composite", "Gold", "Metallic Foil", "Paper", "Plastic", "Silver", "Wood"}},
        {"Shape", "Shape", "shape", E::etCategory, false, ValueLists::shapes()},
        {"Location", "Location", "loct", E::etCategory, false, {}},
        {"Watermark", "Watermark", "wtm", E::etCategory, false, {"Absent", "Present"}},
        {"Category", "Category", "categ", E::etCategory, false, {
             "Animals", "Animation/Cartoons", "Art", "Architecture", "Awards/Medals", "Cinderellas",
             "Christmas/Holidays", "Cultural Heritages", "Coins", "Europa", "Fakes/Reproductions", "Famous People",
             "Flags/Coats of Arms", "Flowers", "Fruits/Vegetables", "Geography/Places", "Health/Medicine",
             "Military", "Music", "Nature", "Organizations", "Olympics", "Religion", "Sciences", "Space", "Sports",
             "Stamps", "Transport", "Trees", "World Errors"}},
        {"Condition", "Condition", "condition", E::etCategory, false, {
             "MH-VG", "MH-F", "MH-VF", "MH-XF", "MNH-VG", "MNH-F", "MNH-VF", "MNH-XF", "USED-VG", "USED-F",
             "USED-VF", "USED-XF", "PB-UL", "PB-UR", "PB-LL", "PB-LR", "PB-UL-USED", "PB-UR-USED", "PB-LL-USED",
             "PB-LR-USED", "MINT-SHEET", "FDC", "COVER", "MINT-LP", "USED-LP"}},
        {"Color", "Color", "color", E::etCategory, false, ValueLists::colours()},
        {"Qty Iss.", "Qty Iss.", "qtyi", E::etInteger, false, {}},
        {"Series", "Series", "series", E::etCategory, false, {}},
        {"Country", "Country", "country", E::etCategory, false, ValueLists::countries()},
        {"Production date", "Date", "date", E::etCategory, false, ValueLists::years(1840, 2019)},
        {"Code", "Code", "id", E::etString, false, {}},
        {"Status", "Status", "stat", E::etFixedCategory, false, ValueLists::statusLong()},
        {"Quantity", "Quantity", "quantity", E::etInteger, false, {}},
        {"Price", "Price", "price", E::etNumber, true, {}},
        {"Est.Value", "Est.Value", "value", E::etNumber, true, {}},
        {"My Rating", "My Rating", "myrating", E::etRating, false, {}},
        {"Time", "Time", "time", E::etTime, false, {}},
        {"Geo Location", "Geo Location", "gloc", E::etLocation, false, {}},
        {"Formula", "Formula", "formula", E::etFormula, false, {}},
        {"Notes", "Notes", "notes", E::etText, false, {}},
        {"Comments", "Comments", "comments", E::etText, false, {}},
        {"Links", "Links", "links", E::etText, false, {}},
        {"Custom Field", "Custom field", "custom", E::etString, false, {}},
    };
    // The table is a function-local static, so the reference stays valid after the return and the
    // year list is made just once: years(1840, 2019) includes both ends and gives 180 texts. The
    // table is constant, so changes need a copy. Price and Est.Value are the rows with the
    // currency flag set; the two counts, Qty Iss. and Quantity, are Integer fields without it.
    return entries;
}

} // namespace FieldCatalogue
