/*
 * Supplies the fixed word lists behind the catalogue fields, and a generator for lists of years.
 * Each fixed list is a function-local static, built the first time its function is called and
 * returned by constant reference after that. The catalogues can therefore use the lists while
 * building their own static tables, with no dependence on the order in which source files are
 * initialised. statusLong is the one list made from another, so a change to statusShort reaches it
 * too; years keeps nothing and returns a new list on each call.
 */
#include "structure/ValueLists.h"

namespace ValueLists {

// Both catalogues offer these names for their Country field. Some names with a qualifier are
// turned round to sort by the main word: "Korea, North" stands under K and "Congo, Republic of
// the" under C. A new name belongs at its sorted place, and an accented first letter would come
// after Z by character code.
const QStringList& countries() {
    static const QStringList list = {
        "Afghanistan", "Akrotiri", "Albania", "Algeria", "American Samoa", "Andorra", "Angola", "Anguilla",
        "Antarctica", "Antigua and Barbuda", "Argentina", "Armenia", "Aruba", "Ashmore and Cartier Islands",
        "Australia", "Austria", "Azerbaijan", "Bahamas", "Bahrain", "Bangladesh", "Barbados", "Bassas da India",
        "Belarus", "Belgium", "Belize", "Benin", "Bermuda", "Bhutan", "Bolivia", "Bosnia and Herzegovina",
        "Botswana", "Bouvet Island", "Brazil", "British Indian Ocean Territory", "British Virgin Islands", "Brunei",
        "Bulgaria", "Burkina Faso", "Burma", "Burundi", "Cambodia", "Cameroon", "Canada", "Cape Verde",
        "Cayman Islands", "Central African Republic", "Chad", "Chile", "China", "Christmas Island",
        "Clipperton Island", "Cocos (Keeling) Islands", "Colombia", "Comoros", "Congo, Democratic Republic of the",
        "Congo, Republic of the", "Cook Islands", "Coral Sea Islands", "Costa Rica", "Cote d'Ivoire", "Croatia",
        "Cuba", "Cyprus", "Czech Republic", "Denmark", "Dhekelia", "Djibouti", "Dominica", "Dominican Republic",
        "Ecuador", "Egypt", "El Salvador", "Equatorial Guinea", "Eritrea", "Estonia", "Ethiopia", "Europa Island",
        "Falkland Islands (Islas Malvinas)", "Faroe Islands", "Fiji", "Finland", "France", "French Guiana",
        "French Polynesia", "French Southern and Antarctic Lands", "Gabon", "Gambia", "Gaza Strip", "Georgia",
        "Germany", "Ghana", "Gibraltar", "Glorioso Islands", "Greece", "Greenland", "Grenada", "Guadeloupe", "Guam",
        "Guatemala", "Guernsey", "Guinea", "Guinea-Bissau", "Guyana", "Haiti", "Heard Island and McDonald Islands",
        "Holy See (Vatican City)", "Honduras", "Hong Kong", "Hungary", "Iceland", "India", "Indonesia", "Iran",
        "Iraq", "Ireland", "Isle of Man", "Israel", "Italy", "Jamaica", "Jan Mayen", "Japan", "Jersey", "Jordan",
        "Juan de Nova Island", "Kazakhstan", "Kenya", "Kiribati", "Korea, North", "Korea, South", "Kuwait",
        "Kyrgyzstan", "Laos", "Latvia", "Lebanon", "Lesotho", "Liberia", "Libya", "Liechtenstein", "Lithuania",
        "Luxembourg", "Macau", "Macedonia", "Madagascar", "Malawi", "Malaysia", "Maldives", "Mali", "Malta",
        "Marshall Islands", "Martinique", "Mauritania", "Mauritius", "Mayotte", "Mexico",
        "Micronesia, Federated States of", "Moldova", "Monaco", "Mongolia", "Montserrat", "Morocco", "Mozambique",
        "Namibia", "Nauru", "Navassa Island", "Nepal", "Netherlands", "Netherlands Antilles", "New Caledonia",
        "New Zealand", "Nicaragua", "Niger", "Nigeria", "Niue", "Norfolk Island", "Northern Mariana Islands",
        "Norway", "Oman", "Pakistan", "Palau", "Panama", "Papua New Guinea", "Paracel Islands", "Paraguay", "Peru",
        "Philippines", "Pitcairn Islands", "Poland", "Portugal", "Puerto Rico", "Qatar", "Reunion", "Romania",
        "Russia", "Rwanda", "Saint Helena", "Saint Kitts and Nevis", "Saint Lucia", "Saint Pierre and Miquelon",
        "Saint Vincent and the Grenadines", "Samoa", "San Marino", "Sao Tome and Principe", "Saudi Arabia",
        "Senegal", "Serbia and Montenegro", "Seychelles", "Sierra Leone", "Singapore", "Slovakia", "Slovenia",
        "Solomon Islands", "Somalia", "South Africa", "South Georgia and the South Sandwich Islands", "Spain",
        "Spratly Islands", "Sri Lanka", "Sudan", "Suriname", "Svalbard", "Swaziland", "Sweden", "Switzerland",
        "Syria", "Taiwan", "Tajikistan", "Tanzania", "Thailand", "Timor-Leste", "Togo", "Tokelau", "Tonga",
        "Trinidad and Tobago", "Tromelin Island", "Tunisia", "Turkey", "Turkmenistan", "Turks and Caicos Islands",
        "Tuvalu", "Uganda", "Ukraine", "United Arab Emirates", "United Kingdom", "United States", "Uruguay",
        "Uzbekistan", "Vanuatu", "Venezuela", "Vietnam", "Virgin Islands", "Wake Island", "Wallis and Futuna",
        "West Bank", "Western Sahara", "Yemen", "Zambia", "Zimbabwe"
    };
    // Callers share this one list and do not own it. Category holders store their value as text,
    // so rewording an entry here leaves values already stored in records as they are.
    return list;
}

// Feeds the Language field of the general catalogue. Look entries up one by one: the two Chinese
// entries break the character-code order, so a binary search could miss one.
const QStringList& languages() {
    static const QStringList list = {
        "Afrikaans", "Albanian", "Amharic", "Arabic", "Armenian", "Assamese", "Aymara", "Azerbaijani", "Basque",
        "Belarusian", "Bengali", "Bislama", "Bosnian", "Bulgarian", "Burmese", "Catalan", "Chinese, Mandarin",
        "Chinese, Cantonese", "Croatian", "Czech", "Danish", "Dhivehi", "Dutch", "Dzongkha", "English", "Estonian",
        "Fijian", "Filipino", "Finnish", "French", "Frisian", "Gagauz", "Galician", "Georgian", "German", "Greek",
        "Guarani", "Gujarati", "Haitian Creole", "Hebrew", "Hindi", "Hiri Motu", "Hungarian", "Icelandic",
        "Indonesian", "Inuinnaqtun", "Inuktitut", "Irish", "Italian", "Japanese", "Kannada", "Kashmiri", "Kazakh",
        "Khmer", "Korean", "Kurdish", "Kyrgyz", "Lao", "Latin", "Latvian", "Lithuanian", "Luxembourgish",
        "Macedonian", "Malagasy", "Malay", "Malayalam", "Maltese", "Manx Gaelic", "Maori", "Marathi", "Mayan",
        "Moldovan", "Mongolian", "Montenegrin", "Nahuatl", "Ndebele", "Nepali", "New Zealand SL", "Northern Sotho",
        "Norwegian", "Occitan", "Oriya", "Ossetian", "Papiamento", "Pashto", "Persian", "Polish", "Portuguese",
        "Punjabi", "Quechua", "Romanian", "Romansh", "Russian", "Sanskrit", "Sarikoli", "Scottish Gaelic", "Serbian",
        "Shona", "Sindhi", "Sinhala", "Slovak", "Slovene", "Somali", "Sotho", "Spanish", "Sranan Tongo", "Swahili",
        "Swati", "Swedish", "Tagalog", "Tamil", "Telugu", "Tetum", "Thai", "Tok Pisin", "Tsonga", "Tswana",
        "Turkish", "Turkmen", "Ukrainian", "Urdu", "Uzbek", "Venda", "Vietnamese", "Welsh", "Xhosa", "Yiddish",
        "Yoruba", "Zulu"
    };
    return list;
}

// Both catalogues use this list for their Color field, so an added colour appears in both. The
// entries run from White to Black without alphabetical order, so a new one has no sorted place to
// go to.
const QStringList& colours() {
    static const QStringList list = {
        "White", "Yellow", "Fuchsia", "Red", "Silver", "Gray", "Olive", "Purple", "Maroon", "Aqua", "Lime", "Teal",
        "Green", "Blue", "Navy", "Black"
    };
    return list;
}

// Shared by the Shape field of both catalogues, which keeps their choices equal. The entries are
// in alphabetical order.
const QStringList& shapes() {
    static const QStringList list = {
        "Circular", "Oval", "Pentagonal", "Rectangular", "Rhomb", "Triangular"
    };
    return list;
}

// Feeds the general catalogue's "Genre" entry, which is of type Tags. "Genre (Games)" has the same
// id but brings its own values, so changes here do not reach it.
const QStringList& genres() {
    static const QStringList list = {
        "Adventure", "Animals", "Autobiography", "Comedy", "Coocking", "Crime", "Epic", "Fantasy", "Fiction",
        "Health", "Horror", "Legal", "Mystery", "Nature", "Poetry", "Psychological", "Reference", "Religious",
        "Romantic", "School", "Science Fiction", "Scientific", "Tales", "Thriller", "Travel", "War"
    };
    return list;
}

// Belongs to the "Format (Books)" entry; the plain "Format" entry with the same id starts without
// values. The order is alphabetical except that "Mini Hardcover" follows "Paperback".
const QStringList& bookFormats() {
    static const QStringList list = {
        "Audio Book", "Brochure", "EBook", "Hardcover", "Kindle", "Magazine", "Paperback", "Mini Hardcover",
        "Softcover", "Turtleback"
    };
    return list;
}

// An entry added here shows up in statusLong as well, ahead of "Sold", and so in the Status field
// of both catalogues. This function must not call statusLong in turn, since re-entering the
// initialisation of a static is undefined behaviour.
const QStringList& statusShort() {
    static const QStringList list = {
        "In collection", "On loan", "For sale", "Wanted", "On order", "Missed"
    };
    return list;
}

const QStringList& statusLong() {
    // The sum is a new list, so statusShort keeps its six entries and "Sold" stands last, at index
    // 6.
    static const QStringList list = statusShort() + QStringList{QStringLiteral("Sold")};
    return list;
}

// Returned by value because the content depends on the arguments. A caller that needs the list
// often should keep it, as the stamp catalogue does in its static table.
QStringList years(int first, int last) {
    QStringList list;
    // Both ends are included: years(1840, 1842) gives "1840", "1841" and "1842", and equal bounds
    // give one entry. last must lie below the largest int, as the loop ends only once year has
    // gone past it.
    for (int year = first; year <= last; ++year) {
        list.append(QString::number(year));
    }
    return list;
}

} // namespace ValueLists
