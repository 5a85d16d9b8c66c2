// The build assembles the shipped data the program loads at start.
#include "tests/common/HxTest.h"

#include <QFileInfo>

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
};
HX_TEST(TestResources)
#include "tst_resources.moc"
