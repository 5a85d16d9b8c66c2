// Writes the sample databases the program copies into the user's documents
// folder at its first start, with our own database writer: a coins and a
// books collection made from the built-in templates as a user would fill
// them, between them a field of every kind, with pictures drawn here. The same program writes a large database for the
// benchmarks on demand, and the same records as a Tellico collection, to time that program opening them.
//
// usage: hx_samplemaker samples <output folder> [images folder]   (default <output folder>/../images)
//        hx_samplemaker bench <output folder> [record count]   (default 100000)
//        hx_samplemaker tellico <output folder> [record count]   (the same records as a Tellico collection)
//
// The output is fully determined by the program: the same build writes the
// same files.

#include "database/CDataFile.h"
#include "structure/BuiltinTemplates.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QRadialGradient>
#include <QSaveFile>
#include <QXmlStreamWriter>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>

namespace {

// Generates reproducible collection files from fixed random seeds. writeCoins() and writeBooks()
// start from a built-in template, while writeBench() defines its own fields from a table of
// FieldSpec; all three fill records through a SampleWriter, store pictures as separate image files
// and save the database last. writeTellico() shares only the record generator and the picture
// drawing, and streams XML straight to its file. The values come from std::mt19937 with constant
// seeds, so adding, removing or moving a draw changes the values drawn after it.
struct FieldSpec {
    int type;
    const char* id;
    const char* caption;
    int page; // form page from 1
    // The choices of a category or tag field; for a formula field the single entry is the
    // expression itself.
    QStringList values = {};
    int flags = 0;
};

// Places the fields of each page in one column: caption on the left, editor
// on the right; positions and sizes are stored in eighths of a pixel count.
void layOutFields(QVector<CDataFile::sdtype>& fields) {
    // The next unused row of each page. A page not met before starts at 0, because operator[]
    // inserts a zero.
    QMap<int, int> rowOfPage;
    // The low byte holds a / 8 and the next byte b / 8: pack(152, 56) is 19 + 7 * 256 = 1811.
    // Values must stay below 2048 or the first would spill into the second, and remainders under 8
    // are lost, so the layout uses multiples of 8.
    const auto pack = [](int a, int b) { return (a / 8) | ((b / 8) << 8); };
    for (CDataFile::sdtype& def : fields) {
        const int row = rowOfPage[def.page]++;
        const int y = 16 + row * 40;
        int height = 24;
        if (def.type == CDataFile::etText || def.type == CDataFile::etImageList || def.type == CDataFile::etIcon) {
            height = 96;
            // A tall editor takes three rows in all. The benchmark's notes sit in row 4 at y = 176
            // and end at 272; the price after them gets row 7 at y = 296.
            rowOfPage[def.page] += 2;
        }
        def.captionPos = pack(16, y);
        def.captionSize = pack(128, 24);
        def.editPos = pack(152, y);
        def.editSize = pack(320, height);
    }
}

// Owns one database and the numbering of its pictures and records. The fields must be complete
// before the first record is made, and write() comes last. The folder has to end in a slash,
// because paths are built by plain joining.
class SampleWriter {
public:
    SampleWriter(QString folder, QString fileName) : m_folder(std::move(folder)), m_fileName(std::move(fileName)) {
        // Uses the members, since the parameters have already been moved from at this point.
        m_imageFolder = CDataFile::imageFolderOf(m_folder, m_fileName);
    }

    // Public because the writers set the document's properties, header and persons on it directly.
    CDataFile db{nullptr, nullptr, false};

    void defineFields(const QVector<FieldSpec>& specs) {
        // Only fields shown as columns use up a list position; the others get 0. In the benchmark,
        // title to code take 1 to 4, notes take 0 and price takes 5.
        int listPos = 1;
        for (const FieldSpec& s : specs) {
            CDataFile::sdtype def;
            def.type = s.type;
            def.fieldId = QString::fromLatin1(s.id);
            def.caption = QString::fromUtf8(s.caption);
            def.values = s.values;
            def.page = s.page;
            def.flags = s.flags;
            const bool column = s.type != CDataFile::etText && s.type != CDataFile::etImageList &&
                                s.type != CDataFile::etLocation;
            def.inList = column ? 1 : 0;
            def.listPos = column ? listPos++ : 0;
            def.colWidth = s.type == CDataFile::etIcon ? 80 : 110;
            db.doc.docHeader.append(def);
        }
        // Needs the whole header, as rows are counted per page. The default record comes after it,
        // so that it is built for the complete set of fields.
        layOutFields(db.doc.docHeader);
        db.construcDataLine(db.doc.defaultLine);
    }

    // The id must name an existing field: setString() hands the result straight to at(), which
    // accepts valid indexes only.
    int field(const char* id) const { return db.indexByFieldID(QString::fromLatin1(id)); }

    // Stores a picture as the next image file; returns its id, or -1.
    int addPicture(const QImage& image) {
        QDir().mkpath(m_imageFolder);
        // The number is used up even if saving fails; the callers give up on the whole file in
        // that case.
        const int id = m_nextImageId++;
        // The id is written as eight hexadecimal digits: 1 gives img00000001.jpg and 26 gives
        // img0000001a.jpg.
        const QString path = m_imageFolder + QStringLiteral("img%1.jpg").arg(id, 8, 16, QLatin1Char('0'));
        if (!image.save(path, "JPG", 85)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return -1;
        }
        return id;
    }

    // Returns a record that is already in the database's list, for the caller to fill in; the
    // caller must not delete it.
    CDataFile::slinedata* newRecord(int index) {
        auto* r = new CDataFile::slinedata;
        // Gives the record its slots for the current fields, so it has to come before any value is
        // set.
        db.construcDataLine(r);
        // Each seed has a block of 100000 ids: coin 5 gets 1600000100005, and the books start at
        // 1600000200000. The benchmark has the highest seed, so its larger counts do not run into
        // the other samples.
        r->staticID = 1600000000000LL + m_idSeed * 100000 + index;
        // Records lie one day and 97 seconds apart, so no two share a time: index 2 gives 3
        // January 2024, 09:03:14 UTC.
        r->time = QDateTime(QDate(2024, 1, 1), QTime(9, 0), Qt::UTC).addDays(index).addSecs(index * 97);
        db.doc.records.append(r);
        return r;
    }

    void setString(CDataFile::slinedata* r, const char* id, const QString& text) {
        const int n = field(id);
        // The kind is taken from the header, so the same helper serves one-line strings and long
        // texts.
        const auto type = CDataFile::EntryTypes(db.doc.docHeader.at(n).type);
        r->setStringValue(n, text, type, QString::fromLatin1(id));
        r->setTextValueNoModified(n, text, type, QString::fromLatin1(id));
    }

    bool write() {
        QDir().mkpath(m_folder);
        // QSaveFile writes to a temporary file and replaces the target only in commit(), so a
        // failed run leaves an earlier file as it was.
        QSaveFile file(m_folder + m_fileName);
        if (!file.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(file.fileName()), qPrintable(file.errorString()));
            return false;
        }
        QDataStream out(&file);
        // commit() is not reached when save() fails, and the temporary file is then dropped.
        if (!db.save(out, m_folder, m_fileName, false, true) || !file.commit()) {
            // The database's own message comes first; when it is empty, the failure was in the
            // file.
            std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(file.fileName()),
                         qPrintable(db.errorString().isEmpty() ? file.errorString() : db.errorString()));
            return false;
        }
        return true;
    }

    // Has to be set before the first newRecord(), which reads it: 1 for the coins, 2 for the
    // books, 3 for the benchmark.
    int m_idSeed = 1;

private:
    QString m_folder;
    QString m_fileName;
    QString m_imageFolder;
    // Ids start at 1 and only grow, so a negative result from addPicture() can only mean failure.
    int m_nextImageId = 1;
};

QStringList splitList(const char* text) {
    // Empty parts are kept, so a doubled or trailing bar would add an empty value to the list.
    return QString::fromUtf8(text).split(QLatin1Char('|'));
}

// ---------------------------------------------------------------------------
// Pictures

QColor metalColour(const QString& material) {
    if (material == QLatin1String("Gold")) {
        return QColor(0xd4, 0xaf, 0x37);
    }
    if (material == QLatin1String("Silver")) {
        return QColor(0xc0, 0xc0, 0xc8);
    }
    if (material == QLatin1String("Copper")) {
        return QColor(0xb8, 0x73, 0x33);
    }
    if (material == QLatin1String("Brass")) {
        return QColor(0xb5, 0xa6, 0x42);
    }
    // Nickel, the fifth material of the coins, has no colour of its own and ends here, as any
    // unknown name does.
    return QColor(0x9a, 0x9a, 0x9a);
}

// Draws either side of a coin; back only enlarges the middle text. The benchmark pictures use it
// too, so a change here alters their bytes and the ids made from them.
QImage coinPicture(const QString& top, const QString& centre, const QString& bottom, const QColor& metal, bool back) {
    QImage image(320, 320, QImage::Format_RGB32);
    // The pictures end up as JPEG, which has no transparency, so the area around the coin needs a
    // real colour.
    image.fill(QColor(0x30, 0x30, 0x38));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The bright point lies up and to the left of the disc's centre at (160, 160), so the coin
    // seems lit from that corner.
    QRadialGradient shine(QPointF(120, 110), 210);
    shine.setColorAt(0, metal.lighter(150));
    shine.setColorAt(0.6, metal);
    shine.setColorAt(1, metal.darker(170));
    p.setBrush(shine);
    p.setPen(QPen(metal.darker(200), 6));
    p.drawEllipse(QRectF(20, 20, 280, 280));
    p.setPen(QPen(metal.darker(160), 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(42, 42, 236, 236));
    p.setPen(metal.darker(260));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(22);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRectF(40, 58, 240, 40), Qt::AlignCenter, top);
    // The back shows a single star and has room for 64 pixels; the front must also fit a
    // three-digit value such as 100.
    font.setPixelSize(back ? 64 : 40);
    // The painter holds its own copy of the font, so each new size has to be set again.
    p.setFont(font);
    p.drawText(QRectF(40, 100, 240, 120), Qt::AlignCenter, centre);
    font.setPixelSize(20);
    p.setFont(font);
    p.drawText(QRectF(40, 222, 240, 40), Qt::AlignCenter, bottom);
    return image;
}

QImage bookCover(const QString& title, const QString& author, const QColor& colour) {
    QImage image(300, 420, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient cloth(0, 0, 300, 420);
    cloth.setColorAt(0, colour.lighter(130));
    cloth.setColorAt(1, colour.darker(150));
    // Covers the whole image, whose pixels are uninitialised until then, so no fill() is needed
    // before it.
    p.fillRect(image.rect(), cloth);
    p.fillRect(QRect(0, 0, 22, 420), colour.darker(200));
    p.setPen(QPen(QColor(255, 255, 255, 170), 3));
    p.drawRect(QRect(40, 30, 236, 360));
    p.setPen(Qt::white);
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(30);
    font.setBold(true);
    p.setFont(font);
    // The title grows downwards from y = 60 and the author grows upwards from y = 370. Their boxes
    // end at 260 and start at 300, so wrapped lines in the two do not meet.
    p.drawText(QRect(50, 60, 216, 200), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, title);
    font.setPixelSize(20);
    font.setBold(false);
    font.setItalic(true);
    p.setFont(font);
    p.drawText(QRect(50, 300, 216, 70), Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap, author);
    return image;
}

QImage collectionIcon(const QColor& colour, const QString& letter) {
    QImage image(64, 64, QImage::Format_ARGB32);
    // Keeps the corners outside the rounded square clear; this picture becomes an icon and is not
    // saved as JPEG here.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colour);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
    p.setPen(Qt::white);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(36);
    font.setBold(true);
    p.setFont(font);
    p.drawText(image.rect(), Qt::AlignCenter, letter);
    return image;
}

int packDate(int y, int m, int d) {
    // Month and day each fit a byte, so packed dates compare in calendar order: 15 January 2024 is
    // 2024 * 65536 + 256 + 15 = 132645135.
    return y * 65536 + m * 256 + d;
}

int packTime(int h, int m, int s) {
    // Built like packDate(): 09:07:00 is 9 * 65536 + 7 * 256 = 591616.
    return h * 65536 + m * 256 + s;
}

// ---------------------------------------------------------------------------
// Samples from the built-in templates. Each starts as the wizard would make
// it, then changes only what a user could: list values, a few added fields
// and the records. Ids and times are fixed, so the files are reproducible.

const QDateTime kMadeAt(QDate(2024, 1, 1), QTime(8, 0), Qt::UTC);

void fromTemplate(CDataFile& db, int kind, const char* name, const char* id, const QImage& icon,
                  const QString& imagesFolder) {
    // Runs first because it sets up the document; the fixed id and time are then put over whatever
    // it left, which keeps the output the same from run to run. The pixmap needs a QGuiApplication
    // to exist.
    BuiltinTemplates::construct(db, QString::fromLatin1(name), kind, QIcon(QPixmap::fromImage(icon)), imagesFolder);
    db.doc.cfuid = QString::fromLatin1(id);
    db.doc.defaultLine->time = kMadeAt;
}

void setValues(CDataFile& db, const char* id, const QStringList& values) {
    // Changes the header entry in place. The id must exist, as the index is used unchecked.
    db.doc.docHeader[db.indexByFieldID(QString::fromLatin1(id))].values = values;
}

// Adds a field the way the template editor places one: a caption row and
// an editor below it, on a page, hidden in the grid.
void addField(CDataFile& db, int type, const char* id, const char* caption, int page, int y, int height,
              const QStringList& values = {}) {
    CDataFile::sdtype def;
    def.type = type;
    def.fieldId = QString::fromLatin1(id);
    def.caption = QString::fromLatin1(caption);
    def.values = values;
    def.page = page;
    // The low byte is the column and the next byte the row, in the form's own units. For y = 44
    // and height 3 the caption starts at 1 + 44 * 256 = 11265, the editor fills rows 46 to 48, and
    // the next caption can start at 50.
    def.captionPos = 1 + 256 * y;
    def.captionSize = 40 + 256 * 2;
    def.editPos = 1 + 256 * (y + 2);
    def.editSize = 40 + 256 * height;
    def.listPos = 0;
    def.inList = 1;
    def.colWidth = 80;
    db.doc.docHeader.append(def);
}

// The default record follows the fields the sample added to the template.
void rebuildDefaultLine(CDataFile& db) {
    CDataFile::slinedata* line = db.doc.defaultLine;
    const int quantity = db.indexByFieldID(QStringLiteral("quantity"));
    const int status = db.indexByFieldID(QStringLiteral("stat"));
    // value(0) gives an empty string when the list is empty, where at(0) would not be allowed.
    const QString firstStatus = db.doc.docHeader.at(status).values.value(0);
    // The line object stays the same, so the document's pointer to it remains valid. Its contents
    // are released and built again for the longer header, which is why time, quantity and status
    // are set afresh below.
    db.freeDataLine(line);
    db.construcDataLine(line);
    line->time = kMadeAt;
    line->setIntValue(quantity, 1, CDataFile::etInteger, QStringLiteral("quantity"));
    line->setFixedCategoryStringValue(status, firstStatus, QStringLiteral("stat"));
}

// ---------------------------------------------------------------------------
// Coins: the "Coins" kind with materials, series, denominations and tags
// filled in, and a time, a place and a formula on the last page.

bool writeCoins(const QString& folder, const QString& imagesFolder) {
    SampleWriter w(folder, QStringLiteral("Coins.hx"));
    w.m_idSeed = 1;
    CDataFile& db = w.db;
    fromTemplate(db, 22, "Coins", "5a3c0de1", collectionIcon(QColor(0xb8, 0x86, 0x0b), QStringLiteral("C")),
                 imagesFolder);
    db.doc.curSettings.curPosition = 1;
    db.doc.curSettings.curSymbol = QStringLiteral("$");

    const QStringList materials = splitList("Gold|Silver|Copper|Brass|Nickel");
    const QStringList series = splitList("Definitive|Commemorative|Bullion|Circulation");
    const QStringList tags = splitList("Commemorative|Bullion|Error|Proof|Gift|Duplicate");
    // Taken as copies, not references, because addField() appends to the header below and may move
    // its entries.
    const QStringList statuses = db.doc.docHeader.at(db.indexByFieldID(QStringLiteral("stat"))).values;
    const QStringList conditions = db.doc.docHeader.at(db.indexByFieldID(QStringLiteral("condition"))).values;
    setValues(db, "media", materials);
    setValues(db, "manufacturer", series);
    setValues(db, "type", tags);
    // Only the caption changes; the id stays "type", and the records below still look the field up
    // by it.
    db.doc.docHeader[db.indexByFieldID(QStringLiteral("type"))].caption = QStringLiteral("Tags");
    // The fields added here start 6 units apart: 2 for the caption, 3 for the editor and 1 left
    // free.
    addField(db, CDataFile::etTime, "time", "Time bought", 3, 44, 3);
    addField(db, CDataFile::etLocation, "mint", "Mint", 3, 50, 3);
    // The expression names the price field by its id with f_ in front, so renaming that id would
    // break the formula.
    addField(db, CDataFile::etFormula, "estimate", "Estimate", 3, 56, 3, {QStringLiteral("f_price * 1.5")});
    // last() is the formula field only because it was added just before; another addField() in
    // between would move the flag to the wrong field.
    db.doc.docHeader.last().flags = 1;
    rebuildDefaultLine(db);

    struct Country {
        const char* name;
        const char* unit;
        double lat;
        double lon;
    };
    const Country countries[] = {
        {"United States", "Cent", 39.95, -75.15}, {"Canada", "Dollar", 45.42, -75.70},
        {"United Kingdom", "Penny", 51.60, -3.35}, {"France", "Franc", 48.86, 2.34},
        {"Germany", "Mark", 48.14, 11.58},        {"Italy", "Lira", 41.90, 12.50},
        {"Spain", "Peseta", 40.42, -3.70},        {"Switzerland", "Franc", 46.95, 7.45},
        {"Austria", "Schilling", 48.21, 16.37},   {"Netherlands", "Gulden", 52.09, 5.12},
    };
    // The draw below uses % 8, so the number of entries here and that divisor have to change
    // together.
    const int values[] = {1, 2, 5, 10, 20, 25, 50, 100};
    QStringList denominations;
    std::mt19937 rng(22);
    const int count = 40;
    for (int i = 0; i < count; ++i) {
        // Forty coins over ten countries, so each country appears four times.
        const Country& c = countries[i % 10];
        const int value = values[rng() % 8];
        const int year = 1900 + int(rng() % 120);
        const QString material = materials.at(int(rng() % materials.size()));
        const QString denomination = QStringLiteral("%1 %2").arg(value).arg(QString::fromLatin1(c.unit));
        // Collects each denomination once, in order of first use. The field receives the list
        // after the loop, when all of them are known.
        if (!denominations.contains(denomination)) {
            denominations << denomination;
        }
        CDataFile::slinedata* r = w.newRecord(i);
        w.setString(r, "title", QStringLiteral("%1 %2 %3").arg(QString::fromLatin1(c.name), denomination).arg(year));
        r->setCategoryStringValue(w.field("country"), QString::fromLatin1(c.name), QStringLiteral("country"));
        r->setCategoryStringValue(w.field("categ"), denomination, QStringLiteral("categ"));
        // A few coins belong to no series, so the tree shows that entry too.
        r->setCategoryStringValue(w.field("manufacturer"), i % 13 == 12 ? QString() : series.at(int(rng() % 4)),
                                  QStringLiteral("manufacturer"));
        r->setCategoryStringValue(w.field("media"), material, QStringLiteral("media"));
        // Only the year of issue is drawn, so the date is set to 1 January of that year.
        r->setDateIntValue(w.field("date"), packDate(year, 1, 1), QStringLiteral("date"));
        // Coins 4, 13, 22 and 31 take the third status, coins 7, 18 and 29 the fourth and the
        // others the first, so the template's list needs at least four entries.
        r->setFixedCategoryStringValue(w.field("stat"), statuses.at(i % 9 == 4 ? 2 : i % 11 == 7 ? 3 : 0),
                                       QStringLiteral("stat"));
        r->setFixedCategoryStringValue(w.field("condition"), conditions.at(int(rng() % conditions.size())),
                                       QStringLiteral("condition"));
        r->setIntValue(w.field("quantity"), 1 + int(rng() % 3), CDataFile::etInteger, QStringLiteral("quantity"));
        // Gives 0.50 to 400.49 in whole cents.
        const double price = double(rng() % 40000) / 100.0 + 0.5;
        r->setDoubleValue(w.field("price"), price, QStringLiteral("price"));
        // Multiplies the price by 100 to 199 percent, which yields cents, then rounds and divides
        // by 100: a price of 10.50 and a draw of 25 give 1312.5, rounded to 1313, so 13.13.
        const double estimate = std::round(price * (100.0 + double(rng() % 100))) / 100.0;
        r->setDoubleValue(w.field("value"), estimate, QStringLiteral("value"));
        QList<int> chosen;
        // Draws once per tag whether or not it is taken, so each coin uses the same number of
        // draws here. A tag is chosen about one time in four.
        for (int t = 0; t < tags.size(); ++t) {
            if (rng() % 4 == 0) {
                chosen << t;
            }
        }
        // Stores positions in the tags list, not names, so that list must keep the order given to
        // the field above.
        r->setListIntValue(w.field("type"), chosen, QStringLiteral("type"));
        r->setRatingIntValue(w.field("rating"), int(rng() % 6), QStringLiteral("rating"));
        // The day stops at 28 and so exists in every month: coin 13 gets 14 February 2019.
        r->setDateIntValue(w.field("adate"), packDate(2015 + i % 9, 1 + i % 12, 1 + i % 28), QStringLiteral("adate"));
        r->setTimeIntValue(w.field("time"), packTime(9 + i % 9, (i * 7) % 60, 0), QStringLiteral("time"));
        r->setSdtLocation(w.field("mint"), c.lat, c.lon, QStringLiteral("mint"));
        w.setString(r, "descr",
                    QStringLiteral("%1 %2 coin struck in %3. Bought at a collectors' fair.")
                        .arg(denomination, material.toLower())
                        .arg(year));

        const QColor metal = metalColour(material);
        // The pictures are saved before the record refers to them, because their ids are known
        // only then.
        const int front = w.addPicture(coinPicture(QString::fromLatin1(c.name).toUpper(), QString::number(value),
                                                   QString::number(year), metal, false));
        const int back = w.addPicture(coinPicture(QString::fromLatin1(c.unit).toUpper(), QStringLiteral("★"),
                                                  material.toUpper(), metal, true));
        // Gives up without writing a database; pictures saved up to now stay in the folder.
        if (front < 0 || back < 0) {
            return false;
        }
        r->setListIdNameImg(w.field("images"),
                            {{front, QStringLiteral("Obverse")}, {back, QStringLiteral("Reverse")}},
                            QStringLiteral("images"));
        // The thumbnail names the front picture by its id, so no separate small image is stored.
        r->setIntValue(w.field("thumb"), front, CDataFile::etIcon, QStringLiteral("thumb"));
        // Comes after the price is set, since the estimate is computed from it.
        db.calcFormula(r, i);
    }
    setValues(db, "categ", denominations);
    return w.write();
}

// ---------------------------------------------------------------------------
// Books: the "Books" kind with publishers filled in and a persons list.

bool writeBooks(const QString& folder, const QString& imagesFolder) {
    SampleWriter w(folder, QStringLiteral("Books.hx"));
    w.m_idSeed = 2;
    CDataFile& db = w.db;
    fromTemplate(db, 100, "Books", "b00c5a3c", collectionIcon(QColor(0x2e, 0x6d, 0xa4), QStringLiteral("B")),
                 imagesFolder);
    db.doc.curSettings.curPosition = 2;
    db.doc.curSettings.curSymbol = QStringLiteral(" €");

    const QStringList publishers = splitList("Northwind Press|Blue Door Books|Harbour House|Quill & Co.");
    setValues(db, "publ", publishers);
    // Returns a copy of the template's list. Formats, subjects and genres are used as the template
    // has them, so the values written always match its entries.
    const auto listOf = [&db](const char* id) {
        return db.doc.docHeader.at(db.indexByFieldID(QString::fromLatin1(id))).values;
    };
    const QStringList formats = listOf("format");
    const QStringList subjects = listOf("subj");
    const QStringList genres = listOf("genre");
    const QStringList languages = {QStringLiteral("English"), QStringLiteral("German"), QStringLiteral("French")};

    const char* const words[] = {"Silent", "River", "Garden", "Winter", "Lantern", "Harbour", "Stone", "Northern",
                                 "Letters", "Orchard", "Voyage", "Mirror", "Island", "Clockwork", "Meadow", "Atlas"};
    const QStringList authors = splitList("Mara Lind|Tomas Weir|Ada Quill|Jonas Berg|Lena Marsh|Owen Pike|"
                                          "Ruth Vale|Simon Crane");
    const QColor colours[] = {QColor(0x8e, 0x24, 0x24), QColor(0x1f, 0x4e, 0x79), QColor(0x2e, 0x7d, 0x32),
                              QColor(0x6a, 0x1b, 0x9a), QColor(0xbf, 0x6c, 0x00), QColor(0x37, 0x47, 0x4f)};
    std::mt19937 rng(100);
    const int count = 36;
    for (int i = 0; i < count; ++i) {
        const QString title = QStringLiteral("The %1 %2")
                                  .arg(QString::fromLatin1(words[rng() % 16]), QString::fromLatin1(words[rng() % 16]));
        // Every fifth book gets a second author three places further on in the list of eight,
        // which can never be the first one again: book 5 takes entries 5 and 0.
        QStringList bookAuthors{authors.at(i % authors.size())};
        if (i % 5 == 0) {
            bookAuthors << authors.at((i + 3) % authors.size());
        }
        for (QString& a : bookAuthors) {
            // Replaces the name with what addPerson() returns, so the record, the description and
            // the cover all carry the same form.
            a = db.addPerson(a);
        }
        CDataFile::slinedata* r = w.newRecord(i);
        w.setString(r, "title", title);
        r->setListStringValue(w.field("authors"), bookAuthors, QStringLiteral("authors"));
        // A few books name no publisher, so the tree shows that entry too.
        r->setCategoryStringValue(w.field("publ"), i % 11 == 10 ? QString() : publishers.at(int(rng() % 4)),
                                  QStringLiteral("publ"));
        const int year = 1950 + int(rng() % 74);
        r->setCategoryStringValue(w.field("date"), QString::number(year), QStringLiteral("date"));
        // Adding 10000 and 100 keeps the middle groups at five and three digits. The last digit is
        // simply that of the record number, not a computed check digit.
        w.setString(r, "id", QStringLiteral("978-3-%1-%2-%3")
                                 .arg(int(rng() % 90000) + 10000)
                                 .arg(int(rng() % 900) + 100)
                                 .arg(i % 10));
        r->setCategoryStringValue(w.field("format"), formats.at(int(rng() % formats.size())),
                                  QStringLiteral("format"));
        r->setCategoryStringValue(w.field("lang"), languages.at(i % 3), QStringLiteral("lang"));
        r->setFixedCategoryStringValue(w.field("stat"), i % 7 == 3 ? QStringLiteral("On loan")
                                                                   : QStringLiteral("In collection"),
                                       QStringLiteral("stat"));
        // The value is a position in the list. The list's size is the divisor, so the template
        // must supply at least one subject, and likewise one genre and one format.
        r->setListIntValue(w.field("subj"), {int(rng() % subjects.size())}, QStringLiteral("subj"));
        r->setListIntValue(w.field("genre"), {int(rng() % genres.size())}, QStringLiteral("genre"));
        const int pages = 90 + int(rng() % 700);
        r->setIntValue(w.field("pages"), pages, CDataFile::etInteger, QStringLiteral("pages"));
        r->setIntValue(w.field("quantity"), 1, CDataFile::etInteger, QStringLiteral("quantity"));
        // Gives 4.99 to 44.98.
        r->setDoubleValue(w.field("price"), 4.99 + double(rng() % 4000) / 100.0, QStringLiteral("price"));
        r->setRatingIntValue(w.field("rating"), int(rng() % 6), QStringLiteral("rating"));
        w.setString(r, "plot",
                    QStringLiteral("%1 by %2, first published in %3. %4 pages.")
                        .arg(title, bookAuthors.join(QStringLiteral(", ")))
                        .arg(year)
                        .arg(pages));
        // Drawn after the title and authors are settled, as both are printed on it. The six
        // colours repeat in order.
        const int cover = w.addPicture(bookCover(title, bookAuthors.join(QStringLiteral(" & ")), colours[i % 6]));
        if (cover < 0) {
            return false;
        }
        r->setListIdNameImg(w.field("images"), {{cover, QStringLiteral("Cover")}}, QStringLiteral("images"));
        r->setIntValue(w.field("thumb"), cover, CDataFile::etIcon, QStringLiteral("thumb"));
    }
    return w.write();
}

// ---------------------------------------------------------------------------
// The benchmark database: many records of the coins' shape, all naming the
// same few pictures.

// The values of the benchmark database's records, the same for every file
// kind written from them: record i of one count is the same record in the
// database and in the Tellico collection.
struct BenchRecord {
    QString title, country, series, code, category, grade, author;
    double price = 0;
    int quantity = 0;
    int year = 0, month = 0, day = 0;
    // Positions in benchCategories(). The second is three further on, modulo 8, so the two always
    // differ.
    int tags[2] = {0, 0};
    int picture = 0; // index into the four pictures
    int rating = 0;  // 0 for none, else 1 to 5
    int hour = 0, minute = 0;
    double latitude = 0, longitude = 0;
};

const QStringList& benchCategories() {
    // Built once and kept for the whole run, so the returned reference stays valid. The category,
    // the grade and the tags all use this list, and the generator counts on its eight entries.
    static const QStringList categories = splitList("Red|Green|Blue|Mint|Used|Proof|Fine|Rare");
    return categories;
}

QString benchNotes() {
    // One sentence with its space has 57 characters; three would give only 171, so four are joined
    // to 228 and cut to 200.
    return QStringLiteral("Lorem ipsum dolor sit amet, consectetur adipiscing elit. ").repeated(4).left(200);
}

QImage benchPicture(int k) {
    // The coin shows k + 1, so pictures 0 to 3 are numbered 1 to 4 and can be told apart.
    return coinPicture(QStringLiteral("BENCH"), QString::number(k + 1), QString(), metalColour(QStringLiteral("Silver")),
                       false);
}

// Calls each(i, record) for the records 0 … count - 1 in order.
void forEachBenchRecord(int count, const std::function<void(int, const BenchRecord&)>& each) {
    const QStringList& categories = benchCategories();
    // Seeded afresh on every call, so each writer gets the same sequence. A record does not depend
    // on count either: a small file holds the first records of a larger one.
    std::mt19937 rng(7);
    // One object is refilled for every record, so a callback has to copy whatever it wants to keep
    // after it returns.
    BenchRecord r;
    for (int i = 0; i < count; ++i) {
        // Title, price and quantity are the only drawn values, in that order; the rest follows
        // from i.
        r.title = QStringLiteral("Item %1").arg(int(rng() % 1000000));
        r.country = QStringLiteral("Country %1").arg(i % 190);
        r.series = QStringLiteral("Series %1").arg(i % 1000);
        // Padded to six digits: 42 gives C-000042. A longer number is written in full, not cut.
        r.code = QStringLiteral("C-%1").arg(i, 6, 10, QLatin1Char('0'));
        r.price = double(rng() % 100000) / 100.0;
        r.quantity = int(rng() % 50);
        r.year = 1990 + i % 35;
        r.month = 1 + i % 12;
        r.day = 1 + i % 28;
        r.category = categories.at(i % 8);
        // Changes every eight records while the category changes with each one, so 64 records in a
        // row cover all pairs: record 9 has entries 1 and 1, record 17 has 1 and 2.
        r.grade = categories.at((i / 8) % 8);
        r.tags[0] = i % 8;
        r.tags[1] = (i + 3) % 8;
        r.picture = i % 4;
        // Every sixth record has no rating.
        r.rating = i % 6;
        r.hour = i % 24;
        r.minute = i % 60;
        r.author = QStringLiteral("Author %1").arg(i % 500);
        // Latitudes run from 40.0 to 49.9 and longitudes from 10.0 to 14.9, in steps of a tenth.
        r.latitude = 40.0 + (i % 100) / 10.0;
        r.longitude = 10.0 + (i % 50) / 10.0;
        each(i, r);
    }
}

bool writeBench(const QString& folder, int count) {
    // The count is part of the name, so databases of different sizes can lie in one folder.
    SampleWriter w(folder, QStringLiteral("Bench%1.hx").arg(count));
    w.m_idSeed = 3;
    CDataFile& db = w.db;
    db.doc.docName = QStringLiteral("Benchmark");
    db.doc.docType = 0;
    // Takes the last two digits of the count: 100000 gives 00 and 250 gives 50.
    db.doc.cfuid = QStringLiteral("be2c4000000000%1").arg(count % 100, 2, 10, QLatin1Char('0'));
    // Two forms, to match the page numbers 1 and 2 in the field table below. No template is used
    // here, so the document's properties are all set by hand.
    db.doc.forms = {{QStringLiteral("Main"), QIcon()}, {QStringLiteral("More"), QIcon()}};
    const QStringList& categories = benchCategories();
    w.defineFields({
        {CDataFile::etString, "title", "Title", 1},
        {CDataFile::etString, "country", "Country", 1},
        {CDataFile::etString, "series", "Series", 1},
        {CDataFile::etString, "code", "Code", 1},
        {CDataFile::etText, "notes", "Notes", 1},
        {CDataFile::etNumber, "price", "Price", 1},
        {CDataFile::etInteger, "quantity", "Quantity", 1},
        {CDataFile::etDate, "date", "Date", 1},
        {CDataFile::etCategory, "categ", "Category", 1, categories},
        {CDataFile::etFixedCategory, "grade", "Grade", 2, categories},
        {CDataFile::etTags, "tags", "Tags", 2, categories},
        {CDataFile::etImageList, "images", "Images", 2},
        {CDataFile::etRating, "rating", "Rating", 2},
        {CDataFile::etTime, "time", "Time", 2},
        {CDataFile::etAuthors, "authors", "Authors", 2},
        {CDataFile::etLocation, "place", "Place", 2},
        {CDataFile::etIcon, "icon", "Icon", 2},
        {CDataFile::etFormula, "calc", "Calc", 2, {QStringLiteral("f_price * 2")}},
    });
    // Saved before the records, which need the ids. However many records there are, only four
    // image files are written.
    int pictures[4];
    for (int k = 0; k < 4; ++k) {
        pictures[k] = w.addPicture(benchPicture(k));
        if (pictures[k] < 0) {
            return false;
        }
    }
    const QString notes = benchNotes();
    // The count is known, so the list is sized once and does not have to grow while it is filled.
    db.doc.records.reserve(count);
    forEachBenchRecord(count, [&](int i, const BenchRecord& b) {
        CDataFile::slinedata* r = w.newRecord(i);
        w.setString(r, "title", b.title);
        w.setString(r, "country", b.country);
        w.setString(r, "series", b.series);
        w.setString(r, "code", b.code);
        w.setString(r, "notes", notes);
        r->setDoubleValue(w.field("price"), b.price, QStringLiteral("price"));
        r->setIntValue(w.field("quantity"), b.quantity, CDataFile::etInteger, QStringLiteral("quantity"));
        r->setDateIntValue(w.field("date"), packDate(b.year, b.month, b.day), QStringLiteral("date"));
        r->setCategoryStringValue(w.field("categ"), b.category, QStringLiteral("categ"));
        r->setFixedCategoryStringValue(w.field("grade"), b.grade, QStringLiteral("grade"));
        r->setListIntValue(w.field("tags"), {b.tags[0], b.tags[1]}, QStringLiteral("tags"));
        r->setListIdNameImg(w.field("images"), {{pictures[b.picture], QStringLiteral("front")}}, QStringLiteral("images"));
        r->setRatingIntValue(w.field("rating"), b.rating, QStringLiteral("rating"));
        r->setTimeIntValue(w.field("time"), packTime(b.hour, b.minute, 0), QStringLiteral("time"));
        r->setListStringValue(w.field("authors"), {b.author}, QStringLiteral("authors"));
        r->setSdtLocation(w.field("place"), b.latitude, b.longitude, QStringLiteral("place"));
        r->setIntValue(w.field("icon"), pictures[b.picture], CDataFile::etIcon, QStringLiteral("icon"));
    });
    // The formula results are computed when the file is read; they are not
    // needed in the file for the benchmarks.
    return w.write();
}

// Writes the benchmark records as a Tellico collection (plain XML, the
// pictures inside it), so that Tellico can be timed opening the same records
// as our database. Tellico's field kinds stand in for ours: a line for the
// strings and the price (Tellico's numbers are whole), a paragraph for the
// notes, a choice for the grade, grouped lines that take several values for
// the tags and the authors; the time, the place, the icon and the formula
// have no counterpart and are left out.
bool writeTellico(const QString& folder, int count) {
    struct TellicoField {
        const char* name;
        const char* title;
        int type;  // 1 line, 2 paragraph, 3 choice, 6 number, 10 image, 12 date, 14 rating
        int flags; // 1 completion, 2 several values, 4 grouped, 8 not deletable
        int format; // 0 plain, 1 title, 2 name, 4 none
        const char* category;
    };
    // The names have to match the elements written for each entry further down. Flags add up: 7 is
    // completion, several values and grouped, which is why tag and author are written inside a
    // plural element there.
    const TellicoField fields[] = {
        {"title", "Title", 1, 8, 1, "General"},
        {"country", "Country", 1, 5, 0, "General"},
        {"series", "Series", 1, 5, 1, "General"},
        {"code", "Code", 1, 0, 4, "General"},
        {"price", "Price", 1, 0, 4, "General"},
        {"quantity", "Quantity", 6, 0, 4, "General"},
        {"date", "Date", 12, 0, 3, "General"},
        {"category", "Category", 1, 5, 0, "General"},
        {"grade", "Grade", 3, 4, 4, "More"},
        {"tag", "Tags", 1, 7, 0, "More"},
        {"rating", "Rating", 14, 4, 4, "More"},
        {"author", "Authors", 1, 7, 2, "More"},
        {"notes", "Notes", 2, 0, 0, "Notes"},
        {"picture", "Picture", 10, 0, 4, "Picture"},
    };
    QByteArray pictures[4];
    QString pictureIds[4];
    for (int k = 0; k < 4; ++k) {
        // Each picture is encoded once and its bytes kept, because the id is a hash of exactly the
        // bytes written into the file at the end.
        QBuffer buffer(&pictures[k]);
        buffer.open(QIODevice::WriteOnly);
        if (!benchPicture(k).save(&buffer, "JPG", 85)) {
            std::fprintf(stderr, "cannot encode a picture\n");
            return false;
        }
        // Tellico names a picture by the MD5 sum of its bytes.
        pictureIds[k] = QString::fromLatin1(QCryptographicHash::hash(pictures[k], QCryptographicHash::Md5).toHex()) +
                        QStringLiteral(".jpeg");
    }
    QDir().mkpath(folder);
    QSaveFile file(folder + QStringLiteral("Bench%1.tc").arg(count));
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(file.fileName()), qPrintable(file.errorString()));
        return false;
    }
    // Entries go to the file as they are generated and are not collected in memory first. Each
    // writeEndElement() closes the element opened last, so the order of the calls below makes the
    // nesting.
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    xml.writeStartDocument();
    xml.writeDTD(QStringLiteral("<!DOCTYPE tellico PUBLIC '-//Robby Stephenson/DTD Tellico V11.0//EN' "
                                "'http://periapsis.org/tellico/dtd/v11/tellico.dtd'>"));
    xml.writeStartElement(QStringLiteral("tellico"));
    xml.writeDefaultNamespace(QStringLiteral("http://periapsis.org/tellico/"));
    xml.writeAttribute(QStringLiteral("syntaxVersion"), QStringLiteral("11"));
    xml.writeStartElement(QStringLiteral("collection"));
    xml.writeAttribute(QStringLiteral("title"), QStringLiteral("Benchmark"));
    xml.writeAttribute(QStringLiteral("type"), QStringLiteral("1")); // a collection of the user's own fields
    xml.writeStartElement(QStringLiteral("fields"));
    for (const TellicoField& f : fields) {
        xml.writeStartElement(QStringLiteral("field"));
        xml.writeAttribute(QStringLiteral("name"), QString::fromLatin1(f.name));
        xml.writeAttribute(QStringLiteral("title"), QString::fromLatin1(f.title));
        xml.writeAttribute(QStringLiteral("type"), QString::number(f.type));
        xml.writeAttribute(QStringLiteral("flags"), QString::number(f.flags));
        xml.writeAttribute(QStringLiteral("format"), QString::number(f.format));
        xml.writeAttribute(QStringLiteral("category"), QString::fromLatin1(f.category));
        // A choice field has to list its permitted values; the grades come from the same list.
        if (f.type == 3) {
            xml.writeAttribute(QStringLiteral("allowed"), benchCategories().join(QLatin1Char(';')));
        }
        if (f.type == 14) {
            for (const char* limit : {"minimum", "maximum"}) {
                xml.writeStartElement(QStringLiteral("prop"));
                xml.writeAttribute(QStringLiteral("name"), QString::fromLatin1(limit));
                // The second letter tells the two apart: the i of "minimum" gives 1, the a of
                // "maximum" gives 5. These are the limits of the ratings the generator makes,
                // apart from 0 for none.
                xml.writeCharacters(QString::fromLatin1(limit[1] == 'i' ? "1" : "5"));
                xml.writeEndElement();
            }
        }
        xml.writeEndElement();
    }
    xml.writeEndElement(); // fields
    const QString notes = benchNotes();
    const QStringList& categories = benchCategories();
    const auto value = [&xml](const char* name, const QString& text) {
        xml.writeTextElement(QString::fromLatin1(name), text);
    };
    forEachBenchRecord(count, [&](int i, const BenchRecord& b) {
        xml.writeStartElement(QStringLiteral("entry"));
        // The entries count from 1, the generator from 0.
        xml.writeAttribute(QStringLiteral("id"), QString::number(i + 1));
        value("title", b.title);
        value("country", b.country);
        value("series", b.series);
        value("code", b.code);
        // Always two decimals with a point, whatever the locale.
        value("price", QString::number(b.price, 'f', 2));
        value("quantity", QString::number(b.quantity));
        xml.writeStartElement(QStringLiteral("date"));
        value("year", QString::number(b.year));
        value("month", QString::number(b.month));
        value("day", QString::number(b.day));
        xml.writeEndElement();
        value("category", b.category);
        value("grade", b.grade);
        xml.writeStartElement(QStringLiteral("tags"));
        // Tags are written by name here, whereas the database stores their positions.
        value("tag", categories.at(b.tags[0]));
        value("tag", categories.at(b.tags[1]));
        xml.writeEndElement();
        // 0 means no rating and lies below the field's minimum of 1, so the element is left out.
        if (b.rating > 0) {
            value("rating", QString::number(b.rating));
        }
        xml.writeStartElement(QStringLiteral("authors"));
        value("author", b.author);
        xml.writeEndElement();
        value("notes", notes);
        // Only the id is written here; the picture itself follows once, in the images element
        // after all entries.
        value("picture", pictureIds[b.picture]);
        xml.writeEndElement(); // entry
    });
    xml.writeStartElement(QStringLiteral("images"));
    for (int k = 0; k < 4; ++k) {
        xml.writeStartElement(QStringLiteral("image"));
        xml.writeAttribute(QStringLiteral("format"), QStringLiteral("JPEG"));
        xml.writeAttribute(QStringLiteral("id"), pictureIds[k]);
        // Must agree with the 320 by 320 image that coinPicture() makes.
        xml.writeAttribute(QStringLiteral("width"), QStringLiteral("320"));
        xml.writeAttribute(QStringLiteral("height"), QStringLiteral("320"));
        // The same bytes that were hashed for the id, as Base64, since XML cannot hold raw binary
        // data.
        xml.writeCharacters(QString::fromLatin1(pictures[k].toBase64()));
        xml.writeEndElement();
    }
    xml.writeEndElement(); // images
    xml.writeEndElement(); // collection
    xml.writeEndElement(); // tellico
    xml.writeEndDocument();
    // With an XML error commit() is not called, and an earlier file of that name stays in place.
    if (xml.hasError() || !file.commit()) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(file.fileName()), qPrintable(file.errorString()));
        return false;
    }
    return true;
}

} // namespace

// Returns 0 on success, 1 when a file could not be written and 2 for wrong arguments. The
// application object comes first, as the fonts and pixmaps used for the pictures need it.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: hx_samplemaker samples|bench|tellico <output folder> [record count]\n");
        return 2;
    }
    QString folder = QDir(args.at(2)).absolutePath();
    // The writers join folder and file name directly, so the slash must be there. absolutePath()
    // leaves it off except for a root folder, hence the check.
    if (!folder.endsWith(QLatin1Char('/'))) {
        folder += QLatin1Char('/');
    }
    if (args.at(1) == QLatin1String("samples")) {
        // The templates' icons lie in the images folder beside the samples'.
        QString images = args.size() > 3 ? QDir(args.at(3)).absolutePath() : QDir(folder + "../images").absolutePath();
        images += QLatin1Char('/');
        // The books are not attempted when the coins fail.
        return writeCoins(folder, images) && writeBooks(folder, images) ? 0 : 1;
    }
    if (args.at(1) == QLatin1String("bench") || args.at(1) == QLatin1String("tellico")) {
        bool ok = true;
        // ok keeps its initial true when no count is given; toInt() clears it for text that is not
        // a number or does not fit an int.
        const int count = args.size() > 3 ? args.at(3).toInt(&ok) : 100000;
        if (!ok || count < 1) {
            std::fprintf(stderr, "record count must be a positive number\n");
            return 2;
        }
        const bool written = args.at(1) == QLatin1String("bench") ? writeBench(folder, count) : writeTellico(folder, count);
        return written ? 0 : 1;
    }
    std::fprintf(stderr, "unknown mode %s\n", qPrintable(args.at(1)));
    return 2;
}
