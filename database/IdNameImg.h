#pragma once

#include <QHash>
#include <QString>

// One image of an Image List value: the id names the file "img" + the id as
// 8 hexadecimal digits + ".jpg" in the database's image folder; the name is
// what the user sees for the image.
struct idNameImg {
    int id = 0;
    QString name;

    bool operator==(const idNameImg& other) const { return id == other.id && name == other.name; }
    bool operator!=(const idNameImg& other) const { return !(*this == other); }
};

inline uint qHash(const idNameImg& entry, uint seed = 0) {
    return qHash(entry.name, seed) ^ uint(entry.id);
}
