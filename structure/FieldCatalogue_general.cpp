// The general catalogue: 51 entries for every kind but 23 and 100. Seven
// ids stand in several entries: alternative definitions of one field.
#include "structure/FieldCatalogue.h"
#include "structure/ValueLists.h"

namespace FieldCatalogue {

using E = CDataFile;

// Builds the general catalogue once, on the first call, and hands out the same constant table from
// then on. Each row is filled by position, so its values must keep the order noted above the
// table. Rows with an empty list suggest no values, while the longer lists shared with other users
// come from ValueLists. Where several rows carry one id, the list name tells them apart: the three
// "Category" rows all have the id categ, one without values, one of type Tags and one with
// software values. A new alternative therefore needs a list name of its own.
const QVector<Entry>& generalEntries() {
    // list name, caption, id, type, currency, values
    static const QVector<Entry> entries = {
        {"Manufacturer", "Manufacturer", "manufacturer", E::etCategory, false, {}},
        {"Publisher", "Publisher", "publisher", E::etCategory, false, {}},
        {"Production date", "Date", "date", E::etDate, false, {}},
        {"ID or Serial", "ID or Serial", "id", E::etString, false, {}},
        {"Status", "Status", "stat", E::etFixedCategory, false, ValueLists::statusLong()},
        {"BarCode", "BarCode", "code", E::etString, false, {}},
        {"Quantity", "Quantity", "quantity", E::etInteger, false, {}},
        {"Price", "Price", "price", E::etNumber, true, {}},
        {"Est.Value", "Est.Value", "value", E::etNumber, true, {}},
        {"Rating", "Rating", "rating", E::etRating, false, {}},
        {"My Rating", "My Rating", "myrating", E::etRating, false, {}},
        {"Time", "Time", "time", E::etTime, false, {}},
        {"Geo Location", "Geo Location", "gloc", E::etLocation, false, {}},
        {"Formula", "Formula", "formula", E::etFormula, false, {}},
        {"Media", "Media", "media", E::etCategory, false, {
             "Poster", "Book", "Magazine", "Paper", "Compact Disk", "Picture", "Photo"}},
        {"Media (Video/Audio)", "Media", "media", E::etCategory, false, {
             "CD", "DV", "DVD", "DVD-RAM", "Film", "HDD", "Hi8", "SVHS", "Tape", "VHS"}},
        {"Media (Software)", "Media", "media", E::etCategory, false, {"Box", "CD/DVD", "Download", "WebStore"}},
        {"Media (Painting)", "Media", "media", E::etCategory, false, {
             "Acrylic", "Enamel", "Fresco", "Gouache", "Hot wax", "Ink", "Oil", "Pastel", "Spray", "Tempra",
             "Watercolor", "Water miscible oil"}},
        {"Material", "Material", "material", E::etCategory, false, {
             "Ceramic", "Composite", "Glass", "Metal", "Plastic", "Textile", "Wood"}},
        {"Material (Toy)", "Material", "material", E::etCategory, false, {
             "Ceramic", "Composite", "Fur", "Glass", "Metal", "Plastic", "Plush", "Textile", "Wood"}},
        {"Material (Printing)", "Material", "material", E::etCategory, false, {
             "Paperboard", "Thick paper", "Paper", "Cloth-like", "Plastic"}},
        {"Format", "Format", "format", E::etCategory, false, {}},
        {"Format (Books)", "Format", "format", E::etCategory, false, ValueLists::bookFormats()},
        {"Shape", "Shape", "shape", E::etCategory, false, ValueLists::shapes()},
        {"Type", "Type", "type", E::etCategory, false, {}},
        {"Type (TAGs)", "Type", "type", E::etTags, false, {}},
        {"Category", "Category", "categ", E::etCategory, false, {}},
        {"Category (TAGs)", "Category", "categ", E::etTags, false, {}},
        {"Category (Software)", "Category", "categ", E::etCategory, false, {
             "Audio & Multimedia", "Business & Finance", "Communications", "Desktop", "Development", "Education",
             "Games & Entertainment", "Graphic Apps", "Home & Hobby", "Mobile Apps", "Network & Internet",
             "Security & Privacy", "System Utilities"}},
        {"License Type (Software)", "Type", "type", E::etCategory, false, {
             "Commercial", "Freeware", "OpenSource", "Private", "Shareware"}},
        {"Platforms (Mac/PC)", "Platforms", "platform", E::etTags, false, {
             "Win XP 32", "Win XP 64", "Win Vista 32", "Win Vista 64", "Win 7 32", "Win 7 64", "Linux",
             "Mac OS 10.6", "Mac OS 10.7", "Mac OS 10.8"}},
        {"Platforms (Games)", "Platforms", "platform", E::etTags, false, {
             "PC", "PS1/2", "PS3", "Xbox", "Xbox 360", "Nintendo DS", "Nintendo 3DS", "Wii", "PSP", "Mobile", "Sega"}},
        {"Genre", "Genre", "genre", E::etTags, false, ValueLists::genres()},
        {"Style (Painting)", "Style", "style", E::etTags, false, {
             "Western", "Modernism", "Impressionism", "Abstract", "Outsider art", "Photorealism", "Surrealism",
             "Far Eastern", "Islamic", "Indian", "African", "Contemporary Art"}},
        {"Genre (Games)", "Genre", "genre", E::etTags, false, {
             "Action", "Adventure and RPG", "Arcade", "Cards", "Casino and Lottery", "Kids", "Other", "Puzzles",
             "Simulations", "Sports", "Strategy & War"}},
        {"Idioms", "Idioms", "idioms", E::etTags, false, {
             "Allegory", "Bodegon", "Body", "Figure", "Illustration", "Landscape", "Portrait", "Still life",
             "Veduta"}},
        {"Rarity", "Rarity", "rarity", E::etRating, false, {}},
        {"Date Acquired", "Date Acquired", "adate", E::etDate, false, {}},
        {"Condition", "Condition", "condition", E::etFixedCategory, false, {
             "New", "Almost New", "Slightly used", "Used", "Poor", "Broken"}},
        {"Defects", "Defects", "defects", E::etString, false, {}},
        {"Description", "Description", "descr", E::etText, false, {}},
        {"Country", "Country", "country", E::etCategory, false, ValueLists::countries()},
        {"Address", "Address", "addr", E::etString, false, {}},
        {"Size", "Size", "size", E::etString, false, {}},
        {"Weight", "Weight", "weight", E::etString, false, {}},
        {"Color", "Color", "color", E::etCategory, false, ValueLists::colours()},
        {"Language", "Language", "lang", E::etCategory, false, ValueLists::languages()},
        {"Notes", "Notes", "notes", E::etText, false, {}},
        {"Comments", "Comments", "comments", E::etText, false, {}},
        {"Links", "Links", "links", E::etText, false, {}},
        {"Custom field", "Custom field", "custom", E::etString, false, {}},
    };
    // The reference points at a function-local static, so it stays valid after the return, and a
    // caller that wants other values must work on a copy. Building at first use also means that
    // the ValueLists calls run then, whatever order the source files are initialised in. An id is
    // no unique key here: a search by id from the front stops at the first of several rows, for
    // media at the one whose list starts with "Poster". TemplateApply::apply tells fields apart by
    // field id, so two new definitions with the same id would end up there as one.
    return entries;
}

} // namespace FieldCatalogue
