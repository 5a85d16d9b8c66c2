// The figures, single values and diagram groups of the statistics pane, and
// the cache of computed results.
#include "statistics/CStats.h"

#include "database/CDataFile.h"
#include "settings/StaticTranslate.h"
#include "statistics/CInterfaceScriptDB.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

using DF = CDataFile;

// Eleven significant digits, as the figures show them; a value of 1e11 or
// more, which that form would write with an exponent, in full.
QString elevenDigits(double number) {
    const QString text = QString::number(number, 'g', 11);
    // Small numbers take the same path: 0.00001 would read 1e-05. Infinity and NaN keep the short
    // text.
    return std::isfinite(number) && text.contains(QLatin1Char('e')) ? DF::numberToText(number) : text;
}

// The range test needs the three chart kinds to stay next to each other in the enum.
bool isDiagramKind(int kind) {
    return kind >= CStats::PieChart && kind <= CStats::BarChart;
}

// The field types calcDiagram can sum by; a field of another type would give a diagram without
// groups.
bool isGroupingKind(int type) {
    return type == DF::etCategory || type == DF::etFixedCategory || type == DF::etTags;
}

// A field of the database found by id, used only when it has the type.
int fieldOfType(const CDataFile* db, const QString& id, int type) {
    // A negative type accepts a field of any type. The result is -1 if the field is missing or has
    // another type.
    const int n = db->indexByFieldID(id);
    return n >= 0 && (type < 0 || db->doc.docHeader.at(n).type == type) ? n : -1;
}

// The text two digits wide at least, as the time formats show it.
QString twoDigits(quint64 value) {
    // 7 becomes 07, while 123 stays as it is, so hours beyond 99 are shown in full.
    QString text = QString::number(value);
    return text.size() < 2 ? QLatin1Char('0') + text : text;
}

// A number cut to an integer and taken as an unsigned 32-bit value; numbers
// no integer can hold read as 0.
quint32 toSeconds(double number) {
    // The limit lies just below 2 to the power 63, beyond which the conversion to qint64 is
    // undefined. NaN is caught by the first test.
    if (!std::isfinite(number) || std::fabs(number) >= 9.2e18) {
        return 0;
    }
    return quint32(qint64(number));
}

} // namespace

// The records a computation covers: the selected rows if there are any, otherwise the whole
// database. Rows out of range are dropped, so the callers may use the result as record indices. A
// selection with only such rows gives an empty list, not the whole database.
QList<int> CStats::statisticsRows() const {
    QList<int> rows;
    const int count = database ? database->doc.records.size() : 0;
    if (!selectedRows.isEmpty()) {
        for (int row : selectedRows) {
            if (row >= 0 && row < count) {
                rows << row;
            }
        }
        return rows;
    }
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        rows << i;
    }
    return rows;
}

// A field's value as a number. A missing field (-1) and types without a numeric reading give 0.
// The record index must be valid, as those from statisticsRows are.
double CStats::fieldNumber(int record, int field) const {
    if (field < 0) {
        return 0;
    }
    const DF::slinedata* r = database->doc.records.at(record);
    const DF::sdtype& def = database->doc.docHeader.at(field);
    switch (def.type) {
    case DF::etNumber:
        return r->getDoubleValue(field, DF::etNumber, def.fieldId);
    case DF::etInteger:
        return r->getIntValue(field, DF::etInteger, def.fieldId);
    case DF::etFormula:
        return r->getSdtFormula(field, def.fieldId).value;
    case DF::etTime: {
        // A time is packed with the hours from bit 16, the minutes in bits 8 to 15 and the seconds
        // below: 0x021E0F is 2:30:15, which gives 7200 + 1800 + 15 = 9015 seconds.
        const int t = r->getSdtTime(field, def.fieldId).value;
        return (t >> 16) * 3600.0 + ((t >> 8) & 255) * 60.0 + (t & 255);
    }
    default:
        return 0;
    }
}

// Computes the fixed figures in one pass over the rows. A field that is absent or of another type
// is skipped; without a quantity field each record counts as one piece.
CStats::Figures CStats::computeFigures(const QList<int>& rows) const {
    Figures f;
    const int stat = fieldOfType(database, QStringLiteral("stat"), DF::etFixedCategory);
    const int quantity = fieldOfType(database, QStringLiteral("quantity"), DF::etInteger);
    const int images = fieldOfType(database, QStringLiteral("images"), -1);
    const int price = fieldOfType(database, QStringLiteral("price"), DF::etNumber);
    const int value = fieldOfType(database, QStringLiteral("value"), DF::etNumber);
    const QString statId = QStringLiteral("stat");
    for (int row : rows) {
        const DF::slinedata* r = database->doc.records.at(row);
        const double q = quantity >= 0 ? r->getIntValue(quantity, DF::etInteger, QStringLiteral("quantity")) : 1;
        if (stat < 0) {
            f.values[Quantity] += q;
            f.values[InCollection] += 1;
        } else {
            // The status is compared by its English beginning, ignoring case, after it has passed
            // through tb. A record On loan with quantity 3 adds 1 to Loaned and 3 to Quantity but
            // nothing to InCollection. A Wanted one adds 1 to Wanted only; Sold and Missed add to
            // none of the four.
            const QString status = StaticTranslate::tb(r->getStringValue(stat, DF::etFixedCategory, statId));
            if (status.startsWith(QLatin1String("On loan"), Qt::CaseInsensitive)) {
                f.values[Loaned] += 1;
                f.values[Quantity] += q;
            } else if (status.startsWith(QLatin1String("Wanted"), Qt::CaseInsensitive)) {
                f.values[Wanted] += 1;
            } else if (!status.startsWith(QLatin1String("Sold"), Qt::CaseInsensitive) &&
                       !status.startsWith(QLatin1String("Missed"), Qt::CaseInsensitive)) {
                f.values[Quantity] += q;
                f.values[InCollection] += q;
            }
        }
        // Price and valuation are multiplied by the quantity and summed for each row, whatever its
        // status. Images are counted per record, without the quantity.
        if (price >= 0) {
            f.values[TotalPrice] += r->getDoubleValue(price, DF::etNumber, QStringLiteral("price")) * q;
        }
        if (value >= 0) {
            f.values[SumValuation] += r->getDoubleValue(value, DF::etNumber, QStringLiteral("value")) * q;
        }
        if (images >= 0) {
            f.values[TotalImages] += r->getListIdNameImgSize(images, QStringLiteral("images"));
        }
    }
    // With rows selected this is the size of the selection, not of the database.
    f.values[ItemsInDb] = rows.size();
    return f;
}

QString CStats::currencyText(double number) const {
    return DF::currencyToText(database->doc.curSettings, number);
}

// Formats 0 to 3 are plain number, currency, hh:mm:ss and hh:mm; another number gives an empty
// text.
QString CStats::formatValue(int kind, int outputFormat, double number) const {
    switch (outputFormat) {
    case 0: {
        if (kind == Summation) {
            return elevenDigits(number);
        }
        // Whether to show decimals is judged on six significant digits: 2.5 is shown as 2.50, 3
        // stays 3. A Summation has returned above with up to eleven digits.
        const bool fraction = QString::number(number, 'g', 6).indexOf(QLatin1Char('.')) >= 1;
        return fraction ? QString::number(number, 'f', 2) : elevenDigits(number);
    }
    case 1:
        return currencyText(number);
    case 2:
    case 3: {
        // Format 2 takes the number as seconds, format 3 as minutes: 9015 in format 2 reads
        // 02:30:15, and 150 in format 3 becomes 9000 seconds and reads 02:30.
        const quint32 s = toSeconds(outputFormat == 2 ? number : number * 60);
        QString text = twoDigits(s / 3600) + QLatin1Char(':') + twoDigits((s % 3600) / 60);
        if (outputFormat == 2) {
            text += QLatin1Char(':') + twoDigits(s % 60);
        }
        return text;
    }
    default:
        return QString();
    }
}

// The bar grows with the logarithm: the factor is about 15 / ln(10), so each power of ten adds 15
// pixels and 10000 gives about 60. Numbers up to 1, and NaN, give 0; infinity gives the full bar.
// The marks in paintSingle rely on the same 15 pixels.
double CStats::barLength(double number) const {
    if (!(number > 0)) {
        return 0;
    }
    const double bar = std::log(number) * 6.5144;
    if (!std::isfinite(bar) && bar > 0) {
        return barMaximum;
    }
    return std::clamp(bar, 0.0, barMaximum);
}

// The sum, or the average, of the values weighted by quantity. Values 10 and 20 with quantities 1
// and 3 give a sum of 70 and an average of 70 / 4 = 17.5.
void CStats::calcProduction(const QString& valueField, const QString& quantityField, double& out, bool average) {
    const int v = database->indexByFieldID(valueField);
    const int q = quantityField.isEmpty() ? -1 : database->indexByFieldID(quantityField);
    double sum = 0;
    double quantities = 0;
    const QList<int> rows = statisticsRows();
    for (int row : rows) {
        const double value = fieldNumber(row, v);
        const double quantity = q >= 0 ? fieldNumber(row, q) : 1;
        sum += value * quantity;
        quantities += quantity;
    }
    out = average ? sum / quantities : sum;
}

// Sums the quantities per group of the field, with their total and the largest group. The outputs
// are reset before the field is looked up, so an unknown field leaves an empty diagram. With Tags
// a record counts in the group of each of its tags, and the total can exceed the sum of the
// quantities.
void CStats::calcDiagram(const QString& groupField, const QString& quantityField, QList<itemSet>* out, double& total,
                         double& maximum) {
    total = 0;
    maximum = 0;
    out->clear();
    const int g = database->indexByFieldID(groupField);
    if (g < 0) {
        return;
    }
    const int q = quantityField.isEmpty() ? -1 : database->indexByFieldID(quantityField);
    const DF::sdtype& def = database->doc.docHeader.at(g);
    const int type = def.type;
    const QList<int> rows = statisticsRows();

    // One pass over the rows: the sums per value text (Category, Fixed
    // Category) or per tag position (Tags); candidates then look theirs up.
    QHash<QString, double> byText;
    QHash<int, double> byTag;
    double untagged = 0;
    for (int row : rows) {
        const DF::slinedata* r = database->doc.records.at(row);
        const double quantity = q >= 0 ? fieldNumber(row, q) : 1;
        if (type == DF::etCategory || type == DF::etFixedCategory) {
            byText[r->getStringValue(g, DF::EntryTypes(type), def.fieldId)] += quantity;
        } else if (type == DF::etTags) {
            const QList<int> tags = r->getListIntValue(g, DF::etTags, def.fieldId);
            if (tags.isEmpty()) {
                untagged += quantity;
            }
            // A record counts once per distinct position, as a candidate
            // either holds a position or does not.
            QSet<int> seen;
            for (int tag : tags) {
                if (!seen.contains(tag)) {
                    seen.insert(tag);
                    byTag[tag] += quantity;
                }
            }
        }
    }

    // For Tags the position in this list is the tag number looked up below, so the list must keep
    // its order. Only a Category is sorted, after the texts found in records but not in the
    // field's list have been added; erasing duplicates with unique needs that sorting.
    QStringList candidates = def.values;
    if (type == DF::etCategory) {
        const QSet<QString> listed(candidates.constBegin(), candidates.constEnd());
        for (auto it = byText.constBegin(); it != byText.constEnd(); ++it) {
            if (!it.key().isEmpty() && !listed.contains(it.key())) {
                candidates << it.key();
            }
        }
        std::sort(candidates.begin(), candidates.end());
        candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    }
    candidates << StaticTranslate::t(QStringLiteral("Uncategorized"));

    for (int j = 0; j < candidates.size(); ++j) {
        const QString& c = candidates.at(j);
        const bool uncategorized = StaticTranslate::tb(c) == QLatin1String("Uncategorized");
        double sum = 0;
        if (type == DF::etCategory || type == DF::etFixedCategory) {
            // Records without a category were summed under the empty text, which a default QString
            // matches as a key.
            sum = byText.value(uncategorized ? QString() : c);
        } else if (type == DF::etTags) {
            sum = byTag.value(j) + (uncategorized ? untagged : 0);
        }
        // Groups without a positive sum are left out, so the total is above 0 whenever there is a
        // group; paintPie divides by it.
        if (sum > 0) {
            out->append({c, sum});
            total += sum;
            maximum = std::max(maximum, sum);
        }
    }
}

// Limits a pie to about n entries, fewer when the text is larger: 15 at scale 1, 10 at 1.5, 7 at
// 2. With 20 groups at scale 1, 14 remain and the last 6 in sorting order are summed into Other,
// which goes first. The limit is at least 1, so the loop ends at the latest with an empty list.
void CStats::groupItemsCircle(listValDiag& result, int n) {
    const int keep = std::max(1, int(n / textScale()));
    std::stable_sort(result.values.begin(), result.values.end(), strCompare321);
    double other = 0;
    while (result.values.size() > keep - 1) {
        other += result.values.takeLast().value;
    }
    // Other is added even when nothing was folded into it. paintPie draws no slice for 0, but the
    // entry still takes the first colour.
    result.values.prepend({StaticTranslate::t(QStringLiteral("Other")), other});
}

// Runs the formula once per row and adds the results. Texts the rows produce are joined in text,
// and singleValue shows them in place of the number. An error in one row makes the sum 0, while
// the texts gathered so far remain.
double CStats::formulaSum(const itemStats& item, QString* text) {
    const QList<int> rows = statisticsRows();
    double sum = 0;
    QString script = item.script;
    // The rows share one time budget, as a recomputation of the records does.
    const CDataFile::FormulaBudget budget(*database);
    for (int row : rows) {
        bool error = false;
        QString rowText;
        const double value =
            database->calcFormula(database->doc.records.at(row), script, rows.size(), error, row, true, &rowText);
        if (!rowText.isEmpty()) {
            *text += rowText;
        }
        if (error) {
            return 0;
        }
        sum += value;
    }
    return sum;
}

// Diagrams fill the groups, total and maximum, the other kinds value and text; calcCache copies
// back the same parts.
void CStats::computeInto(const itemStats& item, listValDiag* computed) {
    if (isDiagramKind(item.kind)) {
        calcDiagram(item.groupField, item.quantityField, &computed->values, computed->total, computed->maximum);
        return;
    }
    switch (item.kind) {
    case Summation:
    case Average:
        calcProduction(item.valueField, item.quantityField, computed->value, item.kind == Average);
        break;
    case Formula:
        computed->value = formulaSum(item, &computed->text);
        break;
    case Script: {
        bool error = false;
        // A Script runs once for the whole item, unlike a Formula, which runs once per row. After
        // an error the value is 0 but its text is kept.
        const double value = scriptDB->runScript(item.script, error, &computed->text);
        computed->value = error ? 0 : value;
        break;
    }
    default:
        break;
    }
}

// Fetches an item's result from the cache or computes and stores it. An empty or unknown group
// field is first replaced by the first field that can be grouped; this is written into the item
// itself, before the key is compared.
void CStats::calcCache(itemStats* item, listValDiag* result, bool textAllowed) {
    if (item->groupField.isEmpty() || database->indexByFieldID(item->groupField) < 0) {
        const QVector<DF::sdtype>& fields = database->doc.docHeader;
        for (const DF::sdtype& def : fields) {
            if (isGroupingKind(def.type)) {
                item->groupField = def.fieldId;
                break;
            }
        }
    }
    const bool diagram = isDiagramKind(item->kind);
    const itemCache* hit = nullptr;
    for (const itemCache& entry : qAsConst(cache)) {
        const itemStats& k = entry.key;
        // Name, colour, width, style and sorting are not compared, as they do not change the
        // computed result; editing them costs no new computation.
        const bool same = k.groupField == item->groupField && k.valueField == item->valueField &&
                          k.quantityField == item->quantityField && k.outputFormat == item->outputFormat &&
                          k.diagram == item->diagram && k.kind == item->kind && k.script == item->script;
        // Pie, line and bar charts over the same group and quantity fields share one entry, since
        // they differ only in how the groups are sorted and drawn.
        const bool sameGroups = diagram && isDiagramKind(k.kind) && k.groupField == item->groupField &&
                                k.quantityField == item->quantityField;
        if (same || sameGroups) {
            hit = &entry;
            break;
        }
    }
    itemCache fresh;
    if (!hit) {
        fresh.key = *item;
        fresh.key.name.clear();
        computeInto(*item, &fresh.result);
        cache << fresh;
        // The pointer goes to the local copy, not into the list, which may have moved its entries
        // when it grew.
        hit = &fresh;
    }
    if (diagram) {
        result->values = hit->result.values;
        result->total = hit->result.total;
        result->maximum = hit->result.maximum;
    } else {
        result->value = hit->result.value;
        if (textAllowed) {
            result->text = hit->result.text;
        }
    }
}

// From 5000 records on, unless all is set, only the quickly computed sums and averages are
// dropped; diagrams, formulas and scripts keep their cached results.
void CStats::clearCache(bool all) {
    if (all || !database || database->doc.records.size() < 5000) {
        cache.clear();
        return;
    }
    // Runs backwards, as removing an entry shifts those behind it.
    for (int i = cache.size() - 1; i >= 0; --i) {
        const itemStats& key = cache.at(i).key;
        if (!isDiagramKind(key.kind) && key.kind != Formula && key.kind != Script) {
            cache.removeAt(i);
        }
    }
}

// The number decides the length of the bar, the text what is written below it. For a figure the
// number is read from the precomputed array, with the kind as its index, so the range test must
// come first.
CStats::listValDiag CStats::singleValue(itemStats& item, const Figures& figures) {
    listValDiag r;
    double number = 0;
    QString text;
    if (item.kind >= ItemsInDb && item.kind <= SumValuation) {
        number = figures.values[item.kind];
        const int currencyField = item.kind == TotalPrice     ? database->indexByFieldID(QStringLiteral("price"))
                                  : item.kind == SumValuation ? database->indexByFieldID(QStringLiteral("value"))
                                                              : -1;
        // Bit 0 of the field's flags selects the currency format for the totals of price and
        // value.
        const bool currency = currencyField >= 0 && (database->doc.docHeader.at(currencyField).flags & 1);
        text = currency ? currencyText(number) : DF::numberToText(number);
    } else if (item.kind >= Summation && item.kind <= Script) {
        listValDiag computed;
        calcCache(&item, &computed, item.kind == Formula || item.kind == Script);
        if (!computed.text.isEmpty()) {
            // A text from a formula or script replaces the number, and the bar then has length 0.
            text = computed.text;
            number = 0;
        } else {
            number = computed.value;
            text = formatValue(item.kind, item.outputFormat, number);
        }
    }
    r.diagram = 0;
    r.kind = item.kind;
    r.value = barLength(number);
    r.text = text;
    r.name = item.name;
    r.colorIndex = item.colorIndex;
    r.width = item.width;
    r.styleIndex = item.styleIndex;
    r.sortIndex = item.sortIndex;
    return r;
}

// Works on a copy of the cached groups, so sorting and folding here leave the cache unchanged for
// other charts sharing it. The stable sort keeps equal groups in the order calcDiagram gave them;
// an unknown sortIndex keeps that order altogether.
CStats::listValDiag CStats::diagramValue(itemStats& item) {
    listValDiag r;
    calcCache(&item, &r, false);
    if (item.kind == PieChart) {
        groupItemsCircle(r, 15);
    } else {
        switch (item.sortIndex) {
        case 0:
            std::stable_sort(r.values.begin(), r.values.end(), strCompareABC);
            break;
        case 1:
            std::stable_sort(r.values.begin(), r.values.end(), strCompareCBA);
            break;
        case 2:
            std::stable_sort(r.values.begin(), r.values.end(), strCompare123);
            break;
        case 3:
            std::stable_sort(r.values.begin(), r.values.end(), strCompare321);
            break;
        default:
            break;
        }
    }
    r.diagram = 1;
    r.kind = item.kind;
    r.value = 0;
    r.name = item.name;
    r.colorIndex = item.colorIndex;
    r.width = item.width;
    r.styleIndex = item.styleIndex;
    r.sortIndex = item.sortIndex;
    return r;
}

// Recomputes the results of the current setting, one per item in the same order; paintEvent pairs
// them by index. When it returns early, updating stays set, and paintEvent draws nothing until a
// later call gets through.
void CStats::updateStat() {
    updating = true;
    if (!isVisible() || !database || currentSetting < 0 || currentSetting >= settings.size()) {
        return;
    }
    results.clear();
    const Figures figures = computeFigures(statisticsRows());
    QList<itemStats>& items = settings[currentSetting].items;
    // Taken by reference, because calcCache may fill in the group field of the stored item.
    for (itemStats& item : items) {
        results << (isDiagramKind(item.kind) ? diagramValue(item) : singleValue(item, figures));
    }
    updating = false;
    viewport()->update();
    update();
    // The selection holds for one update only. It is cleared last, as the sums, diagrams and
    // formulas above each ask statisticsRows for it again.
    selectedRows.clear();
}
