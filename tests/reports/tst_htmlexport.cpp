// The item pages of the browsable HTML export: markers filled by type,
// values escaped, pictures copied beside the pages, and the layout's
// resource folder copied into the export.
#include "reports/CsvWriter.h"
#include "reports/HtmlExport.h"
#include "tests/common/HxTest.h"
#include "tests/common/SlowRemovals.h"
#include "tests/reports/CsvFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>

#include <sys/inotify.h>
#include <unistd.h>

using hxreports::genExportItemHTML;
using hxreports::genExportTemplate;

namespace {

void putFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

QStringList entriesBelow(const QString& root) {
    QStringList out;
    const QFileInfoList entries =
        QDir(root).entryInfoList(QDir::Dirs | QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        out << entry.fileName() + (entry.isDir() ? QStringLiteral("/") : QString());
        if (entry.isDir()) {
            for (const QString& inner : entriesBelow(entry.absoluteFilePath())) {
                out << entry.fileName() + QLatin1Char('/') + inner;
            }
        }
    }
    return out;
}

QString page(CsvFixture& f, CDataFile::slinedata* record, const QString& pageTemplate) {
    return genExportItemHTML(pageTemplate, f.df.get(), record, f.dir.path() + QStringLiteral("/export"));
}

} // namespace

class TestHtmlExport : public QObject {
    Q_OBJECT
private slots:
    void valuesByType_data() {
        QTest::addColumn<QString>("marker");
        QTest::addColumn<QString>("expected");
        QTest::addRow("string, escaped") << "VARtitle,1" << "&lt;img src=x onerror=alert(1)&gt;";
        QTest::addRow("caption, escaped") << "VARnotes,0" << "Notes &quot;quoted&quot;";
        QTest::addRow("text with link and break")
            << "VARnotes,1" << "see <a href=\"https://x.org/a?b=1&amp;c\">https://x.org/a?b=1&amp;c</a><br />&lt;b&gt;";
        QTest::addRow("number") << "VARprice,1" << "12.5";
        QTest::addRow("date") << "VARbought,1" << "03/07/2021";
        QTest::addRow("tags, each with a separator") << "VARtags,1" << "red; green; ";
        QTest::addRow("rating") << "VARstars,1" << "***";
        QTest::addRow("time") << "VARhour,1" << "10:05";
        QTest::addRow("authors outside books stay") << "VARwriters,1" << "VARwriters,1";
        QTest::addRow("icon has no rule") << "VARicon,1" << "VARicon,1";
        QTest::addRow("unknown field stays") << "VARnothing,1" << "VARnothing,1";
        QTest::addRow("one field stays") << "VARtitle" << "VARtitle";
        QTest::addRow("other choice stays") << "VARtitle,2" << "VARtitle,2";
        QTest::addRow("image list without 8 fields") << "VARpictures,2" << "";
        QTest::addRow("image list caption") << "VARpictures,0" << "Pictures";
    }
    void valuesByType() {
        QFETCH(QString, marker);
        QFETCH(QString, expected);
        CsvFixture f;
        CDataFile::slinedata* r = f.addRecord();
        r->setStringValue(CsvFixture::Title, "<img src=x onerror=alert(1)>", CDataFile::etString, f.id(0));
        r->setStringValue(CsvFixture::Notes, "see https://x.org/a?b=1&c\n<b>", CDataFile::etText,
                          f.id(CsvFixture::Notes));
        r->setDoubleValue(CsvFixture::Price, 12.5, f.id(CsvFixture::Price));
        r->setDateIntValue(CsvFixture::Bought, 2021 * 65536 + 3 * 256 + 7, f.id(CsvFixture::Bought));
        r->setListIntValue(CsvFixture::Tags, {0, 2, 7}, f.id(CsvFixture::Tags));
        r->setRatingIntValue(CsvFixture::Stars, 3, f.id(CsvFixture::Stars));
        r->setTimeIntValue(CsvFixture::Hour, 10 * 65536 + 5 * 256 + 7, f.id(CsvFixture::Hour));
        QCOMPARE(page(f, r, "<p>%%%" + marker + "%%%</p>"), "<p>" + expected + "</p>");
    }

    // The text between "VAR" and the first "," must be the whole id.
    void markerTakesOnlyItsOwnField() {
        CsvFixture f;
        f.df->doc.docHeader[CsvFixture::Country].fieldId = QStringLiteral("price2");
        CDataFile::slinedata* r = f.addRecord();
        r->setDoubleValue(CsvFixture::Price, 4, "price");
        r->setCategoryStringValue(CsvFixture::Country, "Peru", "price2");
        QCOMPARE(page(f, r, "%%%VARprice2,1%%% %%%VARprice,1%%%"), QStringLiteral("Peru 4"));
        QCOMPARE(page(f, r, "<h1>no markers</h1>"), QStringLiteral("<h1>no markers</h1>"));
    }

    void fileLinkShowsTheName() {
        CsvFixture f;
        CDataFile::slinedata* r = f.addRecord();
        r->setStringValue(CsvFixture::Notes, "file:///tmp/my%20file.txt", CDataFile::etText, "notes");
        QCOMPARE(page(f, r, "%%%VARnotes,1%%%"), QStringLiteral("<a href=\"file:///tmp/my%20file.txt\">[my file.txt]</a>"));
    }

    // Two pictures with their names on top and the text after each; a file
    // of the same name with other bytes already in the export stays, and the
    // page names the new copy.
    void imageList() {
        CsvFixture f;
        f.images->putImage(1, Qt::red);
        f.images->putImage(2, Qt::blue);
        const QString images = f.dir.path() + "/export/items/images/";
        QDir().mkpath(images);
        QFile other(images + "img00000002.jpg");
        QVERIFY(other.open(QIODevice::WriteOnly) && other.write("other") == 5);
        other.close();
        CDataFile::slinedata* r = f.addRecord();
        r->setListIdNameImg(CsvFixture::Pictures, {{1, "Front <1>"}, {2, "Back"}}, "pictures");
        const QString html = page(f, r, "%%%VARpictures,1,x,60,40,<i>,top,|%%%");
        QVERIFY2(html.startsWith("Front &lt;1&gt;<br><i><div class=\"thumbnail\"><i><span><img style=\"max-width: "
                                 "550px; max-height: 350px;\" src=\"images/img00000001.jpg\" /></span><a "
                                 "target=\"_blank\" href=\"images/img00000001.jpg\"><img style=\"max-width: 60px; "
                                 "max-height: 40px;\" src=\"images/img00000001.jpg\" /></a></div>|Back<br>"),
                 qPrintable(html));
        QVERIFY(html.contains("src=\"images/img00000002-1.jpg\""));
        QVERIFY(html.endsWith("</div>|"));
        QVERIFY(QFile::exists(images + "img00000001.jpg"));
        QFile kept(images + "img00000002.jpg");
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("other"));
    }

    void authorsInBooks() {
        CsvFixture f(100);
        CDataFile::slinedata* r = f.addRecord();
        QCOMPARE(page(f, r, "[%%%VARwriters,1%%%]"), QStringLiteral("[]"));
    }

    // The layout's resource folder goes beside the item pages and the
    // template's references to it become relative; a name that is not a
    // plain file name copies nothing and keeps them absolute.
    void layoutFolder_data() {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<bool>("copied");
        QTest::addRow("default") << "default" << false;
        QTest::addRow("html layout") << "Blue.html" << true;
        QTest::addRow("parent folder") << "...html" << false;
        QTest::addRow("path") << "../x.html" << false;
    }
    void layoutFolder() {
        QFETCH(QString, layout);
        QFETCH(bool, copied);
        CsvFixture f;
        const QString local = f.dir.path() + "/local";
        const QString resources = local + "/TavrinHX/templatePreview3.hx/";
        QDir().mkpath(resources + "Blue");
        QDir().mkpath(resources + "x");
        QFile(resources + "Blue/style.css").open(QIODevice::WriteOnly);
        CDataFile::layoutType entry;
        entry.templ = layout;
        f.df->layTemplList = {entry};
        const QString absolute = "file:///" + resources;
        const QString pageTemplate = "<link href=\"" + absolute + "Blue/style.css\">";
        const QString folder = f.dir.path() + "/export";
        QDir().mkpath(folder);
        const QString result = genExportTemplate(pageTemplate, f.df.get(), folder, local);
        QCOMPARE(result, copied ? QStringLiteral("<link href=\"Blue/style.css\">") : pageTemplate);
        QCOMPARE(QFile::exists(folder + "/items/Blue/style.css"), copied);
        QVERIFY(!QFile::exists(f.dir.path() + "/x"));
        QVERIFY(!QFile::exists(folder + "/x"));
    }

    // A run looks only at the names it writes: another folder inside the
    // chosen one (a home folder, say) is never opened, and a rollback takes
    // away what the run made while a file that was there before stays.
    void runLooksOnlyAtItsOwnNames() {
        CsvFixture f;
        const QString folder = f.dir.path() + QStringLiteral("/home");
        putFile(folder + QStringLiteral("/Documents/deep/letter.txt"), "letter");
        putFile(folder + QStringLiteral("/index.html"), "mine");
        const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        QVERIFY(watch >= 0);
        const bool watched =
            inotify_add_watch(watch, QFile::encodeName(folder + QStringLiteral("/Documents")).constData(), IN_OPEN) >= 0;
        ssize_t events = -1;
        {
            hxreports::HtmlExportRun run(nullptr, f.df.get(), nullptr, folder);
            const bool prepared = run.prepareFolders();
            const bool written = run.writeIndex();
            run.rollback();
            char buffer[4096];
            events = read(watch, buffer, sizeof buffer);
            close(watch);
            QVERIFY(watched);
            QVERIFY(prepared);
            QVERIFY(written);
        }
        QCOMPARE(events, ssize_t(-1)); // nothing opened the other folder
        QCOMPARE(entriesBelow(folder), (QStringList{"Documents/", "Documents/deep/", "Documents/deep/letter.txt",
                                                    "index.html"}));
    }

    // On a slow disk each removal of a rollback takes milliseconds: the
    // window, which turns in `paced`, still turns every few milliseconds
    // all through the removal, not only once a few hundred files are gone.
    void slowRollbackKeepsTurning() {
        CsvFixture f;
        const QString folder = f.dir.path() + QStringLiteral("/export");
        hxreports::HtmlExportRun run(nullptr, f.df.get(), nullptr, folder);
        QVERIFY(run.prepareFolders());
        // Pictures the run copied: more than kRollbackPace of them.
        constexpr int kPictures = 300;
        for (int i = 0; i < kPictures; ++i) {
            putFile(folder + QStringLiteral("/items/images/img%1.jpg").arg(i, 8, 16, QLatin1Char('0')), "jpg");
        }
        hxtest::SlowRemovals slow;
        run.setRemoveFunction(slow.remover());
        slow.run([&run](const hxtest::SlowRemovals::Paced& paced) { run.rollback(paced); });
        const int removals = slow.removals;
        const qint64 longest = slow.longest;
        const QStringList& calls = slow.calls;
        const int kRemoveMs = slow.delayMs;
        QCOMPARE(removals, kPictures);
        QCOMPARE(entriesBelow(folder), QStringList());
        // Turned by time, the gap is kRollbackPaceMs and one removal, about
        // 20 ms; turned only by count, at least kRollbackPace removals, over
        // 1 s here. The bound is a fifth of that, ten times the paced gap,
        // so a loaded machine's stalls do not fail it.
        QVERIFY2(longest < hxreports::HtmlExportRun::kRollbackPace * kRemoveMs / 5,
                 qPrintable(QStringLiteral("the longest gap between turns was %1 ms; turns at ms:removed %2")
                                .arg(longest)
                                .arg(calls.join(QLatin1Char(' ')))));
    }
};

HX_TEST(TestHtmlExport)
#include "tst_htmlexport.moc"
