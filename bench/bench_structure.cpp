// The category manager over 100,000 records: listing a Tags field of 1,000
// and of 50 values with their counts, and the Del, Up and A-Z commands,
// each beside a serial pass over the same records applying the same id rule
// on one thread; localizing two Category fields with a table of 3,000
// translations.
#include "database/CDataFile.h"
#include "mainwindow/CDedorazor.h"
#include "settings/CAppSettings.h"
#include "settings/StaticTranslate.h"
#include "structure/CCatManagerDlg.h"
#include "structure/CCatManagerDlgWin.h"
#include "widgets/AweasomeListWidget.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QTextStream>
#include <benchmark/benchmark.h>

#include <memory>

// Named per file: the benchmarks are compiled in batches of files.
namespace bench_structure {

constexpr int kRecords = 100000;
const QString kTagsId = QStringLiteral("tags");

// A title and one Tags field of `values` values; every record holds three.
std::unique_ptr<CDataFile> tagsDatabase(int values) {
    auto db = std::make_unique<CDataFile>(nullptr, nullptr, false);
    CDataFile::sdtype title;
    title.type = CDataFile::etString;
    title.fieldId = QStringLiteral("title");
    CDataFile::sdtype tags;
    tags.type = CDataFile::etTags;
    tags.fieldId = kTagsId;
    for (int v = 0; v < values; ++v) {
        tags.values << QStringLiteral("Tag %1").arg(v);
    }
    db->doc.docHeader = {title, tags};
    db->construcDataLine(db->doc.defaultLine);
    QRandomGenerator random(11);
    db->doc.records.reserve(kRecords);
    for (int r = 0; r < kRecords; ++r) {
        auto* record = new CDataFile::slinedata;
        db->construcDataLine(record);
        const int a = int(random.bounded(values));
        record->setListIntValue(1, {a, (a + 1) % values, (a + 7) % values}, kTagsId);
        db->doc.records.append(record);
    }
    return db;
}

struct Manager {
    explicit Manager(int values) : db(tagsDatabase(values)) {
        frame = std::make_unique<CCatManagerDlgWin>(db.get(), &settings, nullptr);
        dlg = frame->getContent();
        dlg->setAskFunction([](const QString&, const QString&) { return 0; });
    }
    CAppSettings settings{nullptr, nullptr};
    std::unique_ptr<CDataFile> db;
    std::unique_ptr<CCatManagerDlgWin> frame;
    CCatManagerDlg* dlg = nullptr;
};

void BM_CatManagerListing(benchmark::State& state) {
    Manager m(int(state.range(0)));
    for (auto _ : state) {
        m.dlg->setCategories(1);
    }
    state.counters["records"] = kRecords;
    state.counters["values"] = double(state.range(0));
}
BENCHMARK(BM_CatManagerListing)->Arg(1000)->Arg(50)->Unit(benchmark::kMillisecond);

// The serial listing on one thread: one pass over the records counting each
// value once per record, as the workers do.
void BM_CatManagerListingSerialPass(benchmark::State& state) {
    const int values = int(state.range(0));
    auto db = tagsDatabase(values);
    for (auto _ : state) {
        QVector<int> counts(values, 0);
        QVector<int> seen(values, -1);
        for (int r = 0; r < db->doc.records.size(); ++r) {
            for (int p : db->doc.records.at(r)->getListIntValue(1, CDataFile::etTags, kTagsId)) {
                if (p >= 0 && p < values && seen.at(p) != r) {
                    seen[p] = r;
                    ++counts[p];
                }
            }
        }
        benchmark::DoNotOptimize(counts.data());
    }
}
BENCHMARK(BM_CatManagerListingSerialPass)->Arg(1000)->Arg(50)->Unit(benchmark::kMillisecond);

// Del of one checked value; the database is built again between runs.
void BM_CatManagerDel(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Manager m(50);
        m.dlg->m_pList->item(3)->setCheckState(Qt::Checked);
        state.ResumeTiming();
        m.dlg->OnDelCat();
        state.PauseTiming();
        m.frame.reset();
        m.db.reset();
        state.ResumeTiming();
    }
    state.counters["records"] = kRecords;
}
BENCHMARK(BM_CatManagerDel)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CatManagerDelSerialPass(benchmark::State& state) {
    auto db = tagsDatabase(50);
    const QList<int> deleted{3};
    for (auto _ : state) {
        for (CDataFile::slinedata* record : qAsConst(db->doc.records)) {
            const QList<int> ids = record->getListIntValue(1, CDataFile::etTags, kTagsId);
            record->setListIntValue(1, CCatManagerDlg::deletionRule(ids, deleted), kTagsId);
        }
    }
}
BENCHMARK(BM_CatManagerDelSerialPass)->Unit(benchmark::kMillisecond)->Iterations(5);

// Up and then Down on the same value, so every run starts from the same list.
void BM_CatManagerUp(benchmark::State& state) {
    Manager m(50);
    bool down = false;
    for (auto _ : state) {
        m.dlg->m_pList->setCurrentRow(down ? 9 : 10);
        m.dlg->OnUpSelCat(down);
        down = !down;
    }
    state.counters["records"] = kRecords;
}
BENCHMARK(BM_CatManagerUp)->Unit(benchmark::kMillisecond);

void BM_CatManagerAZ(benchmark::State& state) {
    Manager m(50);
    bool za = false;
    for (auto _ : state) {
        m.dlg->OnAZSelCat(za);
        za = !za;
    }
    state.counters["records"] = kRecords;
}
BENCHMARK(BM_CatManagerAZ)->Unit(benchmark::kMillisecond);

// The reordering of a sort (every id may change) on one thread.
void BM_CatManagerReorderSerialPass(benchmark::State& state) {
    auto db = tagsDatabase(50);
    QVector<conformitySN> order;
    for (int v = 49; v >= 0; --v) {
        order.append({QString(), v});
    }
    const QVector<int> position = CCatManagerDlg::newPositions(order, 50);
    for (auto _ : state) {
        for (CDataFile::slinedata* record : qAsConst(db->doc.records)) {
            const QList<int> ids = record->getListIntValue(1, CDataFile::etTags, kTagsId);
            record->setListIntValue(1, CCatManagerDlg::reorderingRule(ids, position), kTagsId);
        }
    }
}
BENCHMARK(BM_CatManagerReorderSerialPass)->Unit(benchmark::kMillisecond);

// ---- localizing ----

// Two Category fields of 1,500 values each, every record holding one value
// of each; the table translates every value.
void BM_LocalizeTwoCategoryFields(benchmark::State& state) {
    QTemporaryDir dir;
    const QString table = dir.filePath(QStringLiteral("table.txt"));
    {
        QFile file(table);
        file.open(QIODevice::WriteOnly);
        QTextStream out(&file);
        out.setCodec(QTextCodec::codecForName("UTF-16LE"));
        out.setGenerateByteOrderMark(true);
        for (int i = 0; i < 3000; ++i) {
            out << QStringLiteral("Value %1##Wert %1\n").arg(i);
        }
    }
    StaticTranslate::setLang(table);
    for (auto _ : state) {
        state.PauseTiming();
        CDataFile db(nullptr, nullptr, false);
        for (int f = 0; f < 2; ++f) {
            CDataFile::sdtype field;
            field.type = f == 0 ? CDataFile::etCategory : CDataFile::etFixedCategory;
            field.fieldId = QStringLiteral("c%1").arg(f);
            for (int v = 0; v < 1500; ++v) {
                field.values << QStringLiteral("Value %1").arg(f * 1500 + v);
            }
            db.doc.docHeader.append(field);
        }
        db.construcDataLine(db.doc.defaultLine);
        for (int r = 0; r < kRecords; ++r) {
            auto* record = new CDataFile::slinedata;
            db.construcDataLine(record);
            record->setCategoryStringValue(0, QStringLiteral("Value %1").arg(r % 1500), QStringLiteral("c0"));
            record->setFixedCategoryStringValue(1, QStringLiteral("Value %1").arg(1500 + r % 1500),
                                                QStringLiteral("c1"));
            db.doc.records.append(record);
        }
        state.ResumeTiming();
        CDedorazor::localizeTexts(&db);
        db.genLocalData();
    }
    StaticTranslate::setLang(QString());
    state.counters["records"] = kRecords;
}
BENCHMARK(BM_LocalizeTwoCategoryFields)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace bench_structure
