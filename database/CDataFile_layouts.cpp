// The database's list of preview layouts: the stored text form in `laySet`,
// its parsed form in `layTemplList`, and the conversion of the per-field
// preview settings that databases had before layouts existed.
//
// Stored text of one layout: name "&" entries joined by "#" "&" template.
// One entry: twelve "|"-separated parts (section, title colour, field id,
// number, title font, value font, title and value visibility, title
// placement, value colour, alignment, image caption position). Older data
// has four-part entries (section, style word, field reference, number) and
// field references given as definition indexes; the conversion rewrites
// them.
#include "database/CDataFile.h"

#include <QColor>
#include <QFont>

namespace {

const QString kHidden = QStringLiteral("hidden");
const QString kVisible = QStringLiteral("visible");

bool isPreviewHidden(int type) {
    return type == CDataFile::etIcon || type == 12;
}

// A field reference given as a decimal index; false for a field id.
bool referenceIndex(const QString& reference, int* index) {
    bool ok = false;
    const int n = reference.toInt(&ok, 10);
    if (ok) {
        *index = n;
    }
    return ok;
}

// Part 2 of an entry, or a null text when the entry has no such part.
QString entryReference(const QString& entry) {
    const QStringList parts = entry.split(QLatin1Char('|'));
    return parts.size() >= 3 ? parts.at(2) : QString();
}

// True when `reference` names definition `k` by its id or its index.
bool refersTo(const QString& reference, const CDataFile::sdtype& def, int k) {
    if (reference.isNull()) {
        return false;
    }
    int index = -1;
    if (referenceIndex(reference, &index)) {
        return index == k;
    }
    return reference == def.fieldId;
}

QString colourDigits(const QColor& colour) {
    return colour.name().mid(1);
}

// Colours of the old style word, bits 28-31.
QString oldStyleColour(unsigned code) {
    static const char* const colours[16] = {"000000", "000000", "a0a0a4", "0000ff", "00ffff", "000080",
                                            "00ff00", "808000", "00ff00", "ff0000", "800000", "ffa500",
                                            "800080", "ff00ff", "ffff00", "ffffff"};
    return QString::fromLatin1(colours[code & 0xF]);
}

void growFont(QFont* font, int points) {
    if (font->pointSizeF() > 0) {
        font->setPointSizeF(font->pointSizeF() + points);
    } else if (font->pixelSize() > 0) {
        font->setPixelSize(font->pixelSize() + points);
    }
}

// Turns a four-part entry into the twelve-part form.
QString convertOldEntry(QStringList parts, const QVector<CDataFile::sdtype>& defs) {
    bool ok = false;
    const quint32 style = quint32(parts.at(1).toLongLong(&ok, 10));
    QFont titleFont;
    QFont valueFont;
    QString titleVisible = kVisible;
    QString valueVisible = kVisible;

    static const char* const families[5] = {"Arial", "Arial", "Courier New", "Times New Roman", "Verdana"};
    const unsigned family = (style >> 16) & 0xF;
    if (family < 5) {
        titleFont.setFamily(QString::fromLatin1(families[family]));
        valueFont.setFamily(QString::fromLatin1(families[family]));
    }

    if (parts.at(0) == QLatin1String("1000000")) {
        parts[0] = QStringLiteral("2");
        titleFont.setWeight(75);
    } else if (style & 0x1) {
        titleVisible = kHidden;
    } else {
        titleFont.setWeight((style & 0x80) ? 75 : titleFont.weight());
        titleFont.setItalic(style & 0x40);
        titleFont.setUnderline(style & 0x20);
    }
    if (style & 0x100) {
        valueVisible = kHidden;
    } else {
        valueFont.setWeight((style & 0x8000) ? 75 : valueFont.weight());
        valueFont.setItalic(style & 0x4000);
        valueFont.setUnderline(style & 0x2000);
    }

    static const int sizes[8] = {14, 8, 10, 12, 14, 16, 24, 36};
    const unsigned sizeCode = (style >> 20) & 0xF;
    if (sizeCode < 8) {
        titleFont.setPointSize(sizes[sizeCode]);
        valueFont.setPointSize(sizes[sizeCode]);
    }
    if (parts.at(0) == QLatin1String("4") || parts.at(0) == QLatin1String("5")) {
        growFont(&titleFont, 10);
        growFont(&valueFont, 10);
    }

    const unsigned placementCode = (style >> 24) & 0xF;
    const QString placement = placementCode == 1   ? QStringLiteral("above")
                              : placementCode == 2 ? QStringLiteral("below")
                                                   : QStringLiteral("none");
    const QString colour = oldStyleColour(style >> 28);

    int index = -1;
    if (referenceIndex(parts.at(2), &index) && index >= 0 && index < defs.size()) {
        parts[2] = defs.at(index).fieldId;
    }
    return QStringList{parts.at(0),
                       colour,
                       parts.at(2),
                       parts.at(3),
                       titleFont.toString(),
                       valueFont.toString(),
                       titleVisible,
                       valueVisible,
                       placement,
                       colour,
                       QStringLiteral("none"),
                       QStringLiteral("hide")}
        .join(QLatin1Char('|'));
}

QString rewriteEntry(const QString& entry, const QVector<CDataFile::sdtype>& defs) {
    QStringList parts = entry.split(QLatin1Char('|'));
    if (parts.size() == 4) {
        return convertOldEntry(parts, defs);
    }
    int index = -1;
    if (parts.size() >= 3 && referenceIndex(parts.at(2), &index) && index >= 0 && index < defs.size()) {
        parts[2] = defs.at(index).fieldId;
        return parts.join(QLatin1Char('|'));
    }
    return entry;
}

// Adds an entry for every field no entry covers, then drops the entries that
// name no shown field.
void syncEntries(QStringList* entries, const QVector<CDataFile::sdtype>& defs) {
    for (int k = 0; k < defs.size(); ++k) {
        const CDataFile::sdtype& def = defs.at(k);
        if (isPreviewHidden(def.type)) {
            continue;
        }
        bool covered = false;
        for (const QString& entry : qAsConst(*entries)) {
            if (refersTo(entryReference(entry), def, k)) {
                covered = true;
                break;
            }
        }
        if (!covered) {
            entries->append(QStringLiteral("%1|0|%2|%3").arg(def.prevSection).arg(def.fieldId).arg(def.prevParam));
        }
    }
    for (int e = 0; e < entries->size();) {
        const QString reference = entryReference(entries->at(e));
        bool named = false;
        for (int k = 0; k < defs.size() && !named; ++k) {
            named = !isPreviewHidden(defs.at(k).type) && refersTo(reference, defs.at(k), k);
        }
        if (named) {
            ++e;
        } else {
            entries->removeAt(e);
        }
    }
}

// Parses one stored layout; false when it is malformed.
bool parseLayout(const QString& text, const QVector<CDataFile::sdtype>& defs, CDataFile::layoutType* layout) {
    const QStringList parts = text.split(QLatin1Char('&'));
    if (parts.size() < 2) {
        return false;
    }
    layout->name = parts.at(0);
    layout->templ = parts.size() > 2 ? parts.at(2) : QStringLiteral("default");
    layout->fields.clear();
    const QStringList entries = parts.at(1).split(QLatin1Char('#'));
    for (const QString& entryText : entries) {
        const QStringList p = entryText.split(QLatin1Char('|'));
        if (p.size() < 11) {
            return false;
        }
        CDataFile::sLayoutField field;
        int index = -1;
        if (referenceIndex(p.at(2), &index)) {
            if (index < 0 || index >= defs.size() || isPreviewHidden(defs.at(index).type)) {
                continue;
            }
            field.fieldId = defs.at(index).fieldId;
        } else {
            field.fieldId = p.at(2);
        }
        field.section = p.at(0).toInt(nullptr, 10);
        field.titleColor = QColor(QLatin1Char('#') + p.at(1));
        field.fieldParam = p.at(3).toInt(nullptr, 10);
        field.titleFont.fromString(p.at(4));
        field.valueFont.fromString(p.at(5));
        field.titleVisible = p.at(6) != kHidden;
        field.valueVisible = p.at(7) != kHidden;
        field.titlePos = p.at(8);
        field.valueColor = QColor(QLatin1Char('#') + p.at(9));
        field.align = p.at(10);
        field.imageNamePos = p.size() > 11 ? p.at(11) : QStringLiteral("hide");
        layout->fields.append(field);
    }
    return true;
}

QString layoutText(const CDataFile::layoutType& layout) {
    QStringList entries;
    entries.reserve(layout.fields.size());
    for (const CDataFile::sLayoutField& f : layout.fields) {
        entries.append(QStringList{QString::number(f.section), colourDigits(f.titleColor), f.fieldId,
                                   QString::number(f.fieldParam), f.titleFont.toString(), f.valueFont.toString(),
                                   f.titleVisible ? kVisible : kHidden, f.valueVisible ? kVisible : kHidden,
                                   f.titlePos, colourDigits(f.valueColor), f.align, f.imageNamePos}
                           .join(QLatin1Char('|')));
    }
    return layout.name + QLatin1Char('&') + entries.join(QLatin1Char('#')) + QLatin1Char('&') + layout.templ;
}

} // namespace

bool CDataFile::loadLayTemplList(CDataFile* df, QList<layoutType>* list) {
    list->clear();
    if (!df) {
        return false;
    }
    QStringList& laySet = df->doc.laySet;
    int current = df->doc.curLaySet;
    // A malformed layout leaves laySet for unparsedLaySet, so that the texts
    // and the parsed list stay index for index and the current index keeps
    // pointing at the same layout; its text is saved back unchanged.
    QStringList kept;
    for (int i = 0; i < laySet.size(); ++i) {
        layoutType layout;
        if (parseLayout(laySet.at(i), df->doc.docHeader, &layout)) {
            list->append(layout);
            kept.append(laySet.at(i));
            continue;
        }
        if (!df->doc.unparsedLaySet.contains(laySet.at(i))) {
            df->doc.unparsedLaySet.append(laySet.at(i));
        }
        if (i < df->doc.curLaySet) {
            --current;
        } else if (i == df->doc.curLaySet) {
            current = 0;
        }
    }
    const bool noneParsed = list->isEmpty() && !laySet.isEmpty();
    laySet = kept;
    df->doc.curLaySet = list->isEmpty() ? 0 : qBound(0, current, list->size() - 1);
    return !noneParsed;
}

void CDataFile::saveLayTemplList(CDataFile* df, QList<layoutType>* list) {
    if (!df || !list) {
        return;
    }
    df->doc.laySet.clear();
    for (const layoutType& layout : qAsConst(*list)) {
        df->doc.laySet.append(layoutText(layout));
    }
}

void CDataFile::checkOldSetLay() {
    for (const QString& text : qAsConst(doc.laySet)) {
        const QStringList parts = text.split(QLatin1Char('&'));
        if (parts.size() >= 2 && parts.at(0).toLower() == QLatin1String("default")) {
            convertAndSyncLaySet(false);
            return;
        }
    }
    convertOldLaySet();
    convertAndSyncLaySet(false);
}

void CDataFile::convertOldLaySet() {
    doc.laySet.clear();
    QStringList entries;
    for (const sdtype& def : qAsConst(doc.docHeader)) {
        entries.append(QStringLiteral("%1|%2|%3|%4").arg(def.prevSection).arg(def.prevStyle).arg(def.fieldId).arg(def.prevParam));
    }
    doc.laySet.prepend(QStringLiteral("Default&") + entries.join(QLatin1Char('#')));
}

void CDataFile::convertAndSyncLaySet(bool force) {
    const QVector<sdtype>& defs = doc.docHeader;
    int shown = 0;
    for (const sdtype& def : defs) {
        shown += isPreviewHidden(def.type) ? 0 : 1;
    }
    for (QString& text : doc.laySet) {
        const QStringList parts = text.split(QLatin1Char('&'));
        if (parts.size() < 2) {
            continue;
        }
        QStringList entries = parts.at(1).split(QLatin1Char('#'));
        if (force || shown != entries.size()) {
            syncEntries(&entries, defs);
        }
        for (QString& entry : entries) {
            entry = rewriteEntry(entry, defs);
        }
        QString converted = parts.at(0) + QLatin1Char('&') + entries.join(QLatin1Char('#'));
        if (parts.size() > 2) {
            converted += QLatin1Char('&') + parts.at(2);
        }
        // A text that does not parse even when converted stays as it was.
        CDataFile::layoutType probe;
        if (parseLayout(converted, defs, &probe)) {
            text = converted;
        }
    }
}
