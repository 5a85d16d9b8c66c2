// A child process for the kill test of saving (TestSave): saves one
// database again and again, announcing each save on stdout, until the parent
// kills it. Registered only when HX_SAVE_WRITER names the database file, so
// a normal run never sees it.
//
// Environment: HX_SAVE_WRITER = the database path; HX_SAVE_WRITER_FROM =
// the first version to save; HX_SAVE_WRITER_TO = the last one.
// Output: "saving n" before save n starts, "saved n" after it succeeded,
// "failed n" when it reported a failure.
#include "database/CDataFile.h"
#include "mainwindow/CDedorazor.h"
#include "tests/common/HxTest.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

// Records besides the version record, so that a save takes long enough to
// be cut at many points.
constexpr int kFillerRecords = 300;
// Fixed start of the simulated save times; version n is dated n steps later,
// so the restore slots of every age are rotated within one run.
constexpr qint64 kTimeBase = 1600000000000LL;
constexpr qint64 kTimeStep = 1000000; // a little under 17 minutes

void announce(const char* what, int version) {
    std::fprintf(stdout, "%s %d\n", what, version);
    std::fflush(stdout);
}

} // namespace

class SaveKillWriter : public QObject {
    Q_OBJECT
private slots:
    void run() {
        const QFileInfo target(qEnvironmentVariable("HX_SAVE_WRITER"));
        const int from = qEnvironmentVariableIntValue("HX_SAVE_WRITER_FROM");
        const int to = qEnvironmentVariableIntValue("HX_SAVE_WRITER_TO");
        CDedorazor content(nullptr);
        content.setInfoFunction([](const QString&, const QString&) {});
        CDataFile* data = content.datafile;
        CDataFile::sdtype field;
        field.type = CDataFile::etString;
        field.fieldId = QStringLiteral("title");
        field.caption = QStringLiteral("Title");
        field.inList = 1;
        data->doc.docHeader.append(field);
        data->construcDataLine(data->doc.defaultLine);
        data->doc.docName = QStringLiteral("Coins");
        data->doc.cfuid = QStringLiteral("c0ffee");
        for (int i = 0; i <= kFillerRecords; ++i) {
            auto* record = new CDataFile::slinedata;
            data->construcDataLine(record);
            record->setStringValue(0, QStringLiteral("filler %1").arg(i), CDataFile::etString,
                                   QStringLiteral("title"));
            data->doc.records.append(record);
        }
        data->setCFilePath(target.absolutePath());
        data->setCFileName(target.fileName());
        for (int n = from; n <= to; ++n) {
            data->doc.records.first()->setStringValue(0, QStringLiteral("v%1").arg(n), CDataFile::etString,
                                                      QStringLiteral("title"));
            data->localData.modified = true;
            QFile current(target.absoluteFilePath());
            if (current.open(QIODevice::ReadWrite)) {
                current.setFileTime(QDateTime::fromMSecsSinceEpoch(kTimeBase + (n - 1) * kTimeStep),
                                    QFileDevice::FileModificationTime);
            }
            current.close();
            announce("saving", n);
            announce(content.saveDocument(false) ? "saved" : "failed", n);
        }
    }
};

[[maybe_unused]] static const int kWriterRegistered =
    qEnvironmentVariableIsSet("HX_SAVE_WRITER")
        ? hxtest::registerTest("SaveKillWriter", [] { return static_cast<QObject*>(new SaveKillWriter); })
        : 0;

#include "tst_savewriter.moc"
