// Formula evaluation: the time limit, the compiled fast path and reading
// numbers out of texts.
#include "database/FormulaRunner.h"
#include "tests/common/HxTest.h"

#include <QElapsedTimer>
#include <QJSEngine>
#include <QLocale>

class TestFormulas : public QObject {
    Q_OBJECT
private slots:
    void toNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<float>("expected");
        QTest::addRow("group separator") << "1,234" << 1234.0f;
        QTest::addRow("swapped separators") << "1.234,5" << 1234.5f;
        QTest::addRow("apostrophe groups") << "1'234'567" << 1234567.0f;
        QTest::addRow("blank group") << "10 000" << 10000.0f;
        QTest::addRow("blank decimal") << "3 5" << 3.5f;
        QTest::addRow("mixed groups") << "12.34.56" << 0.0f;
        QTest::addRow("plain") << "42" << 42.0f;
        QTest::addRow("number in words") << "about 12.5 kg" << 12.5f;
        QTest::addRow("no digits") << "none" << 0.0f;
        QTest::addRow("empty") << "" << 0.0f;
        QTest::addRow("single precision") << "16777217" << 16777216.0f;
    }
    void toNumber() {
        QFETCH(QString, text);
        QFETCH(float, expected);
        QCOMPARE(FormulaRunner::toNumber(text, QLocale(QLocale::English, QLocale::UnitedStates)), expected);
    }

    void toNumberGermanLocale() {
        const QLocale german(QLocale::German, QLocale::Germany);
        QCOMPARE(FormulaRunner::toNumber(QStringLiteral("1.234,5"), german), 1234.5f);
        QCOMPARE(FormulaRunner::toNumber(QStringLiteral("1,234.5"), german), 1234.5f);
    }

    // Scripts that go through the compiled function must give what
    // QJSEngine::evaluate gives on the same engine state.
    void sameAsEvaluate_data() {
        QTest::addColumn<QString>("script");
        QTest::addRow("expression") << "f_a * 2 + f_b";
        QTest::addRow("trailing semicolon") << "f_a * 2;";
        QTest::addRow("statements") << "var x = f_a; x + 1";
        QTest::addRow("block") << "{ 5 }";
        QTest::addRow("object-looking block") << "{a: 1}";
        QTest::addRow("function declaration") << "function f() { return 1 }";
        QTest::addRow("text result") << "'w' + f_a";
        QTest::addRow("syntax error") << "f_a * (";
        QTest::addRow("throws") << "undefinedName + 1";
        QTest::addRow("thrown number") << "(function(){ throw 7 })()";
        QTest::addRow("this is global") << "this.f_a";
        QTest::addRow("comment first") << "// note\nf_b";
        QTest::addRow("unbalanced escape") << "1); }), (f_a = 99), (function(){ return (2";
        QTest::addRow("assignment creates global") << "g_made = f_a";
        QTest::addRow("empty") << "";
    }
    void sameAsEvaluate() {
        QFETCH(QString, script);
        QJSEngine direct;
        QJSEngine viaRunner;
        FormulaRunner runner(&viaRunner);
        for (QJSEngine* e : {&direct, &viaRunner}) {
            e->globalObject().setProperty(QStringLiteral("f_a"), 3);
            e->globalObject().setProperty(QStringLiteral("f_b"), 4);
        }
        for (int run = 0; run < 2; ++run) {
            const QJSValue expected = direct.evaluate(script, QString(), 1);
            const QJSValue actual = runner.evaluate(script);
            QCOMPARE(actual.toString(), expected.toString());
            QCOMPARE(actual.isError(), expected.isError());
        }
        QCOMPARE(viaRunner.globalObject().property(QStringLiteral("f_a")).toString(),
                 direct.globalObject().property(QStringLiteral("f_a")).toString());
        QCOMPARE(viaRunner.globalObject().property(QStringLiteral("g_made")).toString(),
                 direct.globalObject().property(QStringLiteral("g_made")).toString());
    }

    void setGlobals() {
        QJSEngine engine;
        FormulaRunner runner(&engine);
        const QStringList names = {QStringLiteral("f_a"), QStringLiteral("f_odd \"id\\"), QStringLiteral("item_id")};
        runner.setGlobals(names, {QJSValue(1.5), QJSValue(QStringLiteral("x")), QJSValue(7)});
        QCOMPARE(runner.evaluate(QStringLiteral("f_a * item_id")).toNumber(), 10.5);
        QCOMPARE(engine.globalObject().property(QStringLiteral("f_odd \"id\\")).toString(), QStringLiteral("x"));
        runner.setGlobals(names, {QJSValue(2.0), QJSValue(QStringLiteral("y")), QJSValue(1)});
        QCOMPARE(runner.evaluate(QStringLiteral("f_a * item_id")).toNumber(), 2.0);
    }

    void runawayScriptIsInterrupted_data() {
        QTest::addColumn<QString>("script");
        QTest::addRow("statement loop") << "while(true){}";
        QTest::addRow("loop in an expression") << "(function(){ for(;;){} })()";
    }
    void runawayScriptIsInterrupted() {
        QFETCH(QString, script);
        QJSEngine engine;
        FormulaRunner runner(&engine);
        runner.setTimeLimit(100);
        QElapsedTimer timer;
        timer.start();
        const QJSValue result = runner.evaluate(script);
        QVERIFY2(timer.elapsed() < 5000, "the run was not interrupted");
        QVERIFY(runner.lastTimedOut());
        QVERIFY(result.isError());
        QVERIFY(qIsNaN(result.toNumber()));
        // The same script again gives the error at once; others run normally.
        timer.restart();
        QVERIFY(runner.evaluate(script).isError());
        QVERIFY(timer.elapsed() < 100);
        QCOMPARE(runner.evaluate(QStringLiteral("1 + 2")).toNumber(), 3.0);
        QVERIFY(!runner.lastTimedOut());
    }
};
HX_TEST(TestFormulas)
#include "tst_formulas.moc"
