// The named statistics settings inside the database's statistics list.
//
// Line 0 holds the index of the current setting; every further line is one
// setting: its name, "[NAM]", then its items joined by "[|]", each item its
// twelve values joined by "[,]". Version "1" stores strings as they are.
// When a name or a script holds one of the separators, the list is written
// as version "2", in which every string value has "%" written as "%25" and
// "[" as "%5B", so no separator can appear inside a value. Files of version
// 0 (or none) stored field positions instead of field ids.
#include "statistics/CStats.h"

#include "database/CDataFile.h"
#include "settings/StaticTranslate.h"

namespace {

const QString kName = QStringLiteral("[NAM]");
const QString kItems = QStringLiteral("[|]");
const QString kValues = QStringLiteral("[,]");

bool holdsSeparator(const QString& text) {
    return text.contains(kName) || text.contains(kItems) || text.contains(kValues);
}

QString encode(QString text) {
    text.replace(QLatin1Char('%'), QLatin1String("%25"));
    text.replace(QLatin1Char('['), QLatin1String("%5B"));
    return text;
}

QString decode(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text.midRef(i, 3) == QLatin1String("%25")) {
            out += QLatin1Char('%');
            i += 2;
        } else if (text.midRef(i, 3) == QLatin1String("%5B")) {
            out += QLatin1Char('[');
            i += 2;
        } else {
            out += text.at(i);
        }
    }
    return out;
}

int number(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : 0;
}

QString itemLine(const itemStats& item, bool escaped) {
    auto s = [escaped](const QString& text) { return escaped ? encode(text) : text; };
    const QStringList values = {s(item.name),
                                QString::number(item.kind),
                                QString::number(item.diagram),
                                QString::number(item.colorIndex),
                                s(item.groupField),
                                QString::number(item.width),
                                s(item.valueField),
                                s(item.quantityField),
                                QString::number(item.outputFormat),
                                s(item.script),
                                QString::number(item.styleIndex),
                                QString::number(item.sortIndex)};
    return values.join(kValues);
}

itemStats itemFromValues(const QStringList& v, bool escaped) {
    auto s = [escaped](const QString& text) { return escaped ? decode(text) : text; };
    itemStats item;
    item.name = s(v.at(0));
    item.kind = number(v.at(1));
    item.diagram = number(v.at(2));
    item.colorIndex = number(v.at(3));
    item.groupField = s(v.at(4));
    item.width = number(v.at(5));
    item.valueField = s(v.at(6));
    item.quantityField = s(v.at(7));
    item.outputFormat = number(v.at(8));
    item.script = s(v.at(9));
    item.styleIndex = number(v.at(10));
    item.sortIndex = number(v.at(11));
    return item;
}

// The field id of an old file's field position; empty outside the fields.
QString fieldIdOfPosition(const CDataFile* db, const QString& stored) {
    bool ok = false;
    const int position = stored.toInt(&ok);
    if (!ok || position < 0 || position >= db->doc.docHeader.size()) {
        return QString();
    }
    return db->doc.docHeader.at(position).fieldId;
}

} // namespace

void CStats::saveItemsDiagram() {
    if (!database) {
        return;
    }
    bool escaped = false;
    for (const statSetting& setting : qAsConst(settings)) {
        escaped = escaped || holdsSeparator(setting.name);
        for (const itemStats& item : setting.items) {
            escaped = escaped || holdsSeparator(item.name) || holdsSeparator(item.script);
        }
    }
    QStringList& list = database->doc.statDiagrams;
    list.clear();
    database->doc.statVersion = escaped ? QStringLiteral("2") : QStringLiteral("1");
    if (!settings.isEmpty()) {
        list << QString::number(currentSetting);
    }
    for (const statSetting& setting : qAsConst(settings)) {
        QStringList items;
        for (const itemStats& item : setting.items) {
            items << itemLine(item, escaped);
        }
        list << (escaped ? encode(setting.name) : setting.name) + kName + items.join(kItems);
    }
}

void CStats::loadItemsDiagram() {
    settings.clear();
    currentSetting = 0;
    if (!database) {
        return;
    }
    const QStringList& list = database->doc.statDiagrams;
    const QString version = database->doc.statVersion;
    const bool escaped = version == QLatin1String("2");
    const bool positions = number(version) < 1;
    bool converted = false;
    if (!list.isEmpty()) {
        currentSetting = number(list.first());
    }
    for (int i = 1; i < list.size(); ++i) {
        const QStringList parts = list.at(i).split(kName);
        if (parts.size() < 2) {
            continue;
        }
        statSetting setting;
        setting.name = escaped ? decode(parts.at(0)) : parts.at(0);
        const QStringList items = parts.at(1).split(kItems);
        for (const QString& line : items) {
            const QStringList values = line.split(kValues);
            if (values.size() != 12) {
                break;
            }
            itemStats item = itemFromValues(values, escaped);
            if (positions) {
                item.groupField = fieldIdOfPosition(database, item.groupField);
                item.valueField = fieldIdOfPosition(database, item.valueField);
                item.quantityField = fieldIdOfPosition(database, item.quantityField);
                converted = true;
            }
            setting.items << item;
        }
        settings << setting;
    }
    if (settings.isEmpty()) {
        currentSetting = 0;
        statSetting setting;
        setting.name = StaticTranslate::t(QStringLiteral("Default"));
        for (int kind = 0; kind < figureLabels.size(); ++kind) {
            itemStats item;
            item.name = figureLabels.at(kind);
            item.kind = kind;
            item.width = 15;
            setting.items << item;
        }
        settings << setting;
        saveItemsDiagram();
        return;
    }
    // An index that names no setting (a damaged or foreign list) shows the
    // first one.
    if (currentSetting < 0 || currentSetting >= settings.size()) {
        currentSetting = 0;
    }
    if (converted) {
        saveItemsDiagram();
    }
}

void CStats::addNewSetting(const QString& name, int index) {
    currentSetting = index;
    statSetting setting;
    setting.name = name;
    settings << setting;
}
