// The build assembles the shipped data the program loads at start, and
// every interface image the sources name.
#include "tests/common/HxTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

namespace {

// The scanner's lines, "<path under Resources/hxdata/>\t<file>:<line>".
QStringList scanSources(const QStringList& args, QString* failure) {
    QByteArray out;
    QByteArray err;
    const int code = hxtest::runPython(QStringLiteral("source_images.py"), args, &out, &err);
    if (code != 0) {
        *failure = QStringLiteral("source_images.py exited with %1: %2").arg(code).arg(QString::fromUtf8(err));
        return {};
    }
    return QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TestResources : public QObject {
    Q_OBJECT
private slots:
    void shippedFiles_data() {
        QTest::addColumn<QString>("path");
        QTest::addRow("icon font") << "fonts/fontawesome-4.7.0.ttf";
        QTest::addRow("jQuery") << "jquery/jquery-3.1.0.min.js";
        QTest::addRow("no-image picture") << "images/noimage.png";
    }
    void shippedFiles() {
        QFETCH(QString, path);
        const QFileInfo info(hxtest::resourcesFolder() + path);
        QVERIFY2(info.isFile() && info.size() > 0, qPrintable(info.filePath()));
    }

    // The build tree's jQuery is the file of Debian's package that the
    // installed program reads (it ships none of its own), so the pages the
    // tests load get the jQuery users get.
    void jQueryIsTheInstalledProgramsFile() {
        const QFileInfo shipped(hxtest::resourcesFolder() + QStringLiteral("jquery/jquery-3.1.0.min.js"));
        const QFileInfo system(QStringLiteral("/usr/share/javascript/jquery/jquery.min.js"));
        QVERIFY2(system.isFile(), "libjs-jquery is needed");
        QCOMPARE(shipped.canonicalFilePath(), system.canonicalFilePath());
    }

    // What the scanner takes for an image reference, on one source file.
    void scannerFindsReferences_data() {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QStringList>("expected");
        // Names the code hands to the images folder.
        QTest::addRow("whole name") << QByteArray("QIcon(images + \"grp5.png\");\n")
                                    << QStringList{"images/grp5.png\ta.cpp:1"};
        QTest::addRow("sub-folder") << QByteArray("x(\"menuicons/open-s.png\");")
                                    << QStringList{"images/menuicons/open-s.png\ta.cpp:1"};
        QTest::addRow("resources-relative")
            << QByteArray("x(resourcesPath + \"images/badd.png\");") << QStringList{"images/badd.png\ta.cpp:1"};
        QTest::addRow("name with blanks")
            << QByteArray("url(img, \"chevron - Copy.png\")") << QStringList{"images/chevron - Copy.png\ta.cpp:1"};
        QTest::addRow("literals joined") << QByteArray("\n\nx(\"grp\"\n  \"6.png\");")
                                         << QStringList{"images/grp6.png\ta.cpp:3"};
        // Names inside style sheets.
        QTest::addRow("after url(") << QByteArray("\"QWidget { image: url(asdf.png); }\"")
                                    << QStringList{"images/asdf.png\ta.cpp:1"};
        QTest::addRow("after a placeholder")
            << QByteArray("QString(\"a { border-image: url(%1logo1.png); } b { x: url(%1logo1h.png); }\")")
            << QStringList{"images/logo1.png\ta.cpp:1", "images/logo1h.png\ta.cpp:1"};
        QTest::addRow("after the folder") << QByteArray("\"{ image: url(\" + folder + \"save-s.png); }\"")
                                          << QStringList{"images/save-s.png\ta.cpp:1"};
        // What is no shipped file.
        QTest::addRow("patterns") << QByteArray("f(\"*.png\", \"ct%1%2.png\", \".png\", \"-s.png\");") << QStringList{};
        QTest::addRow("store pictures") << QByteArray("f(\"img%1.jpg\", \"img.jpg\");") << QStringList{};
        QTest::addRow("comments") << QByteArray("// f(\"old.png\");\n/* \"older.png\"\n*/ f(\"new.png\");")
                                  << QStringList{"images/new.png\ta.cpp:3"};
        QTest::addRow("quote in a character")
            << QByteArray("c == '\"' ? f(\"k.png\") : g('\\'');") << QStringList{"images/k.png\ta.cpp:1"};
        QTest::addRow("escaped quote") << QByteArray("f(\"say \\\"x.png\\\"\", \"m.png\");")
                                       << QStringList{"images/m.png\ta.cpp:1"};
        QTest::addRow("digit separator") << QByteArray("int n = 1'000; f(\"m.png\"); char c = 'x';")
                                         << QStringList{"images/m.png\ta.cpp:1"};
    }
    void scannerFindsReferences() {
        QFETCH(QByteArray, source);
        QFETCH(QStringList, expected);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QFile file(root.filePath(QStringLiteral("a.cpp")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(source);
        file.close();
        QString failure;
        const QStringList lines = scanSources({root.path()}, &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(lines, expected);
    }

    // The tests, benchmarks, build tools and build folders name images the
    // program never loads.
    void scannerSkipsNonProgramFolders() {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        for (const char* folder : {"tests", "bench", "tools", "build-san", ".git", "views", "views/tests"}) {
            QVERIFY(QDir(root.path()).mkpath(QString::fromLatin1(folder)));
            QFile file(root.filePath(QString::fromLatin1(folder) + QStringLiteral("/a.h")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("f(\"x.png\");\n");
        }
        QString failure;
        const QStringList lines = scanSources({root.path()}, &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(lines, (QStringList{"images/x.png\tviews/a.h:1", "images/x.png\tviews/tests/a.h:1"}));
    }

    // Every image the program's sources name is in the built resources and
    // reads as an image.
    void sourceImagesShipped() {
        QString failure;
        const QStringList lines = scanSources({QStringLiteral(HX_TEST_SOURCE_ROOT)}, &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QStringList paths;
        QStringList missing;
        for (const QString& line : lines) {
            const QString path = line.section(QLatin1Char('\t'), 0, 0);
            paths << path;
            if (QImage(hxtest::resourcesFolder() + path).isNull()) {
                missing << line;
            }
        }
        // The scanner sees the references it is known to have to see.
        for (const char* known : {"images/noimage.png", "images/grp5.png", "images/iad3.png", "images/badd.png"}) {
            QVERIFY2(paths.contains(QLatin1String(known)), known);
        }
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("not shipped:\n") + missing.join(QLatin1Char('\n'))));
    }
};
HX_TEST(TestResources)
#include "tst_resources.moc"
