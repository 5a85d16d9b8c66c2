/*
 * Evaluates scripts over the loaded records in one JavaScript engine. The constructor builds the
 * script's DB object once. Each run then resets the output, binds the field totals as global
 * variables and evaluates the text. While the script runs, its DB calls come back into this same
 * object, so DB.outRes sets the number that runScript returns afterwards. Field ids become column
 * positions through a map that binding refreshes and lookups can extend.
 */
#include "statistics/CInterfaceScriptDB.h"

#include "database/CDataFile.h"
#include "database/FormulaRunner.h"
#include "settings/CAppSettings.h"

#include <QVector>

namespace {

using DF = CDataFile;

// The object the closure of "DB" calls. It is a child of the bridge and
// never stored where a script can reach it.
class BridgeCalls : public QObject {
    Q_OBJECT
public:
    // The bridge is also the QObject parent. newQObject leaves an object that has a parent in C++
    // ownership, so the engine's garbage collector does not delete it.
    explicit BridgeCalls(CInterfaceScriptDB* bridge) : QObject(bridge), m_bridge(bridge) {}
    Q_INVOKABLE void outRes(double output) { m_bridge->outRes(output); }
    Q_INVOKABLE double getItemNumber(const QString& field, int index) { return m_bridge->getItemNumber(field, index); }
    Q_INVOKABLE QString getItemString(const QString& field, int index) { return m_bridge->getItemString(field, index); }

private:
    CInterfaceScriptDB* m_bridge;
};

// The wrappers convert their arguments before C++ sees them: an index given as "3" arrives as 3,
// and a field id given as a number arrives as text.
const char* const kMakeDB = "(function (calls) { return {"
                            " outRes: function (output) { calls.outRes(Number(output)); },"
                            " getItemNumber: function (field, index) { return calls.getItemNumber(String(field), Number(index)); },"
                            " getItemString: function (field, index) { return calls.getItemString(String(field), Number(index)); }"
                            " }; })";

} // namespace

// The runner takes the engine's address. m_engine is declared before m_runner, so it is built
// first and destroyed after the runner.
CInterfaceScriptDB::CInterfaceScriptDB(CDataFile* file, QObject* parent)
    : QObject(parent), m_database(file), m_runner(std::make_unique<FormulaRunner>(&m_engine)) {
    auto* calls = new BridgeCalls(this);
    QJSValue make = m_engine.evaluate(QString::fromLatin1(kMakeDB));
    m_engine.globalObject().setProperty(QStringLiteral("DB"), make.call({m_engine.newQObject(calls)}));
    m_runner->setTimeLimit(defaultTimeLimitMs);
}

// Defined here because the unique_ptr needs the complete FormulaRunner type to delete it.
CInterfaceScriptDB::~CInterfaceScriptDB() = default;

int CInterfaceScriptDB::timeLimitSetting(const CAppSettings* settings) {
    if (!settings) {
        return defaultTimeLimitMs;
    }
    // A missing or non-numeric entry leaves ok false and gives the default. A stored 0 is a valid
    // number and passes through, which switches the limit off.
    bool ok = false;
    const int ms = settings->valueMap.value(QStringLiteral("scriptTimeLimit")).toInt(&ok);
    return ok ? ms : defaultTimeLimitMs;
}

void CInterfaceScriptDB::setTimeLimit(int ms) {
    m_runner->setTimeLimit(ms);
}

void CInterfaceScriptDB::bindTotals() {
    QStringList names;
    QVector<QJSValue> values;
    const QVector<DF::sdtype>& fields = m_database->doc.docHeader;
    const QVector<DF::slinedata*>& records = m_database->doc.records;
    for (int i = 0; i < fields.size(); ++i) {
        const DF::sdtype& def = fields.at(i);
        // Inserting replaces an earlier position, so an id follows its field when the field order
        // changes between runs.
        m_fieldIds.insert(def.fieldId, i);
        names << QStringLiteral("f_") + def.fieldId;
        // Without records each field is bound as the number 0, text fields included.
        if (records.isEmpty()) {
            values << QJSValue(0);
            continue;
        }
        const DF::EntryTypes type = DF::EntryTypes(def.type);
        switch (type) {
        case DF::etNumber: {
            double sum = 0;
            for (const DF::slinedata* r : records) {
                sum += r->getDoubleValue(i, type, def.fieldId);
            }
            values << QJSValue(sum);
            break;
        }
        case DF::etInteger:
        case DF::etRating:
        case DF::etDate: {
            // Integers add as integers: a sign is kept and no digit is lost.
            qint64 sum = 0;
            for (const DF::slinedata* r : records) {
                sum += r->getIntValue(i, type, def.fieldId);
            }
            // Script numbers are doubles, so the sum stays exact up to 2^53.
            values << QJSValue(double(sum));
            break;
        }
        // Texts are joined in record order with no separator: "ab" and "c" give "abc". If all are
        // empty, the variable is the number 0, not an empty text.
        case DF::etString:
        case DF::etText:
        case DF::etCategory: {
            QString text;
            for (const DF::slinedata* r : records) {
                text += r->getStringValue(i, type, def.fieldId);
            }
            values << (text.isEmpty() ? QJSValue(0) : QJSValue(text));
            break;
        }
        default:
            // Fields without a total stand for themselves: the id is what
            // DB.getItemNumber and DB.getItemString take.
            values << QJSValue(def.fieldId);
            break;
        }
    }
    names << QStringLiteral("db_total");
    values << QJSValue(int(records.size()));
    // Names and values are matched by position, so each path through the loop above must add
    // exactly one of both.
    m_runner->setGlobals(names, values);
}

double CInterfaceScriptDB::runScript(const QString& script, bool& error, QString* text) {
    // Every run starts from 0, so a script that never calls DB.outRes shows
    // 0 and not an earlier script's value.
    m_output = 0;
    if (m_database) {
        bindTotals();
    }
    // The output survives an error: a script that calls DB.outRes(5) and then throws returns 5
    // with error set.
    m_lastValue = m_runner->evaluate(script);
    error = m_lastValue.isError();
    if (text) {
        *text = m_lastValue.toString();
        // The test looks at the text and not at the value's type, so a script ending with the
        // string "12" also leaves text empty.
        bool number = false;
        text->toDouble(&number);
        if (number || *text == QLatin1String("undefined")) {
            text->clear();
        }
    }
    return m_output;
}

int CInterfaceScriptDB::fieldPosition(const QString& field) {
    auto found = m_fieldIds.find(field);
    if (found == m_fieldIds.end()) {
        found = m_fieldIds.insert(field, 0);
    }
    // The position is checked against the current fields, as the map can hold ids from earlier
    // runs. With 3 fields, 0 to 2 pass and 3 gives -1; with no fields even 0 gives -1.
    const int n = found.value();
    return m_database && n >= 0 && n < m_database->doc.docHeader.size() ? n : -1;
}

double CInterfaceScriptDB::getItemNumber(const QString& field, int index) {
    if (!m_database || index < 0 || index >= m_database->doc.records.size()) {
        return 0;
    }
    const int n = fieldPosition(field);
    if (n < 0) {
        return 0;
    }
    const DF::sdtype& def = m_database->doc.docHeader.at(n);
    const DF::slinedata* r = m_database->doc.records.at(index);
    switch (def.type) {
    case DF::etNumber:
        return r->getDoubleValue(n, DF::etNumber, def.fieldId);
    case DF::etInteger:
        return r->getIntValue(n, DF::etInteger, def.fieldId);
    case DF::etFormula:
        return r->getSdtFormula(n, def.fieldId).value;
    // The hour sits above bit 16, the minute in bits 8 to 15 and the second in the low byte.
    // 01:02:03 is stored as 66051 and gives 3600 + 120 + 3 = 3723.
    case DF::etTime: {
        const int t = r->getSdtTime(n, def.fieldId).value;
        return (t >> 16) * 3600.0 + ((t >> 8) & 255) * 60.0 + (t & 255);
    }
    default:
        return 0;
    }
}

QString CInterfaceScriptDB::getItemString(const QString& field, int index) {
    if (!m_database) {
        return QString();
    }
    const int n = fieldPosition(field);
    if (n < 0 || index < 0 || index >= m_database->doc.records.size()) {
        return QString();
    }
    const int type = m_database->doc.docHeader.at(n).type;
    if (type != DF::etString && type != DF::etCategory && type != DF::etFixedCategory) {
        return QString();
    }
    return m_database->fieldToText(m_database->doc.records.at(index), n, false, false);
}

#include "CInterfaceScriptDB.moc"
