/*
 * Turns one fixed table of icon sets into lists of file names and fills list widgets with the
 * pictures those names stand for. A caller takes its names from namesForKind() or a ready list and
 * hands them to appendIcons(), which reads each file through loadIcon(). The table's order sets
 * the order of the general lists and decides which sets the short one leaves out.
 */
#include "structure/CollectionIconSets.h"

#include <QIcon>
#include <QListWidget>
#include <QPixmap>

namespace CollectionIconSets {

namespace {

constexpr int kSetIconSide = 96;

QString fileName(const char* word, int n) {
    // The number is padded to two digits: "wine" and 3 give "ctwine03.png".
    return QStringLiteral("ct%1%2.png").arg(QLatin1String(word)).arg(n, 2, 10, QLatin1Char('0'));
}

QStringList namesOf(const char* word, int count) {
    QStringList names;
    for (int n = 1; n <= count; ++n) {
        names << fileName(word, n);
    }
    return names;
}

QStringList listOf(int firstSets) {
    QStringList names;
    const QVector<IconSet>& all = sets();
    for (int i = 0; i < firstSets && i < all.size(); ++i) {
        names << namesOf(all.at(i).word, all.at(i).count);
    }
    return names;
}

} // namespace

// Built at the first call and shared afterwards. Sets may not be reordered freely, because
// shortGeneralList() takes them by position.
const QVector<IconSet>& sets() {
    static const QVector<IconSet> table = {
        {"watch", 8, 1},    {"wine", 5, 2},      {"car", 5, 3},      {"moto", 3, 4},      {"insects", 5, 5},
        {"bot", 4, 6},      {"caps", 2, 7},      {"cam", 6, 8},      {"antiq", 7, 9},     {"cactus", 4, 10},
        {"plant", 6, 11},   {"herb", 1, 13},     {"keys", 2, 12},    {"canister", 1, 14}, {"book", 3, -1},
        {"comics", 3, 16},  {"duck", 3, 17},     {"gnome", 2, 18},   {"rock", 4, 19},     {"model", 10, 20},
        {"money", 2, 21},   {"coin", 4, 22},     {"stamp", 7, 23},   {"movie", 3, 24},    {"music", 5, 25},
        {"record", 5, 26},  {"marble", 2, 27},   {"medal", 3, 28},   {"shell", 6, 29},    {"sign", 2, 30},
        {"globe", 3, 31},   {"gun", 4, 32},      {"weapon", 4, 33},  {"barbie", 2, 34},   {"bear", 3, 35},
        {"toy", 3, 36},     {"pnt", 3, 37},      {"clt", 11, 38},    {"spi", 5, 39},      {"spc", 4, 40},
        {"soft", 6, 42},    {"games", 11, 43},
    };
    return table;
}

QStringList generalList() {
    return listOf(sets().size());
}

QStringList shortGeneralList() {
    // Leaves out the last two of the 42 sets; a set inserted before them would push another one
    // out.
    return listOf(40);
}

QStringList stampsList() {
    return namesOf("stamp", 7);
}

QStringList booksList() {
    // Asks for 16 files, while the table's entry gives the general list just the first 3.
    return namesOf("book", 16);
}

QStringList namesForKind(int kind) {
    if (kind == 0 || kind == 41 || kind == 44) {
        return generalList();
    }
    if (kind == 23) {
        return stampsList();
    }
    if (kind == 100) {
        return booksList();
    }
    for (const IconSet& set : sets()) {
        if (set.kind == kind) {
            return namesOf(set.word, set.count);
        }
    }
    return {};
}

QImage loadIcon(const QString& imagesFolder, const QString& name) {
    QImage image(imagesFolder + name);
    if (!image.isNull() && image.size() != QSize(kSetIconSide, kSetIconSide)) {
        image = image.scaled(kSetIconSide, kSetIconSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

void appendIcons(QListWidget* list, const QString& imagesFolder, const QStringList& names,
                 const std::function<QString(int)>& caption) {
    for (const QString& name : names) {
        const QImage image = loadIcon(imagesFolder, name);
        if (image.isNull()) {
            continue;
        }
        // The list takes ownership of the item. Its number includes entries that were there before
        // the call: with three present, the next is 4.
        list->addItem(new QListWidgetItem(QIcon(QPixmap::fromImage(image)), caption(list->count() + 1)));
        list->update();
    }
}

} // namespace CollectionIconSets
