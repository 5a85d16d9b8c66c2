// The sync package: names, the writer, and the reader fed in pieces of any
// size, checked against the independent Python reader and writer.
#include "tests/common/HeldDisk.h"
#include "tests/common/HxTest.h"
#include "tests/database/FolderFixtures.h"

#include "sync/SyncPackage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace folderfixtures;
using syncpackage::Reader;

namespace {

// QDataStream writes a 32-bit big-endian length in bytes, then the text as UTF-16: "c.hx" becomes
// the length 8 and eight bytes. The fixed version keeps the layout the same whichever Qt builds
// the test.
QByteArray qstringField(const QString& text) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(12);
    out << text;
    return bytes;
}

// The same length prefix as for text, followed by the bytes unchanged: "DATABASE" gives the length
// 8 and its eight letters.
QByteArray qbytesField(const QByteArray& data) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(12);
    out << data;
    return bytes;
}

// Big-endian, the default of QDataStream. No version is set because a plain integer is written the
// same way in all of them.
QByteArray int32(qint32 v) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << v;
    return bytes;
}

// A package built by hand: database name, database, then path/content pairs.
QByteArray handPackage(const QString& dbName, const QList<QPair<QString, QByteArray>>& entries,
                       qint32 count = -2) {
    // The fields have no tags, so their order is the format: magic, database name, database, entry
    // count, entries.
    QByteArray bytes = int32(syncpackage::magic) + qstringField(dbName) + qbytesField("DATABASE");
    // The default of -2 stands for the true number of entries. Any other value is written as
    // given, so a test can pass -1 to get a damaged count.
    bytes += int32(count == -2 ? entries.size() : count);
    for (const auto& entry : entries) {
        bytes += qstringField(entry.first) + qbytesField(entry.second);
    }
    return bytes;
}

// The null length 0xFFFFFFFF, which a package never holds.
QByteArray nullField() {
    return int32(-1);
}

// One way of damaging a package, with the outcome expected from it. An empty tree means that
// reading ended before the database file was written.
struct DamagedPackage {
    const char* name;
    QByteArray package;
    Reader::Result result;
    QStringList tree; // what the working folder holds afterwards
};

// Used by damage_data() and again by deliveryDoesNotMatter_data(), so a case added here is also
// read in pieces of every size from 1 to 64.
QList<DamagedPackage> damagedPackages() {
    const QByteArray good = handPackage("c.hx", {{"a.jpg", "x"}});
    const QByteArray head = int32(syncpackage::magic) + qstringField("c.hx") + qbytesField("DATABASE");
    // The state once the database and a valid count have been read: the database file and the
    // image folder exist, and no entry has been written yet.
    const QStringList headWritten{"w/", "w.hx"};
    // An entry path holds the file name first and its folders after it, parted by backslashes, so
    // "\custom-files" is an entry with an empty name. The negative count leaves only w.hx, as the
    // image folder is made after the count is accepted. An empty database is the one case that
    // ends in WriteFailed instead of Corrupted.
    return {
        {"wrong magic", QByteArray("cnys") + good.mid(4), Reader::Corrupted, {}},
        {"parent part first", handPackage("c.hx", {{"..\\a.jpg", "x"}}), Reader::Corrupted, headWritten},
        {"parent parts after the name", handPackage("c.hx", {{"a.jpg\\..\\..", "x"}}), Reader::Corrupted,
         headWritten},
        {"a slash", handPackage("c.hx", {{"sub/a.jpg", "x"}}), Reader::Corrupted, headWritten},
        {"an empty name", handPackage("c.hx", {{"\\custom-files", "x"}}), Reader::Corrupted, headWritten},
        {"over-long length", int32(syncpackage::magic) + QByteArray("\x7f\xff\xff\xff", 4), Reader::Corrupted, {}},
        {"negative count", handPackage("c.hx", {}, -1), Reader::Corrupted, {"w.hx"}},
        {"empty database", int32(syncpackage::magic) + qstringField("c.hx") + int32(0) + int32(0),
         Reader::WriteFailed, {}},
        // The null length is over the field limit, wherever it stands.
        {"null database name", int32(syncpackage::magic) + nullField() + qbytesField("DATABASE") + int32(0),
         Reader::Corrupted, {}},
        {"null database", int32(syncpackage::magic) + qstringField("c.hx") + nullField() + int32(0),
         Reader::Corrupted, {}},
        {"null entry path", head + int32(1) + nullField() + qbytesField("x"), Reader::Corrupted, headWritten},
        {"null entry content", head + int32(1) + qstringField("a.jpg") + nullField(), Reader::Corrupted,
         headWritten},
        // A path of three bytes is no UTF-16 text; what follows it is no
        // entry of the package and is never written.
        {"odd text length", head + int32(1) + int32(3) + "abc" + qstringField("evil.jpg") + qbytesField("e"),
         Reader::Corrupted, headWritten},
    };
}

// Stops at the first result other than NeedMore, so nothing is fed after an error or after
// HeadRead. pieceSize must be above zero or the loop would not advance. The last piece may be
// shorter: 12 bytes in pieces of 5 arrive as 5, 5 and 2.
Reader::Result feedAll(Reader& reader, const QByteArray& data, int pieceSize) {
    Reader::Result result = Reader::NeedMore;
    for (int at = 0; at < data.size() && result == Reader::NeedMore; at += pieceSize) {
        result = reader.feed(data.mid(at, pieceSize));
    }
    return result;
}

} // namespace

// The tests go three ways: the writer's output into the reader, either side against the Python
// script, and packages built by hand into the reader. The reader is used in one order throughout:
// reset(), setTarget(), feed(), then complete(). A good package ends in NeedMore just like one cut
// short, so only complete() tells them apart.
class TestSyncPackage : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString path(const QString& relative) const { return m_dir.path() + QLatin1Char('/') + relative; }

    // A database with an empty picture, a picture, and files one and two
    // levels below the image folder.
    QByteArray writeSample(const QString& dbFile) {
        const QFileInfo info(path(dbFile));
        // The image folder stands beside the database and has its base name: db/coins.hx goes with
        // db/coins.
        const QString images = info.absolutePath() + QLatin1Char('/') + info.baseName();
        writeFile(info.absoluteFilePath(), "database bytes");
        writeFile(images + "/img00000001.jpg", QByteArray(5000, 'j'));
        writeFile(images + "/img00000002.jpg", QByteArray());
        writeFile(images + "/custom-files/note.txt", "note");
        writeFile(images + "/custom-files/old/deep.txt", "deep");
        // A hidden file that must stay out of the package; the trees and path lists the tests
        // expect do not have it.
        writeFile(images + "/.hidden", "never sent");
        const syncpackage::Writer writer(info.absoluteFilePath(), syncpackage::search(images));
        QByteArray package;
        QString error;
        const bool ok = writer.write([&](QByteArray& piece) {
            package += piece;
            return true;
        }, error);
        // An empty array stands for a failed write, as a real package holds at least its magic
        // number.
        return ok ? package : QByteArray();
    }

    // How reading a package in pieces of pieceSize bytes ended: the result,
    // the error, and every file written with its content.
    QStringList readOutcome(const QByteArray& package, bool headOnly, int pieceSize) {
        const QString work = path("work");
        // Each run begins with an empty folder; files left by the run before would hide one that
        // this run failed to write.
        QDir(work).removeRecursively();
        QDir().mkpath(work);
        Reader reader;
        reader.reset(headOnly);
        reader.setTarget(work, QStringLiteral("w"));
        const Reader::Result result = feedAll(reader, package, pieceSize);
        // complete() is asked before the folder is listed below, because the files are written
        // aside and are sure to be on disk only after it.
        QStringList out{QStringLiteral("result %1, complete %2").arg(int(result)).arg(reader.complete()),
                        QStringLiteral("error: ") + reader.errorString()};
        // Bytes left over are compared only here. After an error or HeadRead their number depends
        // on how much the last piece happened to bring, which would make equal outcomes look
        // different.
        if (result == Reader::NeedMore) {
            out << QStringLiteral("unread %1").arg(reader.unreadBytes());
        }
        if (headOnly) {
            // Hex keeps every byte visible and comparable, whatever the content.
            out << QStringLiteral("head %1: ").arg(reader.dbFileName()) + QString::fromLatin1(reader.database().toHex());
        }
        // Folders are listed by name alone and files with their content, so a file that is cut
        // short or mixed up is noticed as well as one that is absent.
        for (const QString& entry : treeOf(work)) {
            const QString file = work + QLatin1Char('/') + entry;
            out << (QFileInfo(file).isFile() ? entry + QStringLiteral(": ") + QString::fromLatin1(readAll(file).toHex())
                                             : entry);
        }
        return out;
    }

private slots:
    // Runs before each data row too, so no row sees the files of another.
    void init() {
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
    }

    void names_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("expected");
        // The rows expect the file name up to its first dot, blanks dropped, and the signs &, /
        // and : turned into underscores: "A/B: C" becomes A_B_C. Letters beyond ASCII stay, and
        // the package suffix is the database's own with "sync" added.
        QTest::addRow("blanks and signs") << "My coins.hx" << "Coins & Medals" << "42"
                                          << "Mycoins_Coins_Medals_42.hxsync";
        QTest::addRow("dotted file, slash and colon") << "x.y.hx" << "A/B: C" << "7" << "x_A_B_C_7.hxsync";
        QTest::addRow("stamps") << "s.shx" << "St\u00e4mps" << "9" << "s_St\u00e4mps_9.shxsync";
    }
    void names() {
        QFETCH(QString, file);
        QFETCH(QString, name);
        QFETCH(QString, id);
        QFETCH(QString, expected);
        QCOMPARE(syncpackage::packageName(file, name, id), expected);
        QCOMPARE(syncpackage::packagePath(file, name, id), QStringLiteral("Hoardex/") + expected);
    }

    void listedNames_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("isPackage");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("id");
        // The id is what follows the last underscore, since the name may hold underscores itself:
        // a_b_c splits into a_b and c.
        QTest::addRow("stamps package") << "/Hoardex/a_b_c.shxsync" << true << "a_b" << "c";
        QTest::addRow("the example") << "/Hoardex/Mycoins_Coins_Medals_42.hxsync" << true << "Mycoins_Coins_Medals"
                                     << "42";
        // The suffix is matched with its case and only at the very end of the path.
        QTest::addRow("upper case") << "/Hoardex/a_b.HXSYNC" << false << "" << "";
        QTest::addRow("longer suffix") << "/Hoardex/a_b.hxsync2" << false << "" << "";
        QTest::addRow("notes") << "/Hoardex/notes.txt" << false << "" << "";
    }
    void listedNames() {
        QFETCH(QString, path);
        QFETCH(bool, isPackage);
        QFETCH(QString, name);
        QFETCH(QString, id);
        QCOMPARE(syncpackage::isPackagePath(path), isPackage);
        // The split is tried on package paths only; the name and id columns of the other rows are
        // left empty and unused.
        if (isPackage) {
            QString gotName;
            QString gotId;
            syncpackage::splitPackagePath(path, gotName, gotId);
            QCOMPARE(gotName, name);
            QCOMPARE(gotId, id);
        }
    }

    // Pieces of any size give the same files.
    void roundTrip_data() {
        QTest::addColumn<int>("pieceSize");
        QTest::addColumn<QString>("dbFile");
        QTest::addRow("one byte") << 1 << "db/coins.hx";
        QTest::addRow("seven bytes") << 7 << "db/coins.hx";
        // A piece size of 0 stands for the whole package, whose length is not known before the
        // test has built it.
        QTest::addRow("one piece, books") << 0 << "db/books.bhx";
    }
    void roundTrip() {
        QFETCH(int, pieceSize);
        QFETCH(QString, dbFile);
        const QByteArray package = writeSample(dbFile);
        QVERIFY(!package.isEmpty());
        const QString ext = QStringLiteral(".") + QFileInfo(dbFile).suffix();
        Reader reader;
        reader.reset(false);
        // init() does not make this folder, so the reader has to create it.
        reader.setTarget(path("work"), QStringLiteral("new"));
        // NeedMore is the right end here: the reader gives no separate result for a finished
        // package, and the next two checks show that nothing is lacking or left over.
        QCOMPARE(feedAll(reader, package, pieceSize == 0 ? package.size() : pieceSize), Reader::NeedMore);
        QVERIFY(reader.complete());
        QCOMPARE(reader.unreadBytes(), qint64(0));
        // The base name comes from setTarget(), while the suffix follows the database name stored
        // in the package, so books.bhx is unpacked as new.bhx.
        QCOMPARE(treeOf(path("work")), (QStringList{"new/", "new/custom-files/", "new/custom-files/note.txt",
                                                   "new/custom-files/old/", "new/custom-files/old/deep.txt",
                                                   "new/img00000001.jpg", "new/img00000002.jpg", "new" + ext}));
        QCOMPARE(readAll(path("work/new" + ext)), QByteArray("database bytes"));
        QCOMPARE(readAll(path("work/new/img00000001.jpg")), QByteArray(5000, 'j'));
        QCOMPARE(readAll(path("work/new/custom-files/old/deep.txt")), QByteArray("deep"));
    }

    // The independent reader reads what the writer wrote.
    void pythonReadsTheWriter() {
        const QByteArray package = writeSample("db/coins.hx");
        writeFile(path("out.hxsync"), package);
        QByteArray out;
        QByteArray err;
        QCOMPARE(hxtest::runPython("syncpackage.py", {"read", path("out.hxsync")}, &out, &err), 0);
        const QJsonObject read = QJsonDocument::fromJson(out).object();
        QCOMPARE(read["name"].toString(), QStringLiteral("coins.hx"));
        // The length of "database bytes".
        QCOMPARE(read["database"].toObject()["size"].toInt(), 14);
        QStringList paths;
        for (const auto& entry : read["entries"].toArray()) {
            paths << entry.toObject()["path"].toString();
        }
        // Sorted so that the test does not depend on the order in which the folder was searched.
        paths.sort();
        // Stored paths run from the file outwards: custom-files/old/deep.txt is kept as
        // deep.txt\custom-files\old.
        QCOMPARE(paths, (QStringList{"deep.txt\\custom-files\\old", "img00000001.jpg", "img00000002.jpg",
                                     "note.txt\\custom-files"}));
    }

    // And the reader reads the independent writer's package.
    void readerReadsPython() {
        writeFile(path("db.bhx"), "python database");
        writeFile(path("a.jpg"), "picture");
        // The arguments are the package to write, the database name to store, the file to read it
        // from, and then pairs of entry path and source file. The same picture goes in twice, at
        // the top and below custom-files.
        QCOMPARE(hxtest::runPython("syncpackage.py", {"write", path("p.bhxsync"), "b.bhx", path("db.bhx"),
                                                      "a.jpg=" + path("a.jpg"),
                                                      "a.jpg\\custom-files=" + path("a.jpg")}),
                 0);
        Reader reader;
        reader.reset(false);
        reader.setTarget(path("work"), QStringLiteral("b"));
        QCOMPARE(reader.feed(readAll(path("p.bhxsync"))), Reader::NeedMore);
        QVERIFY(reader.complete());
        QCOMPARE(readAll(path("work/b.bhx")), QByteArray("python database"));
        QCOMPARE(readAll(path("work/b/custom-files/a.jpg")), QByteArray("picture"));
    }

    void headOnly() {
        const QByteArray package = writeSample("db/coins.hx");
        Reader reader;
        reader.reset(true);
        reader.setTarget(path("work"), QStringLiteral("new"));
        // Reading stops once the database is in memory, well before the entries; feedAll() then
        // feeds no more.
        QCOMPARE(feedAll(reader, package, 3), Reader::HeadRead);
        QCOMPARE(reader.database(), QByteArray("database bytes"));
        QCOMPARE(reader.dbFileName(), QStringLiteral("coins.hx"));
        QCOMPARE(reader.baseSize(), qint64(14));
        // A target was set, yet a head-only read must not even create the folder.
        QVERIFY(!QFileInfo::exists(path("work")));
    }

    // Damage never writes outside the working folder.
    void damage_data() {
        QTest::addColumn<QByteArray>("package");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("tree"); // what the working folder holds afterwards
        for (const DamagedPackage& damaged : damagedPackages()) {
            // The result is passed as an int, so the enum needs no registration as a meta type.
            QTest::addRow("%s", damaged.name) << damaged.package << int(damaged.result) << damaged.tree;
        }
    }
    void damage() {
        QFETCH(QByteArray, package);
        QFETCH(int, result);
        QFETCH(QStringList, tree);
        // Made beforehand, so that the listing has a folder to read even in the cases that write
        // nothing.
        QDir().mkpath(path("work"));
        Reader reader;
        reader.reset(false);
        reader.setTarget(path("work"), QStringLiteral("w"));
        // Pieces of five bytes do not line up with the four-byte lengths, so damaged fields arrive
        // split as well.
        QCOMPARE(int(feedAll(reader, package, 5)), result);
        QVERIFY(!reader.complete());
        QCOMPARE(treeOf(path("work")), tree);
        // Searches the whole temporary folder and not just work, because an entry such as
        // "..\a.jpg" would land outside it if the parent part were followed.
        QCOMPARE(treeOf(m_dir.path()).filter(QStringLiteral("a.jpg")), QStringList());
        QCOMPARE(treeOf(m_dir.path()).filter(QStringLiteral("evil.jpg")), QStringList());
        // The empty database ends in WriteFailed, and its error text is not checked here.
        if (result == Reader::Corrupted) {
            QCOMPARE(reader.errorString(), QStringLiteral("Data is corrupted!"));
        }
    }

    void cutShortAndTrailingBytes() {
        const QByteArray good = handPackage("c.hx", {{"a.jpg", "12345"}});
        Reader cut;
        cut.reset(false);
        cut.setTarget(path("cut"), QStringLiteral("w"));
        // The content field promises five bytes and only three arrive. To the reader this is not
        // damage, just a package still on its way, so the caller has to ask complete().
        QCOMPARE(cut.feed(good.left(good.size() - 2)), Reader::NeedMore);
        QVERIFY(!cut.complete());
        Reader trailing;
        trailing.reset(false);
        trailing.setTarget(path("trail"), QStringLiteral("w"));
        QCOMPARE(trailing.feed(good + "xx"), Reader::NeedMore);
        QVERIFY(trailing.complete());
        // Bytes after the last entry do not spoil the package; they are only counted.
        QCOMPARE(trailing.unreadBytes(), qint64(2));
    }

    // An empty picture is stored with the length 0, byte for byte as the
    // independent writer stores it.
    void emptyFileHasLengthZero() {
        writeFile(path("db/d.hx"), "database");
        writeFile(path("db/d/a.jpg"), QByteArray());
        const syncpackage::Writer writer(path("db/d.hx"), syncpackage::search(path("db/d")));
        QByteArray package;
        QString error;
        QVERIFY(writer.write([&](QByteArray& piece) {
            package += piece;
            return true;
        }, error));
        // The empty picture is the only entry, so the package ends with its path and four zero
        // bytes. The null length 0xFFFFFFFF would be refused by the reader as corrupted.
        QVERIFY(package.endsWith(qstringField("a.jpg") + int32(0)));
        QCOMPARE(hxtest::runPython("syncpackage.py", {"write", path("p.hxsync"), "d.hx", path("db/d.hx"),
                                                      "a.jpg=" + path("db/d/a.jpg")}),
                 0);
        QCOMPARE(package, readAll(path("p.hxsync")));
    }

    // Every package above, read whole, in pieces of 1 to 64 bytes: the same
    // files, the same end and the same error whatever the pieces.
    void deliveryDoesNotMatter_data() {
        QTest::addColumn<QString>("source"); // "writer", "python" or "hand"
        QTest::addColumn<QByteArray>("package");
        QTest::addColumn<bool>("headOnly");
        // The writer and Python rows carry no package here; the test builds it.
        QTest::addRow("the writer's sample") << "writer" << QByteArray() << false;
        QTest::addRow("the writer's sample, head only") << "writer" << QByteArray() << true;
        QTest::addRow("the independent writer's package") << "python" << QByteArray() << false;
        const QByteArray good = handPackage("c.hx", {{"a.jpg", "12345"}});
        QTest::addRow("one entry") << "hand" << good << false;
        QTest::addRow("one entry, head only") << "hand" << good << true;
        QTest::addRow("cut short") << "hand" << good.left(good.size() - 2) << false;
        QTest::addRow("trailing bytes") << "hand" << good + "xx" << false;
        QTest::addRow("empty image folder") << "hand" << handPackage("c.hx", {}) << false;
        for (const DamagedPackage& damaged : damagedPackages()) {
            QTest::addRow("%s", damaged.name) << "hand" << damaged.package << false;
        }
    }
    void deliveryDoesNotMatter() {
        QFETCH(QString, source);
        QFETCH(QByteArray, package);
        QFETCH(bool, headOnly);
        if (source == "writer") {
            package = writeSample("db/coins.hx");
        } else if (source == "python") {
            writeFile(path("db.hx"), "python database");
            writeFile(path("a.jpg"), "picture");
            // Gives the Python package an entry of length zero between two with content.
            writeFile(path("empty.jpg"), QByteArray());
            QCOMPARE(hxtest::runPython("syncpackage.py", {"write", path("p.hxsync"), "b.hx", path("db.hx"),
                                                          "a.jpg=" + path("a.jpg"), "e.jpg=" + path("empty.jpg"),
                                                          "a.jpg\\custom-files=" + path("a.jpg")}),
                     0);
            package = readAll(path("p.hxsync"));
        }
        // An empty package would be fed no bytes at any size, and all the comparisons below would
        // pass without having tested anything.
        QVERIFY(!package.isEmpty());
        const QStringList whole = readOutcome(package, headOnly, package.size());
        // At size 1 each four-byte length comes in four separate pieces. The larger sizes move the
        // cuts through names and contents, and at times one piece holds several fields.
        for (int size = 1; size <= 64; ++size) {
            const QStringList pieces = readOutcome(package, headOnly, size);
            QVERIFY2(pieces == whole, qPrintable(QStringLiteral("pieces of %1 bytes:\n  %2\nwhole:\n  %3")
                                                     .arg(size)
                                                     .arg(pieces.join("\n  "), whole.join("\n  "))));
        }
    }

    // The unpacked files are written by the writer aside from the window:
    // the window's events run while the writer is held, and the reading is
    // complete only once every file is on disk. A file that cannot be
    // written ends the reading as before.
    void filesAreWrittenAside() {
        QStringList during;
        // The listing is taken when the window's events run, at a moment when the disk writer is
        // still held back.
        hxtest::HeldUntilTurn held([&] { during = treeOf(path("work")); });
        Reader reader;
        reader.reset(false);
        reader.setTarget(path("work"), QStringLiteral("w"));
        const Reader::Result result = reader.feed(handPackage("c.hx", {{"a.jpg", "12345"}, {"b.jpg", "678"}}));
        const bool complete = reader.complete();
        // Called before the checks, because a failing QVERIFY2 returns at once and would skip it.
        held.done();
        QVERIFY2(held.turned(), "the window's events did not run while the files were written");
        // The reader has already made the image folder, but w.hx is still waiting for the held
        // writer.
        QCOMPARE(during, QStringList{"w/"});
        QCOMPARE(int(result), int(Reader::NeedMore));
        QVERIFY(complete);
        QCOMPARE(readAll(path("work/w.hx")), QByteArray("DATABASE"));
        QCOMPARE(readAll(path("work/w/a.jpg")), QByteArray("12345"));
        QCOMPARE(readAll(path("work/w/b.jpg")), QByteArray("678"));

        // A picture whose place is taken by a folder.
        QDir(path("work")).removeRecursively();
        QVERIFY(QDir().mkpath(path("work/w/a.jpg")));
        Reader failing;
        failing.reset(false);
        failing.setTarget(path("work"), QStringLiteral("w"));
        // The result of feed() is left aside, since a write done aside may fail only after feed()
        // has returned. complete() waits for the files and so is asked before errorString(), which
        // then names the path that could not be written.
        failing.feed(handPackage("c.hx", {{"a.jpg", "12345"}, {"b.jpg", "678"}}));
        QVERIFY(!failing.complete());
        QCOMPARE(failing.errorString(), path("work/w/a.jpg"));
    }

    // A download quicker than the disk: the reader holds at most 64 MiB
    // for the writer and waits for it, the window turning, before it hands
    // over more. Three pictures of 24 MiB: the third waits for the first.
    void aQuickDownloadWaitsForTheDisk() {
        hxplatform::DiskWriter* writer = hxplatform::DiskWriter::shared();
        // Starts at zero, so the first request already has to wait.
        QSemaphore go;
        // Held until the window lets it go; at worst ten seconds a request.
        writer->setBeforeRequestHook([&go] { go.tryAcquire(1, 10000); });
        // Set only while feed() runs. The timer below copies it, which shows whether the window's
        // events ran inside feed() or not until later.
        bool feeding = false;
        bool turnedWhileFed = false;
        // Fires at the first turn of the event loop. If feed() took all three pictures without
        // waiting, that turn would come after it, with feeding already false. The 1000 permits
        // then let the remaining requests through without delay.
        QTimer::singleShot(0, [&] {
            turnedWhileFed = feeding;
            go.release(1000);
        });
        // 24 MiB each: two make 48 and fit under the limit of 64, while a third would make 72.
        const QByteArray picture(24 << 20, 'p');
        Reader reader;
        reader.reset(false);
        reader.setTarget(path("work"), QStringLiteral("w"));
        feeding = true;
        const Reader::Result result =
            reader.feed(handPackage("c.hx", {{"a.jpg", picture}, {"b.jpg", picture}, {"c.jpg", picture}}));
        feeding = false;
        const bool complete = reader.complete();
        // The hook refers to the local semaphore, so it must be taken off the shared writer before
        // this test returns. It is removed after complete() has waited for the files, and before
        // the first check that could return early.
        writer->setBeforeRequestHook({});
        QVERIFY2(turnedWhileFed, "the reader handed the disk writer more than it may hold without waiting");
        QCOMPARE(int(result), int(Reader::NeedMore));
        QVERIFY(complete);
        for (const char* name : {"work/w/a.jpg", "work/w/b.jpg", "work/w/c.jpg"}) {
            QCOMPARE(QFileInfo(path(name)).size(), qint64(picture.size()));
        }
    }

    void emptyImageFolder() {
        Reader reader;
        reader.reset(false);
        reader.setTarget(path("work"), QStringLiteral("w"));
        // A count of zero is valid and still creates the image folder, unlike the negative count
        // among the damaged packages.
        QCOMPARE(reader.feed(handPackage("c.hx", {})), Reader::NeedMore);
        QVERIFY(reader.complete());
        QCOMPARE(treeOf(path("work")), (QStringList{"w/", "w.hx"}));
    }
};

// As the Q_OBJECT class is defined in this .cpp file, its moc output has to be included below.
HX_TEST(TestSyncPackage)
#include "tst_syncpackage.moc"
