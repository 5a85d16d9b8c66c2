// The holders' field names: a name reads back as given whatever becomes of
// the text it was made from, null and empty names stay apart, equal names
// from any thread get one number, and names past the table's first parts
// read right.
#include "tests/common/HxTest.h"

#include "database/CDataFile.h"
#include "database/FieldName.h"

#include <array>
#include <atomic>
#include <thread>
#include <vector>

class TestFieldName : public QObject {
    Q_OBJECT
private slots:
    void namesReadBackAsGiven_data() {
        QTest::addColumn<QString>("name");
        QTest::addRow("plain") << QStringLiteral("title");
        QTest::addRow("accents") << QStringLiteral("Zürich");
        QTest::addRow("empty") << QString(QLatin1String(""));
        QTest::addRow("null") << QString();
        QTest::addRow("long") << QStringLiteral("f").repeated(5000);
    }
    void namesReadBackAsGiven() {
        QFETCH(QString, name);
        using DF = CDataFile;
        DF::SDTString holder{QString(name)};
        QCOMPARE(holder.getFieldName(), name);
        QCOMPARE(holder.getFieldName().isNull(), name.isNull());
        QVERIFY(holder.fieldName == name);
        QVERIFY(!(holder.fieldName != name));
        QVERIFY(holder.fieldName != name + QLatin1Char('x'));
        QCOMPARE(FieldName(name) == holder.fieldName, true);
    }

    // The text a name was made from may change or go; the holder keeps it.
    void nameOutlivesItsText() {
        using DF = CDataFile;
        QString text = QStringLiteral("series");
        DF::SDTInteger holder(text);
        text[0] = QLatin1Char('S');
        QCOMPARE(holder.getFieldName(), QStringLiteral("series"));

        std::vector<QChar> chars{QLatin1Char('r'), QLatin1Char('a'), QLatin1Char('w'), QLatin1Char('9')};
        FieldName raw;
        {
            const QString borrowed = QString::fromRawData(chars.data(), int(chars.size()));
            raw = borrowed;
        }
        chars.assign(chars.size(), QLatin1Char('-'));
        QCOMPARE(raw.text(), QStringLiteral("raw9"));

        // An equal text made anew gives the same name.
        QVERIFY(FieldName(QStringLiteral("raw") + QString::number(9)) == raw);
    }

    // More names than the table's first parts hold, from several threads at
    // once: each text gets one number, and every number reads its text.
    void manyNamesFromManyThreads() {
        constexpr int kThreads = 4;
        constexpr int kNames = 6000;
        std::vector<std::vector<quint32>> ids(kThreads, std::vector<quint32>(kNames));
        std::atomic<int> ready{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([t, &ids, &ready] {
                ready.fetch_add(1);
                while (ready.load() < kThreads) {
                    std::this_thread::yield();
                }
                // Each thread goes through the names in its own order.
                const int step = std::array<int, kThreads>{1, 7, 11, 13}[t];
                for (int k = 0; k < kNames; ++k) {
                    const int n = (k * step) % kNames;
                    ids[t][n] = FieldName::idOf(QStringLiteral("many %1").arg(n));
                }
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        for (int n = 0; n < kNames; ++n) {
            for (int t = 1; t < kThreads; ++t) {
                QCOMPARE(ids[t][n], ids[0][n]);
            }
            QCOMPARE(FieldName::textOf(ids[0][n]), QStringLiteral("many %1").arg(n));
        }
        QVERIFY(FieldName::count() >= quint32(kNames));
    }
};
HX_TEST(TestFieldName)
#include "tst_fieldname.moc"
