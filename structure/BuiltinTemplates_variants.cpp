// The kind variants: for every kind from 1 to 43 but 23 and 41, the changes
// that adapt the general template to the kind. A change finds its field by
// id, writes its caption (unless it keeps it) and replaces its value list;
// the variants of "Software" and "Games" also change some field types, and
// "Software" widens one field's boxes. Nothing else of a field changes.
#include "database/CDataFile.h"
#include "structure/BuiltinTemplates.h"
#include "structure/ValueLists.h"

#include <QHash>

namespace BuiltinTemplates {

namespace {

using E = CDataFile;

// Lists that several kinds offer alike.
const QStringList kHardMaterials = {"Ceramic", "Composite", "Glass", "Metal", "Plastic", "Wood"};
// Holds the entries of kHardMaterials plus "Fur", "Plush" and "Textile", and serves the "media"
// field of kinds 34, 35 and 36. The two lists are separate constants, so a material added to one
// does not reach the other. Each variant takes its own QStringList from it. That costs little,
// because Qt lets copies share their data until one of them is changed, and a change to one copy
// would not show in the others.
const QStringList kSoftMaterials = {"Ceramic", "Composite", "Fur", "Glass", "Metal",
                                    "Plastic", "Plush", "Textile", "Wood"};
// Serves "media" in kinds 32 and 33, so an added metal is offered for both. A value meant for one
// of them needs a separate list in that kind's own entry, as kind 33 has for "Handle" on the field
// "genre". Like its neighbours, this is an object at namespace scope that is constructed during
// program start, not a function with a static list as in the template tables. buildVariants() may
// therefore run only after this file's constants exist.
const QStringList kWeaponMaterials = {"Bronze", "Carbon steel", "Ceramics", "Copper", "Gold", "HC steel",
                                      "Iron", "Plastic", "Stainless steel", "Steel", "Titanium"};
// Serves "type" in kinds 35 and 36. Both pass a null caption with it, so the field keeps the
// caption "Type" of the general table and merely gains these two values, where the general table
// offers none. Writing "Type" instead of null would look the same today, but would no longer
// follow a change of the general caption.
const QStringList kCuddlyTypes = {"Cuddly", "Soft"};

// The id decides which field is changed; the caption may suggest another one. In kind 1 the id
// "type" is captioned "Features" and "genre" is captioned "Type". Captions may also repeat, as in
// kind 5 with four fields called "Custom", so they cannot serve as keys. An empty {} as the third
// value is not "keep": it clears the list, which matters for "condition", since that field starts
// with one. Leaving out the last two values keeps the type and boxes. "Platforms" is the etTags
// field "genre" in kind 42, but the etCategory field "categ" in kind 43.
QHash<int, QVector<VariantChange>> buildVariants() {
    // field id, new caption (null keeps it), new values, new type, new box sizes
    return {
        {1, { // Watch
            {"categ", "Category", {
                 "Antique Watches", "Candle clock", "Clock", "Hand Watches", "Hourglass", "Pendulum clock",
                 "Pocket Watches", "Sundial", "Timer", "Quartz clock", "Water clock"}},
            {"type", "Features", {"Alarm", "Calendar", "Chronograph", "Date", "FB Chronograph", "Moon phase", "Timer"}},
            {"genre", "Type", {
                 "Analogue", "Digital", "Mechanical", "Electronic", "Diving 100m", "Diving 200m", "Diving 300m",
                 "Diving 300+m", "Fashion", "Space", "Sport", "Water Res. 30m", "Water Res. 100m", "Water Res. 200m"}},
            {"media", "Custom", {}},
        }},
        {2, { // Wine
            {"media", "Material", {}},
            {"genre", "Custom", {}},
            {"type", "Type", {}},
        }},
        {3, { // Cars
            {"media", "Engine", {"I3", "I4", "I6", "V6", "V8", "V10", "W10", "W12", "W16"}},
            {"genre", "Features", {"AWD", "FWD", "RWD", "Auto Tr", "Manual Tr", "ABS", "ESP"}},
            {"type", "Tuning", {"Engine", "Body", "Interior", "Audio", "Video", "Internet", "Tires", "Suspension"}},
            {"categ", "Classification", {
                 "Microcar (A)", "Subcompact (B)", "Compact (C)", "Midsize (D)", "Entry level luxury (D)",
                 "Fullsize (E)", "Midsize luxury (E)", "Fullsize luxury (F)", "Sports (S)", "Grand tourer (S)",
                 "Supercar (S)", "Covertible (S)", "Roadster (S)", "Compact minivan (M)", "Minivan (M)",
                 "Mini SUV (J)", "Compact SUV (J)", "Midsize SUV (J)", "Fullsize SUV (J)", "Mini pickup",
                 "Midsize pickup", "Fullsize pickup", "Fullsize heavy duty pickup"}},
        }},
        {4, { // Motorcycles
            {"media", "Engine", {"C1", "I2", "I3", "I4", "I6", "V6"}},
            {"genre", "Features", {"Auto Tr", "Manual Tr", "ABS"}},
            {"type", "Tuning", {"Engine", "Body", "Audio", "Video", "Internet", "Tires", "Suspension"}},
            {"categ", "Classification", {"Cruiser", "Sportbike", "Dual Sport", "Off-road", "Scooter", "Moped"}},
        }},
        {5, { // Insects
            {"media", "Custom", {}},
            {"genre", "Custom", {}},
            {"type", "Custom", {}},
            {"manufacturer", "Custom", {}},
        }},
        {6, { // Bottles & Cans
            {"media", "Material", kHardMaterials},
            {"genre", "Custom", {}},
            {"type", "Custom", {}},
        }},
        {7, { // Caps
            {"media", "Custom", {}},
            {"genre", "Custom", {}},
            {"type", "Custom", {}},
        }},
        {8, { // Cameras
            {"media", "Media", {"8mm", "9.5mm", "16mm", "35mm", "70mm", "Digital", "Polaroid"}},
            {"genre", "Custom", {}},
            {"type", "Custom", {}},
        }},
        {9, { // Antiquariate
            {"media", "Material", kHardMaterials},
            {"genre", "Custom", {}},
            {"type", "Custom", {}},
        }},
        {10, { // Cactuses and Succulents
            {"media", "Family", {}},
            {"genre", "Environment", {}},
            {"type", "Custom", {}},
            {"categ", "Custom", {}},
            {"manufacturer", "Custom", {}},
        }},
        {11, { // Plants
            {"media", "Custom", {}},
            {"genre", "Environment", {}},
            {"type", "Type", {}},
            {"categ", "Family", {}},
            {"manufacturer", "Custom", {}},
        }},
        {12, { // Keys
            {"media", "Material", {}},
            {"genre", "Custom", {}},
            {"type", "Type", {}},
        }},
        {13, { // Herbarium
            {"media", "Custom", {}},
            {"genre", "Custom", {}},
            {"type", "Type", {}},
            {"categ", "Family", {}},
            {"manufacturer", "Custom", {}},
        }},
        {14, { // Canister
            {"media", "Custom", {}},
            {"genre", "Custom", {}},
            {"type", "Custom", {}},
        }},
        {15, { // no wizard entry; as Comics
            {"media", "Format", ValueLists::bookFormats()},
            {"genre", "Genre", ValueLists::genres()},
            {"type", "Type", {"For Dummies", "For Professionals", "Series", "Classic"}},
        }},
        {16, { // Comics
            {"media", "Format", ValueLists::bookFormats()},
            {"genre", "Genre", ValueLists::genres()},
            {"type", "Type", {"For Dummies", "For Professionals", "Series", "Classic"}},
        }},
        {17, { // Ducks
            {"media", "Material", kHardMaterials},
            {"genre", "Custom", {}},
            {"type", "Custom", {}},
        }},
        {18, { // Gnomes
            {"media", "Material", {}},
            {"genre", "Custom", {}},
            {"type", "Custom", {}},
        }},
        {19, { // Rocks & Minerals
            {"media", "Material", {}},
            {"genre", "Custom", {}},
            {"type", "Custom", {}},
            {"categ", "Category", {"Gemstone", "Mineral", "Mineraloid", "Rock"}},
            {"manufacturer", "Custom", {}},
        }},
        {20, { // Models
            {"media", "Material", kHardMaterials},
            {"genre", "Custom", {}},
            {"type", "Custom", {}},
            {"categ", "Category", {"Bus", "Car", "Creature", "House", "Aircraft", "Robot", "Ship", "Tank", "Truck"}},
        }},
        {21, { // Money
            {"manufacturer", "Series", {}},
            {"categ", "Denomination", {}},
            {"media", "Custom", {}},
            {"genre", "Custom", {}},
            {"type", "Custom", {}},
        }},
        {22, { // Coins
            {"manufacturer", "Series", {}},
            {"categ", "Denomination", {}},
            {"media", "Material", {}},
            {"genre", "Custom", {}},
            {"type", "Custom", {}},
        }},
        {24, { // Movies
            {"media", nullptr, {"CD", "DV", "DVD", "DVD-RAM", "Film", "HDD", "Hi8", "SVHS", "Tape", "VHS"}},
            {"genre", "Genre", {
                 "Adventure", "Animals", "Animation", "Biography", "Comedy", "Coocking", "Crime", "Epic", "Fantasy",
                 "Fiction", "Health", "Horror", "Legal", "Mystery", "Nature", "Poetry", "Psychological", "Reference",
                 "Religious", "Romantic", "School", "Science Fiction", "Scientific", "Tales", "Thriller", "Travel",
                 "War"}},
            {"type", "Type", {"Documentary", "Real story", "Entertainment", "For kids"}},
        }},
        {25, { // Music
            {"media", nullptr, {
                 "CD", "Cassette", "DV", "DVD", "DVD-RAM", "HDD", "Hi8", "SVHS", "Tape", "VHS", "Vinyl"}},
            {"genre", "Genre", {"Pop", "Rock", "Dance", "Electronic", "Folk", "R&B", "Rap", "Classic"}},
            {"categ", "Artist", {}},
            {"title", "Album title", {}},
        }},
        {26, { // Records
            {"media", nullptr, {"16 inch", "12 inch", "10 inch", "7 inch", "5 inch"}},
            {"genre", "Genre", {"Pop", "Rock", "Dance", "Electronic", "Folk", "Classic"}},
            {"categ", "Artist", {}},
            {"title", "Title", {}},
        }},
        {27, { // Glass Marbles
            {"media", "Custom", {}},
            {"genre", "Custom", {}},
            {"type", "Custom", {}},
        }},
        {28, { // Medals
            {"media", "Material", {
                 "Aluminium", "Bronze", "Glass", "Gold", "Iron", "Lead", "Nickel", "Pewter", "Plastic", "Platinum",
                 "Silver", "Zinc", "Wood"}},
            {"categ", "Category", {}},
            {"genre", "Features", {"Susp. Ring"}},
            {"type", "Custom", {}},
        }},
        {29, { // Shells
            {"media", "Species", {"Bivalves", "Gastropods", "Scaphopods", "Polyplacophorans", "Cephalopods"}},
            {"categ", "Shape", {}},
            {"genre", "Features", {}},
            {"type", "Custom", {}},
            {"manufacturer", "Custom", {}},
        }},
        {30, { // Autographs
            {"media", "Media", {"Poster", "Book", "Magazine", "Paper", "Compact Disk", "Picture", "Photo", "Ball"}},
            {"genre", "Custom", {}},
            {"type", "Custom", {}},
            {"categ", "Category", {}},
            {"manufacturer", "Person or Group", {}},
        }},
        {31, { // Snow Globes
            {"media", "Custom", {}},
            {"genre", "Custom", {}},
            {"type", "Custom", {}},
        }},
        {32, { // Guns
            {"media", "Material", kWeaponMaterials},
            {"categ", "Category", {
                 "Revolver", "Pistol", "Arquebus", "Blunderbuss", "Musket", "Lever action rifle",
                 "Bolt action rifle", "Assault rifle", "Battle rifle", "Carbine", "Service rifle", "Sniper rifle",
                 "Combat shotgun", "Semi-automatic shotgun", "Automatic shotgun", "Flamethrower", "Elephant gun",
                 "Express rifle", "Shotgun", "Muzzleloader", "Breechloader"}},
            {"genre", "Custom", {}},
            {"type", "Custom", {}},
        }},
        {33, { // Cold weapons
            {"media", "Material", kWeaponMaterials},
            {"categ", "Category", {
                 "Bayonet", "Combat knife", "Cutlass", "Dagger", "Dao", "Throwing knife", "Trench knife", "Sabre",
                 "Scimitar", "Shamshir", "Shiv", "Sword", "Talwar"}},
            {"genre", "Handle", {
                 "Aluminum", "Inj.m. plastic", "Leather", "Micarta", "Plastic", "Rubber", "Steel", "Wood"}},
            {"type", "Custom", {}},
        }},
        {34, { // Barbie
            {"media", "Material", kSoftMaterials},
            {"genre", "Custom", {}},
            {"type", "Custom", {}},
        }},
        {35, { // Bears
            {"media", "Material", kSoftMaterials},
            {"type", nullptr, kCuddlyTypes},
            {"genre", "Custom", {}},
        }},
        {36, { // Toys
            {"media", "Material", kSoftMaterials},
            {"type", nullptr, kCuddlyTypes},
            {"genre", "Kind of Toy", {
                 "Amigurumi", "Doll", "Pillow Pets", "Sock Monkeys", "Stuf.Animals", "Teddy Bear", "Webkinz"}},
        }},
        {37, { // Painting
            {"media", "Media", {
                 "Acrylic", "Enamel", "Fresco", "Gouache", "Hot wax", "Ink", "Oil", "Pastel", "Spray", "Tempra",
                 "Watercolor", "Water miscible oil"}},
            {"type", "Style", {
                 "Western", "Modernism", "Impressionism", "Abstract", "Outsider art", "Photorealism", "Surrealism",
                 "Far Eastern", "Islamic", "Indian", "African", "Contemporary Art"}},
            {"genre", "Idioms", {
                 "Allegory", "Bodegon", "Body", "Figure", "Illustration", "Landscape", "Portrait", "Still life",
                 "Veduta"}},
            {"categ", "Category", {}},
            {"manufacturer", "Author", {}},
        }},
        {38, { // Clothes and Things
            {"media", "Material", {}},
            {"genre", "Custom", {}},
            {"type", "Type", {}},
        }},
        {39, { // Sport Inventory
            {"media", "Material", {}},
            {"genre", "Custom", {}},
            {"type", "Type", {}},
        }},
        {40, { // Collectible Cards
            {"media", "Material", {"Paperboard", "Thick paper", "Paper", "Cloth-like", "Plastic"}},
            {"categ", "Category", {
                 "Artists", "Baseball", "Basketball", "Boxing", "Cigarette", "Football", "Golf", "Hockey", "Racing",
                 "Tennis"}},
            {"genre", "Custom", {}},
            {"type", "Type", {}},
        }},
        {42, { // Software
            {"manufacturer", "Publisher", {}},
            {"media", "Media", {"Box", "CD/DVD", "Download", "WebStore"}},
            {"id", "ID / Barcode", {}},
            {"rarity", "Serial number", {}, E::etString, {40, 2, 40, 3}},
            {"categ", "Category", {
                 "Audio & Multimedia", "Business & Finance", "Communications", "Desktop", "Development", "Education",
                 "Games & Entertainment", "Graphic Apps", "Home & Hobby", "Mobile Apps", "Network & Internet",
                 "Security & Privacy", "System Utilities"}},
            {"genre", "Platforms", {
                 "Win XP 32", "Win XP 64", "Win Vista 32", "Win Vista 64", "Win 7 32", "Win 7 64", "Linux",
                 "Mac OS 10.6", "Mac OS 10.7"}},
            {"type", "Type", {"Commercial", "Freeware", "OpenSource", "Private", "Shareware"}},
            {"condition", "Version", {}, E::etString},
            {"defects", "Web Site", {}, E::etText},
        }},
        {43, { // Games
            {"manufacturer", "Publisher", {}},
            {"media", "Media", {"Box", "CD/DVD", "Download", "WebStore", "Cartridge"}},
            {"id", "ID / Barcode", {}},
            {"genre", "Genre", {
                 "Action", "Adventure and RPG", "Arcade", "Cards", "Casino and Lottery", "Kids", "Other", "Puzzles",
                 "Simulations", "Sports", "Strategy & War"}},
            {"categ", "Platforms", {
                 "PC", "PS1/2", "PS3", "Xbox", "Xbox 360", "Nintendo DS", "Nintendo 3DS", "Wii", "PSP", "Mobile",
                 "Sega"}},
            {"type", "Type", {"Commercial", "Free"}},
            {"condition", "Version", {}, E::etString},
            {"defects", "Web Site", {}, E::etText},
        }},
    };
}

} // namespace

// Only looks the changes up; applying them to a copy of the general fields is left to the caller.
// For kind 42 the change of "rarity" means: caption "Serial number", empty list, type etString
// instead of etRating, and both widths 40 instead of 18. The heights 2 and 3 are given again
// because the sizes come as a set, and x and y stay 43, 20 and 43, 22. The returned reference
// stays valid until the program ends, and the vector behind it never changes.
const QVector<VariantChange>& variantChanges(int kind) {
    // Built at the first call and reused afterwards; the language guarantees that this happens
    // once even if two threads arrive together. Building it reads the material constants above and
    // calls ValueLists for the formats and genres of kinds 15 and 16, so those lists are taken
    // over at that moment. Calling this function from the initialiser of a global object in
    // another file would be wrong, because the constants might not be constructed yet. The hash is
    // const, so no later insertion can move its entries while callers hold references to them.
    static const QHash<int, QVector<VariantChange>> variants = buildVariants();
    // The answer for a kind without changes. It has to be static, because the function returns a
    // reference and an ordinary local vector would be gone by the time the caller reads it. An
    // empty vector lets the caller loop over the result without a special case: the loop simply
    // runs zero times. It also means that an unknown kind, a negative one included, is not
    // reported as an error here.
    static const QVector<VariantChange> none;
    // The iterator gives access to the stored vector itself. value() would not do here, since it
    // returns a copy and the function would then hand out a reference to a temporary. The lookup
    // adds nothing for a missing key, so asking for an unknown kind leaves the table as it was.
    // Each kind stands once as a key in the table, so there is one vector at most to find.
    const auto found = variants.constFind(kind);
    // The end test has to come first, because the end iterator must not be dereferenced. Both
    // branches name existing const vectors of the same type, so the expression yields a reference
    // to one of them and makes no temporary copy. Kind 2 gives its three changes for "media",
    // "genre" and "type", in the order written. Kind 23 has no key, so the iterator equals
    // constEnd() and the empty vector is returned; the same happens for 41, 44 and 100.
    return found == variants.constEnd() ? none : *found;
}

} // namespace BuiltinTemplates
