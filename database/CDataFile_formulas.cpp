// Formula fields, scripts over records and the field calculator.
#include "database/CDataFile.h"

#include <QDebug>
#include <QHash>
#include <QLocale>

#include <cmath>
#include <limits>

namespace {

const QString itemIdName = QStringLiteral("item_id");
const QString dbTotalName = QStringLiteral("db_total");

QString variableName(const CDataFile::sdtype& def) {
    return QStringLiteral("f_") + def.fieldId;
}

// A packed date as a JavaScript Date at the start of that day; a date with a
// part not given (0) or that does not exist gives an invalid Date. The start
// of a day in local time is worked out once per date (it needs the time-zone
// rules, which the C library looks up on every call), and the Date is made
// from the UTC instant, which is the same time value.
QJSValue dateValue(QJSEngine& engine, int packed) {
    thread_local QHash<int, qint64> startsOfDays;
    constexpr qint64 invalid = std::numeric_limits<qint64>::min();
    auto found = startsOfDays.constFind(packed);
    if (found == startsOfDays.constEnd()) {
        if (startsOfDays.size() >= 4096) {
            startsOfDays.clear();
        }
        const QDate date(packed / 65536, (packed / 256) % 256, packed % 256);
        const QDateTime start =
            (date.isValid() && date.month() > 0 && date.day() > 0) ? date.startOfDay() : QDateTime();
        found = startsOfDays.insert(packed, start.isValid() ? start.toMSecsSinceEpoch() : invalid);
    }
    if (found.value() == invalid) {
        return engine.toScriptValue(QDateTime());
    }
    return engine.toScriptValue(QDateTime::fromMSecsSinceEpoch(found.value(), Qt::UTC));
}

// Whether QString::toFloat reads the whole text.
bool readsAsFloat(const QString& text) {
    bool ok = false;
    text.toFloat(&ok);
    return ok;
}

} // namespace

float CDataFile::toNumber(const QString& text) {
    return FormulaRunner::toNumber(text, QLocale());
}

CDataFile::FormulaBudget::FormulaBudget(CDataFile& db) : m_runner(db.formulaRunner) {
    if (!m_runner.budgetActive()) {
        m_runner.beginBudget(loadFormulaBudgetMs, loadFormulaPerRunUs);
        m_owns = true;
    }
}

CDataFile::FormulaBudget::~FormulaBudget() {
    if (m_owns) {
        m_runner.endBudget();
    }
}

void CDataFile::recalcFormulas() {
    const FormulaBudget budget(*this);
    for (int i = 0; i < doc.records.size(); ++i) {
        calcFormula(doc.records.at(i), i);
    }
}

void CDataFile::calcFormula(slinedata* record, int itemId) {
    if (!record) {
        return;
    }
    const FormulaBudget budget(*this);
    for (int i = 0; i < doc.docHeader.size(); ++i) {
        if (doc.docHeader.at(i).type == etFormula) {
            calcFormula(record, i, itemId);
        }
    }
}

void CDataFile::calcFormula(slinedata* record, int n, int itemId) {
    if (!record || n < 0 || n >= doc.docHeader.size() || doc.docHeader.at(n).type != etFormula ||
        record->isFieldNull(n)) {
        return;
    }
    const FormulaBudget budget(*this);
    const sdtype& def = doc.docHeader.at(n);
    SDTFormula holder = record->getSdtFormula(n, def.fieldId);
    QString script = holder.formula;
    if (script.isEmpty() && !def.values.isEmpty()) {
        script = def.values.first();
    }

    // Every bindable field is bound, used by the script or not. Binding only
    // the fields the script names gives the same results while no script
    // can reach a variable without naming it, and is far cheaper over many
    // records; the runner tells when that no longer holds.
    const bool namedOnly = formulaRunner.mayBindNamedOnly(script);
    const int fieldCount = doc.docHeader.size();
    const auto sameFields = [this, fieldCount](const FormulaRunner::BindingPlan& plan) {
        if (plan.types.size() != fieldCount) {
            return false;
        }
        for (int i = 0; i < fieldCount; ++i) {
            if (plan.types.at(i) != doc.docHeader.at(i).type || plan.fieldIds.at(i) != doc.docHeader.at(i).fieldId) {
                return false;
            }
        }
        return true;
    };
    FormulaRunner::BindingPlan* plan = formulaRunner.cachedPlan(script, sameFields);
    if (!plan) {
        FormulaRunner::BindingPlan fresh;
        fresh.script = script;
        fresh.bindAll = !namedOnly;
        for (int i = 0; i < fieldCount; ++i) {
            const sdtype& field = doc.docHeader.at(i);
            fresh.types.append(field.type);
            fresh.fieldIds.append(field.fieldId);
            switch (field.type) {
            case etNumber:
            case etInteger:
            case etRating:
            case etDate:
            case etString:
            case etCategory: {
                const QString name = variableName(field);
                if (!namedOnly || script.contains(name)) {
                    fresh.indexes.append(i);
                    fresh.names.append(name);
                }
                break;
            }
            default:
                break;
            }
        }
        fresh.names.append(itemIdName);
        plan = &formulaRunner.storePlan(std::move(fresh));
    }

    QVector<QJSValue> values;
    values.reserve(plan->indexes.size() + 1);
    for (const int i : qAsConst(plan->indexes)) {
        const sdtype& field = doc.docHeader.at(i);
        switch (field.type) {
        case etNumber:
            values.append(QJSValue(record->getDoubleValue(i, etNumber, field.fieldId)));
            break;
        case etInteger:
        case etRating:
            values.append(QJSValue(record->getIntValue(i, EntryTypes(field.type), field.fieldId)));
            break;
        case etDate:
            values.append(dateValue(jsEngine, record->getIntValue(i, etDate, field.fieldId)));
            break;
        default: {
            const QString text = record->getStringValue(i, EntryTypes(field.type), field.fieldId);
            bool ok = false;
            const float number = text.toFloat(&ok);
            values.append(ok ? QJSValue(double(number)) : QJSValue(text));
            break;
        }
        }
    }
    values.append(QJSValue(itemId));
    formulaRunner.setGlobals(plan->names, values);

    if (!(def.flags & 2)) {
        const QJSValue first = formulaRunner.evaluate(script);
        holder.value = first.toNumber();
        holder.stringValue.clear();
        record->setSdtFormula(n, holder, def.fieldId);
        // The second run gives the text shown for a result that is no number
        // (a word, or the engine's error text). A run that ran out of time is
        // not repeated: its error text stands.
        const QJSValue second = formulaRunner.lastTimedOut() ? first : formulaRunner.evaluate(script);
        const QString text = second.toString();
        if (!text.isEmpty() && !readsAsFloat(text)) {
            holder.stringValue = text;
            record->setSdtFormula(n, holder, def.fieldId);
        }
    } else {
        holder.textValue = formulaRunner.evaluate(script).toString();
        record->setSdtFormula(n, holder, def.fieldId);
    }
}

double CDataFile::calcFormula(slinedata* ld, QString& script, int size, bool& isError, int id,
                              bool textIfNotConvertible, QString* stringResultValue) {
    Q_UNUSED(textIfNotConvertible)
    qDebug() << "CDataFile::calcFormula(CDataFile::slinedata *ld, QString &script, int size, bool &isError, int id, "
                "bool textIfNotConvertible, QString* stringResultValue )";
    // Only the variables the script names are bound (a name that begins a
    // longer one counts), so a script over a large database binds few values.
    QStringList names;
    QVector<QJSValue> values;
    bool textMode = false;
    for (int i = 0; ld && i < doc.docHeader.size(); ++i) {
        const sdtype& field = doc.docHeader.at(i);
        const QString name = variableName(field);
        if (!script.contains(name)) {
            continue;
        }
        QJSValue value;
        switch (field.type) {
        case etNumber:
            value = QJSValue(ld->getDoubleValue(i, etNumber, field.fieldId));
            break;
        case etInteger:
        case etRating:
            value = QJSValue(ld->getIntValue(i, EntryTypes(field.type), field.fieldId));
            break;
        case etDate:
            value = dateValue(jsEngine, ld->getIntValue(i, etDate, field.fieldId));
            break;
        case etString: {
            const QString text = ld->getStringValue(i, etString, field.fieldId);
            if (text.isEmpty()) {
                value = QJSValue(0);
            } else if (readsAsFloat(text)) {
                value = QJSValue(double(toNumber(text)));
            } else {
                value = QJSValue(text);
                textMode = true;
            }
            break;
        }
        case etCategory:
            value = QJSValue(double(toNumber(ld->getStringValue(i, etCategory, field.fieldId))));
            break;
        default:
            continue;
        }
        names.append(name);
        values.append(value);
    }
    names.append(itemIdName);
    values.append(QJSValue(id));
    if (script.contains(dbTotalName)) {
        names.append(dbTotalName);
        values.append(QJSValue(size));
    }
    formulaRunner.setGlobals(names, values);

    const FormulaBudget budget(*this);
    const QJSValue result = formulaRunner.evaluate(script);
    if (!textMode) {
        const double number = result.toNumber();
        isError = QString::number(number, 'g', 6) == QLatin1String("nan");
        return number;
    }
    if (stringResultValue) {
        *stringResultValue = result.toString();
    }
    isError = false;
    return 0;
}

void CDataFile::calcFormulaField(QString formula, QString nameField) {
    qDebug() << " CDataFile::calcFormulaField(QString formula, QString nameField)";
    const int n = indexByFieldID(nameField);
    if (n < 0) {
        return;
    }
    const int type = doc.docHeader.at(n).type;
    if (type != etNumber && type != etInteger && type != etRating) {
        return;
    }
    const QString id = doc.docHeader.at(n).fieldId;
    const int count = doc.records.size();
    const FormulaBudget budget(*this);
    for (int k = 0; k < count; ++k) {
        slinedata* record = doc.records.at(k);
        QString text;
        bool isError = false;
        const double r = calcFormula(record, formula, count, isError, k, false, &text);
        // A text result, a failed run (a throw, the time limit) and no
        // number at all leave the record's value as it was.
        if (!text.isEmpty() || isError || std::isnan(r)) {
            continue;
        }
        if (type == etNumber) {
            record->setDoubleValue(n, r, id);
        } else if (type == etInteger) {
            // Only values an int can hold are truncated into one.
            const double truncated = std::trunc(r);
            if (std::isfinite(truncated) && truncated >= double(std::numeric_limits<int>::min()) &&
                truncated <= double(std::numeric_limits<int>::max())) {
                record->setIntValue(n, int(truncated), etInteger, id);
            }
        } else {
            const double limited = r < 0 ? 0.0 : (r > 5 ? 5.0 : r);
            record->setRatingIntValue(n, int(std::trunc(limited)), id);
        }
    }
}
