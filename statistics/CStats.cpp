// Construction of the statistics pane, its item templates and colours.
#include "statistics/CStats.h"

#include "statistics/CInterfaceScriptDB.h"
#include "database/CDataFile.h"
#include "settings/CAppSettings.h"
#include "settings/StaticTranslate.h"

#include <QGraphicsScene>
#include "settings/ProgramText.h"

namespace {

// Kind order; the Manager offers one template tile per entry.
const char* const kTemplateNames[] = {"Items in DB", "Total Images", "Quantity",  "In collection", "Loaned",
                                      "Wanted",      "Total Price",  "Sum. Valuation", "Pie Chart", "Line Chart",
                                      "Bar Chart",   "Summation",    "Average",   "Formula",       "Script"};

// Dark and light colour of every colour index. Entries 13 and 17 hold
// these colours whatever their labels in the Manager say.
const CStats::ColorPair kColors[] = {
    {0xFF2247B0, 0xFF82A2FF}, {0xFF004000, 0xFF00B400}, {0xFFED1C03, 0xFFFD7060}, {0xFF808080, 0xFFB4B4B4},
    {0xFFFF00FF, 0xFFFF80FF}, {0xFF9C4E4E, 0xFFC89191}, {0xFFFF8000, 0xFFFFB464}, {0xFFFFFF00, 0xFFFFFF80},
    {0xFF408080, 0xFF50A0A0}, {0xFF8000FF, 0xFFBC79FF}, {0xFF00FF00, 0xFFFF0000}, {0xFF0000FF, 0xFFFF0000},
    {0xFF00FF00, 0xFFFFFF00}, {0xFF0000FF, 0xFF00FF00}, {0xFFFF0000, 0xFF00FF00}, {0xFFFF0000, 0xFF0000FF},
    {0xFFFFFF00, 0xFF00FF00}, {0xFF00FF00, 0xFF0000FF},
};

} // namespace

// Strict less-than, so two equal names compare false both ways, as std::sort needs. QString
// compares by character code, so "Zebra" comes before "apple".
bool strCompareABC(const itemSet& a, const itemSet& b) {
    return a.name < b.name;
}
// Descending order swaps the operands instead of negating the ascending test; a negated test would
// be true for equal names and break the strict ordering.
bool strCompareCBA(const itemSet& a, const itemSet& b) {
    return b.name < a.name;
}
bool strCompare123(const itemSet& a, const itemSet& b) {
    return a.value < b.value;
}
bool strCompare321(const itemSet& a, const itemSet& b) {
    return b.value < a.value;
}

// Loads no named setting: `settings` stays empty until loadItemsDiagram() runs.
CStats::CStats(CDataFile* file, CAppSettings* settings, QWidget* parent)
    : QGraphicsView(parent), appSettings(settings), database(file) {
    scene = new QGraphicsScene(this);
    setScene(scene);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scriptDB = new CInterfaceScriptDB(file, this);
    // Null settings are accepted here and in textScale(); the script time limit is then left as
    // CInterfaceScriptDB set it up.
    if (settings) {
        scriptDB->setTimeLimit(CInterfaceScriptDB::timeLimitSetting(settings));
    }

    // Covers kinds 0 to 7, so a label's index equals its kind and matches the eight slots of
    // Figures::values.
    for (int kind = ItemsInDb; kind <= SumValuation; ++kind) {
        figureLabels << t(kTemplateNames[kind]);
    }
    for (int kind = ItemsInDb; kind <= Script; ++kind) {
        itemStats item;
        item.name = t(kTemplateNames[kind]);
        item.kind = kind;
        // Kinds 8, 9 and 10 get 1; Summation, kind 11, is a single value again and gets 0.
        item.diagram = kind >= PieChart && kind <= BarChart ? 1 : 0;
        item.width = 30;
        // The starter script adds up the record indexes: with db_total at 4 it hands 0+1+2+3 = 6
        // to DB.outRes.
        if (kind == Script) {
            item.script = QStringLiteral("var i = 0; \nvar result = 0; \nfor (i = 0; i < db_total; i++) result += i; "
                                         "\nDB.outRes(result);");
        }
        itemTemplates << item;
    }
    for (const ColorPair& pair : kColors) {
        colorTable << pair;
    }
}

CStats::~CStats() = default;

void CStats::clear() {
    scene->clear();
}

// The result is above zero even with no settings or a scale of 0, so it can be used as a factor or
// a divisor.
double CStats::textScale() const {
    return appSettings && appSettings->uiScale > 0 ? appSettings->uiScale : 1.0;
}

// An index outside 0..17, for example from a stored setting, falls back to entry 0 instead of
// failing the range check of at().
CStats::ColorPair CStats::colors(int colorIndex) const {
    if (colorIndex < 0 || colorIndex >= colorTable.size()) {
        return colorTable.value(0);
    }
    return colorTable.at(colorIndex);
}
