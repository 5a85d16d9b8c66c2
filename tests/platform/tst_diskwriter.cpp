// The writer aside from the window: jobs in order, failures told with
// nothing left behind, cancels, and a window thread that never waits on it.
#include "platform/DiskWriter.h"
#include "platform/BackgroundFile.h"
#include "tests/common/HxTest.h"

#include <QSemaphore>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>

using hxplatform::DiskOutcome;
using hxplatform::DiskWriter;

namespace {

// What one job told, in the order the jobs told it.
struct Told {
    // Grows in step with outcomes, so one index means the same job in both lists. Neither list is
    // locked: the tests rely on the callbacks running in their own thread, while QTRY_COMPARE
    // handles events.
    QStringList names;
    QList<DiskOutcome> outcomes;

    DiskWriter::Done record(const QString& name) {
        // The callback keeps a bare pointer to this Told, so the Told must outlive it. The tests
        // declare the context after the Told, so the context is destroyed first.
        return [this, name](const DiskOutcome& outcome) {
            names.append(name);
            outcomes.append(outcome);
        };
    }
};

// A file that cannot be opened reads the same as an empty one, so the tests compare only with
// contents that are not empty.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// WriteOnly empties a file that is already there. A short write counts as failure, and the file is
// closed when it goes out of scope, before the caller goes on.
bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The bytes i * 7 alone repeat every 256, which would make all blocks of 4096 alike; adding i /
// 4096 shifts each block by one. Byte 0 is 0, while byte 4096 is 28672 + 1, which as a char is 1.
// A block written twice or left out next to its neighbour therefore shows in a comparison. The
// product fits an int up to about 306 million bytes.
QByteArray pattern(qint64 size) {
    QByteArray bytes(int(size), Qt::Uninitialized);
    for (int i = 0; i < bytes.size(); ++i) {
        bytes[i] = char(i * 7 + i / 4096);
    }
    return bytes;
}

// The files a folder holds, hidden ones too (the temporaries are).
QStringList entries(const QString& folder) {
    // Folders are listed too, so a folder left behind shows up as well as a file. The order by
    // name lets the tests compare with a fixed list.
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// Jobs are queued from the test's thread and their outcomes come back through its event loop, so
// each test queues first and then waits with a QTRY macro. Where a job must be caught partway, the
// hook called before each disk request blocks on a semaphore, and the test lets requests through
// by number. Q_OBJECT in a .cpp file is why the .moc file is included at the end.
class TestDiskWriter : public QObject {
    Q_OBJECT
private slots:
    // Each job needs the ones before it: the copy reads what the write made, the rename moves what
    // the copy made, and the flush names c, which exists only after the rename. A job run out of
    // turn would fail, not just be told in the wrong place.
    void jobsRunAndAreToldInOrder() {
        QTemporaryDir dir;
        DiskWriter writer;
        Told told;
        QObject context;
        // Three full pieces and 17 bytes more, so the last piece is a short one.
        const QByteArray bytes = pattern(3 * DiskWriter::kPieceBytes + 17);
        const QString a = dir.filePath("a.bin");
        const QString b = dir.filePath("b.bin");
        const QString c = dir.filePath("c.bin");
        QVERIFY(QDir(dir.path()).mkpath("tree/inner"));
        // With a file two levels down, the removal of tree has to go through its contents.
        QVERIFY(writeBytes(dir.filePath("tree/inner/x"), "x"));
        writer.writeFile(a, bytes, DiskWriter::Flush::EachFile, &context, told.record("write"));
        // This copy is not flushed by itself; the flushFiles job below does it, under the name the
        // file has by then.
        writer.copyFile(a, b, DiskWriter::Flush::Later, &context, told.record("copy"));
        writer.rename(b, c, &context, told.record("rename"));
        writer.flushFiles({a, c}, &context, told.record("flush files"));
        writer.flushFolder(dir.path(), &context, told.record("flush folder"));
        writer.remove(dir.filePath("tree"), &context, told.record("remove tree"));
        // Removing something that is not there counts as success, as the check of all seven
        // outcomes below requires.
        writer.remove(dir.filePath("never there"), &context, told.record("remove missing"));
        QTRY_COMPARE(told.names.size(), 7);
        QCOMPARE(told.names, QStringList({"write", "copy", "rename", "flush files", "flush folder", "remove tree",
                                          "remove missing"}));
        for (const DiskOutcome& outcome : told.outcomes) {
            QVERIFY2(outcome.ok, qPrintable(outcome.errorString));
        }
        QCOMPARE(told.outcomes.at(0).bytes, qint64(bytes.size()));
        QCOMPARE(told.outcomes.at(1).bytes, qint64(bytes.size()));
        QCOMPARE(readAll(a), bytes);
        QCOMPARE(readAll(c), bytes);
        // b.bin went with the rename and tree with the removal. A temporary left over would be
        // listed here, since entries shows hidden files.
        QCOMPARE(entries(dir.path()), QStringList({"a.bin", "c.bin"}));
        QCOMPARE(writer.pendingBytes(), qint64(0));
    }

    void streamedFileIsWholeAndProgressIsTold() {
        QTemporaryDir dir;
        DiskWriter writer;
        Told told;
        QObject context;
        // Starts below zero so that a first report of 0 bytes still counts as growth. Each later
        // report has to be strictly larger than the one before.
        qint64 lastProgress = -1;
        bool progressGrew = true;
        const QString target = dir.filePath("report.pdf");
        QVERIFY(writeBytes(target, "the old report"));
        const DiskWriter::JobId stream = writer.openStream(
            target, DiskWriter::Flush::EachFile, &context, told.record("stream"), [&](qint64 done, qint64) {
                progressGrew = progressGrew && done > lastProgress;
                lastProgress = done;
            });
        QByteArray all;
        // Sizes run from 300000 to 300019, 6000190 bytes in all, so the appended parts differ in
        // length and their joins do not fall at regular places.
        for (int i = 0; i < 20; ++i) {
            const QByteArray piece = pattern(300000 + i);
            all += piece;
            QVERIFY(writer.append(stream, piece));
        }
        // Until the stream ends, the old file stays.
        QCOMPARE(readAll(target), QByteArray("the old report"));
        writer.finishStream(stream);
        // Once finished, the stream takes no more, even if the writer is still busy with it. Had
        // these bytes been accepted, the comparison with all below would fail.
        QVERIFY(!writer.append(stream, "late"));
        QTRY_COMPARE(told.names.size(), 1);
        QVERIFY2(told.outcomes.at(0).ok, qPrintable(told.outcomes.at(0).errorString));
        QCOMPARE(readAll(target), all);
        // Waited for separately, so the test does not depend on the last progress report coming
        // before the outcome.
        QTRY_COMPARE(lastProgress, qint64(all.size()));
        QVERIFY(progressGrew);
        QCOMPARE(entries(dir.path()), QStringList({"report.pdf"}));
    }

    // The second column is both a path used by the job and the text its error must contain. For
    // the copy of a missing file that is the source; for the rename it is the target, although the
    // source is what is missing.
    void failureIsToldAndNothingLeft_data() {
        QTest::addColumn<QString>("job");
        QTest::addColumn<QString>("named");
        QTest::addRow("write into a missing folder") << "write missing folder" << "missing/out.bin";
        QTest::addRow("write over a folder") << "write over folder" << "full";
        QTest::addRow("stream over a folder") << "stream over folder" << "full";
        QTest::addRow("copy of a missing file") << "copy missing" << "nothing.bin";
        QTest::addRow("copy over a folder") << "copy over folder" << "full";
        QTest::addRow("rename of a missing file") << "rename missing" << "target.bin";
        QTest::addRow("flush of a missing file") << "flush missing" << "nothing.bin";
        QTest::addRow("flush of a missing folder") << "flush folder missing" << "missing";
    }
    void failureIsToldAndNothingLeft() {
        QFETCH(QString, job);
        QFETCH(QString, named);
        QTemporaryDir dir;
        // A folder that holds something cannot be renamed over.
        QVERIFY(QDir(dir.path()).mkpath("full"));
        QVERIFY(writeBytes(dir.filePath("full/kept"), "kept"));
        QVERIFY(writeBytes(dir.filePath("source.bin"), "source"));
        // Taken after the test's own files are made, so any difference later is something the
        // failed job left or removed.
        const QStringList before = entries(dir.path());
        DiskWriter writer;
        Told told;
        QObject context;
        const auto flush = DiskWriter::Flush::EachFile;
        if (job == "write missing folder" || job == "write over folder") {
            writer.writeFile(dir.filePath(named), "bytes", flush, &context, told.record(job));
        } else if (job == "stream over folder") {
            const auto stream = writer.openStream(dir.filePath(named), flush, &context, told.record(job));
            // The results of append and finishStream are not checked here: the failure is expected
            // in the outcome, whichever step meets it.
            writer.append(stream, "bytes");
            writer.finishStream(stream);
        } else if (job == "copy missing") {
            writer.copyFile(dir.filePath(named), dir.filePath("copy.bin"), flush, &context, told.record(job));
        } else if (job == "copy over folder") {
            writer.copyFile(dir.filePath("source.bin"), dir.filePath(named), flush, &context, told.record(job));
        } else if (job == "rename missing") {
            writer.rename(dir.filePath("nothing.bin"), dir.filePath(named), &context, told.record(job));
        } else if (job == "flush missing") {
            writer.flushFiles({dir.filePath(named)}, &context, told.record(job));
        } else {
            writer.flushFolder(dir.filePath(named), &context, told.record(job));
        }
        QTRY_COMPARE(told.names.size(), 1);
        const DiskOutcome outcome = told.outcomes.at(0);
        QVERIFY(!outcome.ok);
        // A failure and a cancel both have ok false; this flag and the error text tell them apart.
        // A failure has a message, a cancel has none.
        QVERIFY(!outcome.cancelled);
        QVERIFY2(outcome.errorString.contains(named), qPrintable(outcome.errorString));
        QCOMPARE(entries(dir.path()), before);
        QCOMPARE(readAll(dir.filePath("full/kept")), QByteArray("kept"));
    }

    // The second column says where the cancel finds the job: still waiting behind another, or with
    // part of its bytes already in a temporary.
    void cancelledJobsLeaveNothing_data() {
        QTest::addColumn<QString>("job");
        QTest::addColumn<bool>("running");
        QTest::addRow("a queued write") << "write" << false;
        QTest::addRow("a queued copy") << "copy" << false;
        QTest::addRow("a write being written") << "write" << true;
        QTest::addRow("a copy being copied") << "copy" << true;
        QTest::addRow("a stream being written") << "stream" << true;
    }
    void cancelledJobsLeaveNothing() {
        QFETCH(QString, job);
        QFETCH(bool, running);
        QTemporaryDir dir;
        const QString target = dir.filePath("target.bin");
        const QString source = dir.filePath("source.bin");
        QVERIFY(writeBytes(target, "the old file"));
        QVERIFY(writeBytes(source, pattern(6 * DiskWriter::kPieceBytes)));
        const QStringList before = entries(dir.path());
        DiskWriter writer;
        // Each request to the disk waits for the test's go, so the job is
        // held wherever the test wants it.
        QSemaphore go;
        // Atomic because the hook runs in the writer's thread while the test reads the count in
        // its own.
        std::atomic<int> requests{0};
        writer.setBeforeRequestHook([&] {
            // Counted before the wait, so a count of n with n - 1 let through means the writer now
            // stands at request n.
            ++requests;
            go.acquire();
        });
        Told told;
        QObject context;
        if (!running) {
            // A job ahead holds the writer in its first request.
            writer.rename(dir.filePath("x"), dir.filePath("y"), &context, told.record("ahead"));
            // Only when the rename is held here is it certain that the job queued next has not
            // begun. The rename itself fails, as x does not exist, which is why outcomes are
            // looked up by name below.
            QTRY_COMPARE(requests.load(), 1);
        }
        DiskWriter::JobId id = 0;
        if (job == "write") {
            id = writer.writeFile(target, pattern(6 * DiskWriter::kPieceBytes), DiskWriter::Flush::EachFile, &context,
                                  told.record(job));
        } else if (job == "copy") {
            id = writer.copyFile(source, target, DiskWriter::Flush::EachFile, &context, told.record(job));
        } else {
            id = writer.openStream(target, DiskWriter::Flush::EachFile, &context, told.record(job));
            // Four pieces are queued and the stream is left open. With the creation they give the
            // writer a fifth request to stand at, which the wait below needs.
            for (int i = 0; i < 4; ++i) {
                QVERIFY(writer.append(id, pattern(DiskWriter::kPieceBytes)));
            }
        }
        if (running) {
            // Into its first pieces: the temporary is made and written to.
            go.release(4);
            // Four requests have passed and the fifth is held. For the write those are the
            // creation and three of its six pieces; for the copy, the opening of the source, the
            // creation and two pieces.
            QTRY_COMPARE(requests.load(), 5);
        }
        QVERIFY(writer.cancel(id));
        // The writer is still held, yet the second cancel is already refused: a job can be
        // cancelled once, and the answer does not wait for the writer to act on it.
        QVERIFY(!writer.cancel(id));
        // More than enough for whatever remains, including the removal of the temporary. Without
        // it the writer would stay in the hook and the outcome would never come.
        go.release(1000);
        QTRY_VERIFY(told.names.contains(job));
        const DiskOutcome outcome = told.outcomes.at(told.names.indexOf(job));
        QVERIFY(!outcome.ok);
        QVERIFY(outcome.cancelled);
        QVERIFY(outcome.errorString.isEmpty());
        QCOMPARE(entries(dir.path()), before);
        QCOMPARE(readAll(target), QByteArray("the old file"));
        // Bytes that were queued but never written must leave the count as well, or it would stay
        // too high after a cancel.
        QCOMPARE(writer.pendingBytes(), qint64(0));
        if (job == "stream") {
            QVERIFY(!writer.append(id, "more"));
        }
    }

    // A slow disk charges for every request: a file is created, written,
    // flushed and renamed, and asks for nothing more unless a temporary of
    // its name was left by a write that never ended, which is then removed.
    void temporariesLeftBeforeAreRemovedOnlyWhenThere_data() {
        QTest::addColumn<QString>("job");
        QTest::addColumn<bool>("leftBefore");
        QTest::addColumn<int>("requests");
        // write: create, write, flush, rename; copy: the source's open first.
        QTest::addRow("write, nothing left before") << "write" << false << 4;
        QTest::addRow("copy, nothing left before") << "copy" << false << 5;
        // The creation refused, the removal, the creation again.
        QTest::addRow("write over a temporary left before") << "write" << true << 6;
        QTest::addRow("copy over a temporary left before") << "copy" << true << 7;
    }
    void temporariesLeftBeforeAreRemovedOnlyWhenThere() {
        QFETCH(QString, job);
        QFETCH(bool, leftBefore);
        QFETCH(int, requests);
        QTemporaryDir dir;
        const QString target = dir.filePath("img00000001.jpg");
        const QString source = dir.filePath("source.jpg");
        // Small enough to be written as one piece, which the expected counts assume: a file of
        // more pieces would ask for more writes.
        const QByteArray bytes = pattern(40000);
        QVERIFY(writeBytes(source, bytes));
        if (leftBefore) {
            // The leftover must have the very name the writer will use, or its creation would not
            // be refused and the count would stay at 4 or 5.
            QVERIFY(writeBytes(hxplatform::temporaryNameFor(target), "half a photo"));
        }
        DiskWriter writer;
        std::atomic<int> asked{0};
        writer.setBeforeRequestHook([&] { ++asked; });
        Told told;
        QObject context;
        if (job == "write") {
            writer.writeFile(target, bytes, DiskWriter::Flush::EachFile, &context, told.record(job));
        } else {
            writer.copyFile(source, target, DiskWriter::Flush::EachFile, &context, told.record(job));
        }
        QTRY_COMPARE(told.names.size(), 1);
        QVERIFY2(told.outcomes.at(0).ok, qPrintable(told.outcomes.at(0).errorString));
        QCOMPARE(readAll(target), bytes);
        QCOMPARE(entries(dir.path()), QStringList({"img00000001.jpg", "source.jpg"}));
        // An exact count, not a limit: even one extra request, such as looking for a leftover
        // before creating, would fail the test.
        QCOMPARE(asked.load(), requests);
    }

    // A file of a name of its own has no name until it is whole: held in
    // its write, the folder shows nothing; it never takes the name from a
    // file that got it meanwhile.
    void newFileIsNamedOnlyWhenWhole_data() {
        QTest::addColumn<bool>("takenMeanwhile");
        QTest::addRow("the name free") << false;
        QTest::addRow("the name taken meanwhile") << true;
    }
    void newFileIsNamedOnlyWhenWhole() {
        QFETCH(bool, takenMeanwhile);
        QTemporaryDir dir;
        const QString target = dir.filePath("img00000001.jpg");
        // Three pieces, so that the third request, where the writer is held, is the second write
        // and the file is still incomplete.
        const QByteArray bytes = pattern(3 * DiskWriter::kPieceBytes);
        DiskWriter writer;
        QSemaphore go;
        std::atomic<int> asked{0};
        // At worst ten seconds a request, so that a failure does not hang.
        writer.setBeforeRequestHook([&] {
            ++asked;
            go.tryAcquire(1, 10000);
        });
        Told told;
        QObject context;
        writer.writeNewFile(target, bytes, DiskWriter::Flush::EachFile, &context, told.record("new"));
        // Made, and into its second piece.
        go.release(2);
        QTRY_COMPARE(asked.load(), 3);
        // Listed while the writer is held but compared only after the release below, so a failed
        // comparison does not end the test with the writer still waiting.
        const QStringList during = entries(dir.path());
        if (takenMeanwhile) {
            // The name is taken after the writing began, so the writer can find this out only when
            // it comes to name its file.
            QVERIFY(writeBytes(target, "another photo"));
        }
        go.release(1000);
        QCOMPARE(during, QStringList());
        QTRY_COMPARE(told.names.size(), 1);
        // The same in both cases: one file under the name, whoever made it, and nothing else
        // beside it.
        QCOMPARE(entries(dir.path()), QStringList({"img00000001.jpg"}));
        if (takenMeanwhile) {
            QVERIFY(!told.outcomes.at(0).ok);
            QVERIFY2(told.outcomes.at(0).errorString.startsWith(target + ": "),
                     qPrintable(told.outcomes.at(0).errorString));
            QCOMPARE(readAll(target), QByteArray("another photo"));
        } else {
            QVERIFY2(told.outcomes.at(0).ok, qPrintable(told.outcomes.at(0).errorString));
            QCOMPARE(told.outcomes.at(0).bytes, qint64(bytes.size()));
            QCOMPARE(readAll(target), bytes);
        }
        QCOMPARE(writer.pendingBytes(), qint64(0));
    }

    void aJobDoneCannotBeCancelled() {
        QTemporaryDir dir;
        DiskWriter writer;
        Told told;
        QObject context;
        const auto id = writer.writeFile(dir.filePath("a"), "a", DiskWriter::Flush::EachFile, &context,
                                         told.record("write"));
        // The cancel has to come after the outcome is told; before that it could still succeed.
        QTRY_COMPARE(told.names.size(), 1);
        QVERIFY(!writer.cancel(id));
        QVERIFY(told.outcomes.at(0).ok);
        QCOMPARE(readAll(dir.filePath("a")), QByteArray("a"));
    }

    // The writer held inside a request to the disk: everything the window
    // asks of it still returns, and the window's events keep running. Were
    // any call to wait on the disk, the timer that lets the disk go on would
    // never fire and the jobs would never finish.
    void theWindowNeverWaitsOnTheDisk() {
        QTemporaryDir dir;
        DiskWriter writer;
        QSemaphore go;
        std::atomic<int> requests{0};
        writer.setBeforeRequestHook([&] {
            ++requests;
            go.acquire();
        });
        Told told;
        QObject context;
        const QByteArray bytes = pattern(4 * DiskWriter::kPieceBytes);
        writer.writeFile(dir.filePath("first"), bytes, DiskWriter::Flush::EachFile, &context, told.record("first"));
        QTRY_COMPARE(requests.load(), 1);
        const auto stream =
            writer.openStream(dir.filePath("second"), DiskWriter::Flush::EachFile, &context, told.record("second"));
        QVERIFY(writer.append(stream, bytes));
        // What append accepted counts as pending until written, and the disk is held, so all of
        // the stream's bytes are still in it. The first job may add its own, hence at least and
        // not equal.
        QVERIFY(writer.pendingBytes() >= bytes.size());
        writer.finishStream(stream);
        // The source does not exist yet, which does not matter: the job is cancelled while it
        // waits in the queue.
        const auto third = writer.copyFile(dir.filePath("first"), dir.filePath("third"), DiskWriter::Flush::EachFile,
                                           &context, told.record("third"));
        QVERIFY(writer.cancel(third));
        QTimer letGo;
        // One request for each tick of the event loop's timer. The first file alone needs seven:
        // the creation, four pieces, the flush and the rename.
        connect(&letGo, &QTimer::timeout, &context, [&] { go.release(1); });
        letGo.start(1);
        QTRY_COMPARE(told.names.size(), 3);
        letGo.stop();
        go.release(1000);
        // The cancelled copy is told first although it was queued last: a job cancelled in the
        // queue does not wait for its turn behind the held one.
        QCOMPARE(told.names, QStringList({"third", "first", "second"}));
        QVERIFY(told.outcomes.at(0).cancelled);
        QVERIFY(told.outcomes.at(1).ok);
        QVERIFY(told.outcomes.at(2).ok);
        QCOMPARE(readAll(dir.filePath("second")), bytes);
    }

    void aContextGoneHearsNothing() {
        QTemporaryDir dir;
        DiskWriter writer;
        Told told;
        QObject kept;
        auto* gone = new QObject;
        writer.writeFile(dir.filePath("a"), "a", DiskWriter::Flush::EachFile, gone, told.record("gone"));
        // No events are handled between the call and this delete, so the callback cannot have run
        // yet, even if the file is already written.
        delete gone;
        writer.writeFile(dir.filePath("b"), "b", DiskWriter::Flush::EachFile, &kept, told.record("kept"));
        // The second job runs after the first, so once it is told the first has had its turn. The
        // exact list shows that its callback was dropped, while the file below shows that its work
        // was still done.
        QTRY_COMPARE(told.names, QStringList({"kept"}));
        QCOMPARE(readAll(dir.filePath("a")), QByteArray("a"));
    }

    // A writer that ends still puts its queued files in place, and an
    // unfinished stream leaves nothing.
    void anEndingWriterFinishesItsQueue() {
        QTemporaryDir dir;
        const QString target = dir.filePath("collection.hx");
        {
            DiskWriter writer;
            QSemaphore go;
            writer.setBeforeRequestHook([&] { go.acquire(); });
            // A job may have neither a context nor a callback; the file on disk is then the only
            // sign of how it went.
            writer.writeFile(target, pattern(100000), DiskWriter::Flush::EachFile, nullptr, {});
            const auto stream =
                writer.openStream(dir.filePath("unfinished"), DiskWriter::Flush::EachFile, nullptr, {});
            writer.append(stream, "half");
            go.release(100000);
        }
        QCOMPARE(readAll(target), pattern(100000));
        // The stream was never finished, so neither its name nor its temporary may be in the
        // folder.
        QCOMPARE(entries(dir.path()), QStringList({"collection.hx"}));
    }
};
HX_TEST(TestDiskWriter)
#include "tst_diskwriter.moc"
