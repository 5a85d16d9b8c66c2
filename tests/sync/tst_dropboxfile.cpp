// The remote file: upload sessions piece by piece, downloads, removal and
// folder creation, and its in-memory buffer.
#include "tests/common/HxTest.h"
#include "tests/sync/DropboxFake.h"

#include "sync/QDropbox.h"
#include "sync/QDropboxFile.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QTimer>
#include <QUrlQuery>

namespace {

// The fake keeps a request's query as it was sent, so the JSON in its "arg" item is still
// percent-encoded, and only the fully decoded text parses. A missing or malformed "arg" gives an
// empty object, on which later lookups yield 0 or an empty string and do not fail by themselves.
QJsonObject argOf(const QJsonObject& request) {
    const QUrlQuery query(request.value("query").toString());
    return QJsonDocument::fromJson(query.queryItemValue("arg", QUrl::FullyDecoded).toUtf8()).object();
}

} // namespace

// One fake service lives as long as the class, while the client and the file are built anew around
// each test. Uploads go through the shared file member, and the download tests make their own
// reader on the same client. Qt Test calls init() and cleanup() around each data row too, so rows
// do not see each other's sessions, rules or stored files.
class TestDropboxFile : public QObject {
    Q_OBJECT
    DropboxFake fake;
    // The file is built on a raw pointer to this client, so the client is declared first and is
    // destroyed after the file.
    std::unique_ptr<QDropbox> client;
    std::unique_ptr<QDropboxFile> file;
    // It bounds a hung upload by aborting the file member. It does nothing for the local readers
    // of the download tests, which need a limit of their own.
    std::unique_ptr<QTimer> guard;

    // write() only fills the buffer, and flush() sends what is there as one piece. The result is
    // whether the service accepted it. After false the bytes are still pending, and another
    // flush() sends them again.
    bool writePiece(const QByteArray& bytes) {
        file->write(bytes);
        return file->flush();
    }

private slots:
    void initTestCase() {
        QVERIFY(fake.start());
    }
    void init() {
        QVERIFY(fake.reset());
        QVERIFY(fake.clearStore());
        // 2147483648 (2 GiB) is one past the range of int, so it is given as a double, which holds
        // it exactly and picks one QJsonValue constructor on every platform. Setting it here also
        // undoes the tiny quota of insufficientSpaceSticks().
        QVERIFY(fake.config({{"tokens", QJsonArray{"test-token"}}, {"allocated", 2147483648.0}}));
        client = std::make_unique<QDropbox>(QStringLiteral("KEY"), QStringLiteral("SECRET"), QDropbox::SignPlainText,
                                            fake.baseUrl());
        client->setContentUrl(fake.baseUrl());
        client->setToken(QStringLiteral("test-token"));
        file = std::make_unique<QDropboxFile>(client.get());
        file->useUploadSession = true;
        file->setFilename(QStringLiteral("/Hoardex/x"));
        guard = std::make_unique<QTimer>();
        guard->setSingleShot(true);
        // A piece is sent by a blocking call, and the timer can fire only because that call runs
        // the event loop while it waits. With the file as context object, the connection ends when
        // the file is destroyed.
        connect(guard.get(), &QTimer::timeout, file.get(), &QDropboxFile::abortTransfer);
        guard->start(20000);
        QVERIFY(file->open(QIODevice::WriteOnly));
    }
    // The order counts: the file goes before the client it points to. Left to init(), assigning
    // the new client would destroy the old one while the old file still held its pointer.
    void cleanup() {
        guard.reset();
        file.reset();
        client.reset();
    }

    void piecesAndFinish() {
        QVERIFY(writePiece("0123456789"));
        QCOMPARE(file->getSessionOffset(), quint64(10));
        QVERIFY(writePiece("abcdefg"));
        // The offset is the sum of the accepted pieces, 10 + 7 = 17. It is also the offset that
        // finish must send, and a successful close sets it back to 0.
        QCOMPARE(file->getSessionOffset(), quint64(17));
        file->closeSending(QStringLiteral("dropbox"), QStringLiteral("Hoardex/x"));
        QVERIFY(file->closeSucceeded());
        QCOMPARE(file->getSessionOffset(), quint64(0));
        QCOMPARE(fake.get("/Hoardex/x"), QByteArray("0123456789abcdefg"));

        const auto start = fake.requests("/2/files/upload_session/start");
        const auto append = fake.requests("/2/files/upload_session/append_v2");
        const auto finish = fake.requests("/2/files/upload_session/finish");
        QCOMPARE(start.size(), 1);
        // The first piece opens the session, so it has no cursor yet. The append names the bytes
        // already there before it (10), not the total after it, and finish names all 17.
        QVERIFY(!argOf(start.first()).contains("cursor"));
        QCOMPARE(append.size(), 1);
        QCOMPARE(argOf(append.first())["cursor"].toObject()["offset"].toInt(), 10);
        QCOMPARE(finish.size(), 1);
        QCOMPARE(argOf(finish.first())["cursor"].toObject()["offset"].toInt(), 17);
        QCOMPARE(argOf(finish.first())["commit"].toObject()["path"].toString(), QStringLiteral("/Hoardex/x"));
        QCOMPARE(start.first().value("content_type").toString(), QStringLiteral("application/octet-stream"));
        QCOMPARE(start.first().value("authorization").toString(), QStringLiteral("Bearer test-token"));
    }

    // A refused piece fails, keeps its bytes and goes again from the offset
    // the service accepted.
    void refusedPiece_data() {
        QTest::addColumn<QJsonObject>("rule");
        const QString path = QStringLiteral("/2/files/upload_session/append_v2");
        QTest::addRow("409") << QJsonObject{{"path", path}, {"status", 409}, {"body", "{\"error_summary\": \"x/\"}"}};
        QTest::addRow("429") << QJsonObject{{"path", path}, {"status", 429}, {"body", "{}"}};
        QTest::addRow("500") << QJsonObject{{"path", path}, {"status", 500}, {"body", "oops"}};
        QTest::addRow("dropped connection") << QJsonObject{{"path", path}, {"drop", true}, {"count", -1}};
    }
    void refusedPiece() {
        QFETCH(QJsonObject, rule);
        QVERIFY(writePiece("0123456789"));
        QVERIFY(fake.rule(rule));
        file->write("abcdefg");
        QVERIFY(!file->flush());
        QCOMPARE(file->pendingBytes(), 7);
        QCOMPARE(file->getSessionOffset(), quint64(10));
        // This drops the rule but not the open session: the ten bytes sent earlier still begin the
        // finished file. The retry therefore sends only the 7 pending bytes from offset 10, and a
        // session started afresh would lose the first piece.
        QVERIFY(fake.reset()); // the service answers again
        QVERIFY(file->flush());
        file->closeSending(QString(), QStringLiteral("Hoardex/x"));
        QVERIFY(file->closeSucceeded());
        QCOMPARE(fake.get("/Hoardex/x"), QByteArray("0123456789abcdefg"));
    }

    // A piece the service never answers ends at the upload's time limit
    // (not when the service at last answers), and keeps its bytes.
    void silentPieceTimesOut() {
        QVERIFY(writePiece("0123456789"));
        // The late answer would be a success, so a false flush() can only come from the 1 s limit.
        // The 7 s bound below stays under the 8 s delay and so tells the two endings apart.
        QVERIFY(fake.rule({{"path", "/2/files/upload_session/append_v2"}, {"delay_ms", 8000}, {"status", 200},
                           {"body", "{}"}}));
        file->setUploadTimeLimit(1000);
        QElapsedTimer clock;
        clock.start();
        file->write("abcdefg");
        QVERIFY(!file->flush());
        QVERIFY2(clock.elapsed() < 7000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(file->pendingBytes(), 7);
        QCOMPARE(file->getSessionOffset(), quint64(10));
    }

    // Pieces stay in the session until finish commits them. When finish is refused, nothing may
    // appear in the store, although the piece itself was accepted.
    void refusedFinish() {
        QVERIFY(writePiece("0123456789"));
        QVERIFY(fake.rule({{"path", "/2/files/upload_session/finish"}, {"status", 500}, {"body", "oops"}}));
        file->closeSending(QString(), QStringLiteral("Hoardex/x"));
        QVERIFY(!file->closeSucceeded());
        QVERIFY(!QFile::exists(fake.store() + "/Hoardex/x"));
    }

    void insufficientSpaceSticks() {
        // Ten bytes exceed an allocation of 5, yet the piece is accepted and the shortage shows
        // only at the close. closeSucceeded() speaks for the latest close and recovers once there
        // is room, while getWriteSuccess() stays false for this file from then on.
        QVERIFY(fake.config({{"allocated", 5}}));
        QVERIFY(writePiece("0123456789"));
        file->closeSending(QString(), QStringLiteral("Hoardex/x"));
        QVERIFY(!file->closeSucceeded());
        QVERIFY(!file->getWriteSuccess());
        QVERIFY(fake.config({{"allocated", 2147483648.0}}));
        QVERIFY(writePiece("0123456789"));
        file->closeSending(QString(), QStringLiteral("Hoardex/x"));
        QVERIFY(file->closeSucceeded());
        QVERIFY(!file->getWriteSuccess());
    }

    void finishPath_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("committed");
        QTest::addRow("below the folder") << "Hoardex/x" << "/Hoardex/x";
        QTest::addRow("blanks around") << "  /Hoardex/y " << "/Hoardex/y";
        // The path travels as JSON inside a query string. The quote must be escaped for the JSON,
        // and # and & must be percent-encoded, or the query would end early at either of them.
        QTest::addRow("quote, # and &") << "Hoardex/a\"b#c&d" << "/Hoardex/a\"b#c&d";
    }
    void finishPath() {
        QFETCH(QString, path);
        QFETCH(QString, committed);
        QVERIFY(writePiece("abc"));
        // The path is trimmed and given a leading slash if it lacks one, so "  /Hoardex/y " and
        // "Hoardex/x" both commit as absolute paths. closeSending() is bypassed here to get the
        // result of finish directly.
        QVERIFY(file->putChunkedEnd(QString(), path));
        QCOMPARE(fake.get(committed), QByteArray("abc"));
    }

    // Flushing an empty buffer succeeds and still sends a start. The offset stays 0, and a piece
    // at offset 0 is sent with start and not append, hence two start requests.
    void emptyFirstPieceStartsAgain() {
        QVERIFY(file->flush());
        QCOMPARE(file->getSessionOffset(), quint64(0));
        QVERIFY(writePiece("abc"));
        QCOMPARE(fake.requests("/2/files/upload_session/start").size(), 2);
    }

    void downloads_data() {
        QTest::addColumn<bool>("stream");
        QTest::addRow("whole") << false;
        QTest::addRow("streamed") << true;
    }
    void downloads() {
        QFETCH(bool, stream);
        QByteArray content;
        for (int i = 0; i < 20000; ++i) {
            // The pattern repeats every 26 bytes, which does not divide the 2000-byte chunks, so a
            // lost or swapped chunk changes the result.
            content += char('a' + i % 26);
        }
        QVERIFY(fake.put("/Hoardex/d.hxsync", content));
        QVERIFY(fake.rule({{"path", "/2/files/download"}, {"chunk", 2000}, {"chunk_delay_ms", 20}}));
        QDropboxFile reader(QStringLiteral("/Hoardex/d.hxsync"), client.get());
        reader.streamDownload = stream;
        QSignalSpy data(&reader, &QDropboxFile::getData);
        QSignalSpy errors(&reader, &QDropboxFile::error);
        // open() runs the whole download before it returns, so the spies must be attached first
        // and nothing needs to be awaited afterwards.
        QVERIFY(reader.open(QIODevice::ReadOnly));
        QByteArray received;
        for (const auto& call : data) {
            received += call.first().toByteArray();
        }
        QCOMPARE(received, content);
        QCOMPARE(errors.size(), 0);
        // The answer comes in ten chunks, but the network may join some of them, so the streamed
        // case asks only for more than two signals. The whole case must emit exactly one.
        QVERIFY(stream ? data.size() > 2 : data.size() == 1);
    }

    // A download has its time limit in all: bytes that trickle in do not
    // extend it, and the error says which bound stopped it.
    void downloadTimeLimit_data() {
        QTest::addColumn<bool>("stream");
        QTest::addRow("whole") << false;
        QTest::addRow("streamed") << true;
    }
    void downloadTimeLimit() {
        QFETCH(bool, stream);
        QVERIFY(fake.put("/Hoardex/t.hxsync", QByteArray(400, 'q')));
        QVERIFY(fake.rule({{"path", "/2/files/download"}, {"chunk", 1}, {"chunk_delay_ms", 100}}));
        QDropboxFile reader(QStringLiteral("/Hoardex/t.hxsync"), client.get());
        reader.streamDownload = stream;
        reader.setDownloadTimeLimit(2000);
        QSignalSpy errors(&reader, &QDropboxFile::error);
        QElapsedTimer clock;
        clock.start();
        reader.open(QIODevice::ReadOnly);
        QVERIFY2(clock.elapsed() < 8000, "hang guard"); // 40 s without the limit
        QCOMPARE(errors.size(), 1);
        QCOMPARE(reader.downloadBoundError(), QString("The answer took longer than 2 s."));
    }

    // An error answer is not the file's content.
    void failedDownload_data() {
        QTest::addColumn<bool>("stream");
        QTest::addColumn<int>("status");
        QTest::addRow("missing, whole") << false << 0;
        QTest::addRow("missing, streamed") << true << 0;
        QTest::addRow("302, streamed") << true << 302;
        QTest::addRow("302, whole") << false << 302;
    }
    void failedDownload() {
        QFETCH(bool, stream);
        QFETCH(int, status);
        // Status 0 sets no rule: the file was never stored, so the fake answers by itself that it
        // is missing. For 302, neither the body "moved" nor the target of Location may reach
        // getData.
        if (status) {
            QVERIFY(fake.rule({{"path", "/2/files/download"}, {"status", status}, {"body", "moved"},
                               {"headers", QJsonObject{{"Location", "/elsewhere"}}}}));
        }
        QDropboxFile reader(QStringLiteral("/Hoardex/none"), client.get());
        reader.streamDownload = stream;
        QSignalSpy data(&reader, &QDropboxFile::getData);
        QSignalSpy errors(&reader, &QDropboxFile::error);
        reader.open(QIODevice::ReadOnly);
        QCOMPARE(data.size(), 0);
        QCOMPARE(errors.size(), 1);
    }

    void folderAndRemoval() {
        QVERIFY(file->createFolder(QStringLiteral("/Hoardex")));
        QVERIFY(file->createFolder(QStringLiteral("/Hoardex"))); // it exists: 409, no error
        QVERIFY(fake.put("/Hoardex/old", "x"));
        QVERIFY(file->removeFile(QStringLiteral("/Hoardex/old")));
        QVERIFY(!QFile::exists(fake.store() + "/Hoardex/old"));
        // Only the conflict for an existing folder counts as success. A refusal such as 403 and a
        // lost connection must both come back as false.
        QVERIFY(fake.rule({{"path", "/2/files/delete"}, {"status", 403}, {"body", "{}"}}));
        QVERIFY(!file->removeFile(QStringLiteral("/Hoardex/x")));
        QVERIFY(fake.rule({{"path", "/2/files/create_folder"}, {"drop", true}, {"count", -1}}));
        QVERIFY(!file->createFolder(QStringLiteral("/Other")));
    }

    void abortDuringAPiece() {
        QVERIFY(fake.rule({{"path", "/2/files/upload_session/start"}, {"delay_ms", 3000}, {"status", 200},
                           {"body", "{\"session_id\": \"s\"}"}}));
        // The start rule would answer with a valid session after 3 s, so the failure at 200 ms
        // comes from the abort alone. The three bytes stay pending, as after a refused piece.
        QTimer::singleShot(200, file.get(), &QDropboxFile::abortTransfer);
        file->write("abc");
        QVERIFY(!file->flush());
        QVERIFY(file->aborted);
        QCOMPARE(file->pendingBytes(), 3);
    }

    void buffer() {
        file->write("0123456789");
        QVERIFY(file->seek(3));
        // Ten bytes are buffered, so position 11 lies past the end and is refused. Writing "XY" at
        // 5 then moves the tail along: 10 + 2 = 12, where overwriting would have left 10.
        QVERIFY(!file->seek(11));
        QVERIFY(file->seek(5));
        file->write("XY");
        QCOMPARE(file->pendingBytes(), 12); // an insertion
        QDropboxFile reader(client.get());
        reader.open(QIODevice::ReadWrite | QIODevice::Truncate);
        reader.write("0123456789");
        reader.seek(3);
        char out[100];
        // From position 3 of 10 bytes only 7 are left, and read() returns that count and not the
        // 100 asked for.
        QCOMPARE(reader.read(out, 100), qint64(7));
    }

    void progress() {
        QSignalSpy percent(file.get(), &QDropboxFile::progressDropboxFile);
        file->clacProgress(50, 200);
        // 50 of 200 is reported as a percentage, 25.0, and not as the fraction 0.25.
        QCOMPARE(percent.first().first().toDouble(), 25.0);
    }
};

HX_TEST(TestDropboxFile)
#include "tst_dropboxfile.moc"
