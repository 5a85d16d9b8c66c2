// The window's commands that recompute formulas, over a database whose
// formulas never end: each returns within one formula budget, the formulas
// it could not finish show their error value, and ordinary formulas beside
// them keep theirs.
#include "database/CDataFile.h"
#include "mainwindow/CDedorazor.h"
#include "tests/common/HxTest.h"
#include "views/CDataGridView.h"
#include "views/CListWidget.h"

#include <QBuffer>
#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace {

using C = CDataFile;

constexpr int kFormulaFields = 20;
constexpr int kRecords = 100; // 2,000 endless formulas in all
// Within one formula budget on a slow, busy computer too; without it the
// 2,000 endless formulas would run to their own limits, minutes in all.
constexpr qint64 kBound = 4 * C::loadFormulaBudgetMs;

void addField(C& db, C::EntryTypes type, const QString& id, const QStringList& values = {}) {
    C::sdtype def;
    def.type = type;
    def.fieldId = id;
    def.caption = id;
    def.values = values;
    def.page = 1;
    def.inList = 1;
    db.doc.docHeader.append(def);
}

// The database with the given fields and kRecords records, each filled by
// `fill` with its index, as saved.
QByteArray saved(C& db, const QString& name, const std::function<void(C::slinedata*, int)>& fill) {
    db.doc.docName = name;
    db.doc.forms.append(C::sForm{QStringLiteral("Main"), QIcon()});
    db.construcDataLine(db.doc.defaultLine);
    for (int i = 0; i < kRecords; ++i) {
        auto* r = new C::slinedata;
        db.construcDataLine(r);
        fill(r, i);
        db.doc.records.append(r);
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QDataStream out(&buffer);
    db.save(out, QStringLiteral("/nonexistent/"), name + QStringLiteral(".hx"), false, true);
    return buffer.data();
}

// A saved database of a String and an Integer field and kFormulaFields
// Formula fields, each with an endless script of its own as its default
// and in every record.
QByteArray endlessDatabase() {
    C db(nullptr, nullptr, false);
    addField(db, C::etString, QStringLiteral("name"));
    addField(db, C::etInteger, QStringLiteral("qty"));
    for (int k = 0; k < kFormulaFields; ++k) {
        addField(db, C::etFormula, QStringLiteral("loop%1").arg(k), {QStringLiteral("while (true) {} // %1").arg(k)});
    }
    return saved(db, QStringLiteral("Loops"), [](C::slinedata* r, int i) {
        r->setStringValue(0, QStringLiteral("Item %1").arg(i), C::etString, QStringLiteral("name"));
        for (int k = 0; k < kFormulaFields; ++k) {
            r->setFormulaValue(2 + k, QStringLiteral("while (true) {} // %1 of %2").arg(k).arg(i),
                               QStringLiteral("loop%1").arg(k));
        }
    });
}

// A saved database of kRecords records with a quantity, an endless Formula
// field (a script of its own in every record) and an ordinary one after it.
QByteArray mixedDatabase() {
    C db(nullptr, nullptr, false);
    addField(db, C::etInteger, QStringLiteral("qty"));
    addField(db, C::etFormula, QStringLiteral("loop"), {QStringLiteral("while (true) {}")});
    addField(db, C::etFormula, QStringLiteral("plus"), {QStringLiteral("f_qty + 1")});
    return saved(db, QStringLiteral("Mixed"), [](C::slinedata* r, int i) {
        r->setIntValue(0, i, C::etInteger, QStringLiteral("qty"));
        r->setFormulaValue(1, QStringLiteral("while (true) {} // %1").arg(i), QStringLiteral("loop"));
    });
}

// The values of the ordinary field by record, -1 for the error value.
QList<double> plusValues(C* db) {
    QList<double> out;
    for (C::slinedata* r : qAsConst(db->doc.records)) {
        const double value = r->getSdtFormula(2, QStringLiteral("plus")).value;
        out << (qIsNaN(value) ? -1 : value);
    }
    return out;
}

// A window with that database loaded, answering the CSV import's questions.
struct LoopWindow {
    std::unique_ptr<CDedorazor> content = std::make_unique<CDedorazor>(nullptr);
    C* db = content->datafile;
    QTemporaryDir dir;
    QStringList messages;

    explicit LoopWindow(const QByteArray& bytes = endlessDatabase()) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QDataStream in(&buffer);
        QCOMPARE(db->load(in, dir.path() + QLatin1Char('/'), QStringLiteral("Loops.hx"), nullptr), 0);
        content->UpdateList(true, false, QString());
        const QString csv = dir.filePath(QStringLiteral("rows.csv"));
        QFile file(csv);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("name,qty\nName,Qty\nNew 1,1\nNew 2,2\nNew 3,3\n");
        content->setCsvOptionsFunction([](int, QString* codec, QString* delimiter) {
            *codec = QStringLiteral("UTF-8");
            *delimiter = QStringLiteral(",");
            return true;
        });
        content->setOpenNameFunction([csv](const QString&, const QString&, const QString&) { return csv; });
        content->setInfoFunction([this](const QString& text, const QString&) { messages << text; });
    }

    // Whether every Formula field of the record shows the time-limit error.
    bool showsTheError(C::slinedata* r) const {
        for (int k = 0; k < kFormulaFields; ++k) {
            const C::SDTFormula f = r->getSdtFormula(2 + k, QStringLiteral("loop%1").arg(k));
            if (!qIsNaN(f.value) || !f.stringValue.contains(QStringLiteral("Interrupted"))) {
                return false;
            }
        }
        return true;
    }
};

} // namespace

class TestFormulaCommands : public QObject {
    Q_OBJECT
private slots:
    void commandsReturnWithinTheBudget_data() {
        QTest::addColumn<QString>("command");
        QTest::addRow("delete one record") << "delete";
        QTest::addRow("Refresh All") << "refresh";
        QTest::addRow("CSV import") << "import";
    }
    void commandsReturnWithinTheBudget() {
        QFETCH(QString, command);
        LoopWindow w;
        QCOMPARE(w.db->doc.records.size(), kRecords);
        QElapsedTimer timer;
        timer.start();
        if (command == QLatin1String("delete")) {
            QCOMPARE(w.content->deleteRecordsByKey({w.db->doc.records.at(3)->key}), 1);
            QCOMPARE(w.db->doc.records.size(), kRecords - 1);
        } else if (command == QLatin1String("refresh")) {
            w.content->OnRefreshAll();
        } else {
            w.content->OnImportCSV();
            QCOMPARE(w.db->doc.records.size(), kRecords + 3);
        }
        const qint64 took = timer.elapsed();
        QVERIFY2(took < kBound, qPrintable(QStringLiteral("%1 ms against a budget of %2 ms")
                                                .arg(took)
                                                .arg(C::loadFormulaBudgetMs)));
        for (C::slinedata* r : qAsConst(w.db->doc.records)) {
            QVERIFY(w.showsTheError(r));
        }
    }

    // An endless field beside an ordinary one: Refresh All stays within one
    // budget, the ordinary field keeps every value the load gave it, and the
    // records whose formulas the load's budget kept from running get theirs.
    void ordinaryFormulasKeepTheirValues() {
        LoopWindow w(mixedDatabase());
        const QList<double> loaded = plusValues(w.db);
        QVERIFY(loaded.first() == 1);
        QElapsedTimer timer;
        timer.start();
        w.content->OnRefreshAll();
        const qint64 took = timer.elapsed();
        QVERIFY2(took < kBound, qPrintable(QStringLiteral("%1 ms").arg(took)));
        const QList<double> refreshed = plusValues(w.db);
        int more = 0;
        for (int i = 0; i < kRecords; ++i) {
            if (loaded.at(i) >= 0) {
                QCOMPARE(refreshed.at(i), double(i + 1));
            } else if (refreshed.at(i) >= 0) {
                QCOMPARE(refreshed.at(i), double(i + 1));
                ++more;
            }
        }
        QVERIFY2(loaded.contains(-1), "the load's budget ran every formula");
        QVERIFY(more > 0);
    }
};

HX_TEST(TestFormulaCommands)
#include "tst_formulacommands.moc"
