#pragma once
// Runs a statistics script against the open database. Each run binds one
// global variable "f_" + field id per field, holding that field's total
// over all records, and "db_total", the number of records; the script hands
// its result to DB.outRes(). The engine is kept between runs, so variables
// a script defines stay visible to later scripts on the same bridge.
//
// Scripts see "DB" as a plain object with three functions only (outRes,
// getItemNumber, getItemString) that reach the bridge through a closure; no
// other member of a Qt object is in their reach. Every run is bounded by a
// time limit: a script that runs out of time gives an error and is not run
// again by this bridge. Main thread only; nothing is written to the database.

#include <QJSEngine>
#include <QJSValue>
#include <QMap>
#include <QObject>
#include <QString>

#include <memory>

class CAppSettings;
class CDataFile;
class FormulaRunner;

class CInterfaceScriptDB : public QObject {
    Q_OBJECT
public:
    // The database is not owned; the bridge is never owned by its engine.
    explicit CInterfaceScriptDB(CDataFile* file, QObject* parent = nullptr);
    ~CInterfaceScriptDB() override;

    static constexpr int defaultTimeLimitMs = 5000;
    // The application's limit for one script run, kept in the settings'
    // value map under "scriptTimeLimit" (milliseconds; 5,000 when unset).
    static int timeLimitSetting(const CAppSettings* settings);
    // Values of 0 or less switch the limit off.
    void setTimeLimit(int ms);

    // Binds the variables, evaluates the script and returns the value it
    // last passed to DB.outRes (0 when it passed none). error is set when
    // the script's completion value is an error (a syntax error, an
    // uncaught error or the time limit). text, when given, receives the
    // completion value as text unless it is a number or undefined: the
    // error's message, or a text the script ended with.
    double runScript(const QString& script, bool& error, QString* text);

    // The value of a Number, Integer, Formula (its result) or Time (seconds)
    // field of the record at index in storage order; 0 otherwise.
    double getItemNumber(const QString& field, int index);
    // The text of a String, Category or Fixed Category field of the record at
    // index; empty otherwise.
    QString getItemString(const QString& field, int index);
    void outRes(double output) { m_output = output; }

    QJSEngine* engine() { return &m_engine; }

private:
    // The position of the field id in the map; an id not seen before reads
    // the first field. -1 when the position names no current field.
    int fieldPosition(const QString& field);
    void bindTotals();

    QJSValue m_lastValue;
    QMap<QString, int> m_fieldIds;
    CDataFile* m_database = nullptr;
    QJSEngine m_engine;
    double m_output = 0;
    std::unique_ptr<FormulaRunner> m_runner;
};
