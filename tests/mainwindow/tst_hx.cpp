// The main window frame: where it starts, and what its content stores.
#include "database/CDataFile.h"
#include "mainwindow/CDedorazor.h"
#include "mainwindow/CStatusWidget.h"
#include "mainwindow/HX.h"
#include "settings/CAppSettings.h"
#include "tests/common/HxTest.h"

#include <QApplication>
#include <QScreen>
#include <QFile>

namespace {

// Writes the settings the next main window reads, and removes the file at
// the end so every case starts from the defaults.
struct StoredSettings {
    // The settings are loaded before the five window values are set, so saving does not need to
    // know the other settings. widthOrState carries either a width or a window state: the cases
    // below use -5 for maximized and -7 for full screen. A constructor cannot return a result, so
    // it leaves the outcome in ok for the case to check.
    StoredSettings(bool savePosition, int x, int y, int widthOrState, int height) {
        CAppSettings settings;
        settings.loadSettings();
        settings.savePosition = savePosition;
        settings.windowX = x;
        settings.windowY = y;
        settings.windowWidth = widthOrState;
        settings.windowHeight = height;
        path = settings.settingsFilePath();
        ok = settings.saveSettings();
    }
    // In the cases this object is declared before the window, so it is destroyed after it. That
    // order matters because a closing window stores its geometry: removing the file first would
    // let the window write it again for the next case.
    ~StoredSettings() { QFile::remove(path); }
    QString path;
    bool ok = false;
};


} // namespace

// The placement rows check choosePlacement against fixed numbers. The screen and relaunch cases
// then use the same function to work out what a real window should have, since their results
// depend on the screen the test runs on.
class TestHX : public QObject {
    Q_OBJECT
private slots:
    void placement_data() {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<bool>("savePosition");
        QTest::addColumn<QList<int>>("stored"); // x, y, width or state, height
        QTest::addColumn<QList<int>>("expected"); // x, y, w, h
        QTest::addColumn<bool>("maximized");
        QTest::addColumn<bool>("fullScreen");
        const QRect area(0, 25, 1440, 875);
        // The stored 800 by 700 is ignored. x is (1440 - 1024) / 2 = 208 and y is (875 - 650) / 2
        // = 112, with the half dropped.
        QTest::addRow("not saved: default size, centred in the area")
            << area << false << QList<int>{5, 5, 800, 700} << QList<int>{208, 112, 1024, 650} << false << false;
        // Halvings are not offset by the corner: y is raised to the top only
        // when it lies above it.
        QTest::addRow("not saved on a short area: raised to the top")
            << QRect(0, 25, 1440, 660) << false << QList<int>{0, 0, 0, 0} << QList<int>{208, 25, 1024, 650}
            << false << false;
        QTest::addRow("stored position and size")
            << area << true << QList<int>{100, 80, 1100, 700} << QList<int>{100, 80, 1100, 700} << false << false;
        // The width is cut from 3000 to 1440 and x goes from 10 to 0. y stays, as 40 + 700 = 740
        // is above the area's lower edge at 25 + 875 = 900.
        QTest::addRow("too wide: full width from the left edge")
            << area << true << QList<int>{10, 40, 3000, 700} << QList<int>{0, 40, 1440, 700} << false << false;
        // 600 + 700 = 1300 passes the lower edge at 900, so y becomes the area's top, 25, and the
        // height is kept.
        QTest::addRow("bottom below the area: moved to the top")
            << area << true << QList<int>{100, 600, 1100, 700} << QList<int>{100, 25, 1100, 700} << false << false;
        QTest::addRow("left of the area: moved to its edge")
            << QRect(100, 0, 1340, 900) << true << QList<int>{-50, 10, 1000, 700}
            << QList<int>{100, 10, 1000, 700} << false << false;
        // Centring uses the minimum of 900 by 600: (1440 - 900) / 2 = 270 and (875 - 600) / 2 =
        // 137. The state code stays in w, so w is no usable width here.
        QTest::addRow("maximized: no size, centred for the minimum size")
            << area << true << QList<int>{0, 0, -5, 700} << QList<int>{270, 137, -5, 700} << true << false;
        // A maximized window keeps its y even when the stored height does not fit.
        QTest::addRow("maximized with a tall stored height keeps y")
            << area << true << QList<int>{0, 0, -5, 875} << QList<int>{270, 137, -5, 875} << true << false;
        QTest::addRow("full screen")
            << area << true << QList<int>{0, 0, -7, 700} << QList<int>{270, 137, -7, 700} << false << true;
        QTest::addRow("full screen ignored without Save Position")
            << area << false << QList<int>{0, 0, -7, 700} << QList<int>{208, 112, 1024, 650} << false << false;
    }
    void placement() {
        QFETCH(QRect, area);
        QFETCH(bool, savePosition);
        QFETCH(QList<int>, stored);
        QFETCH(QList<int>, expected);
        QFETCH(bool, maximized);
        QFETCH(bool, fullScreen);
        const HX::sPlacement p = HX::choosePlacement(area, savePosition, stored[0], stored[1], stored[2], stored[3]);
        // The outer parentheses keep the preprocessor from splitting the braced list at its commas
        // into extra macro arguments.
        QCOMPARE((QList<int>{p.x, p.y, p.w, p.h}), expected);
        QCOMPARE(p.maximized, maximized);
        QCOMPARE(p.fullScreen, fullScreen);
    }

    // On the test screen, the window takes what the placement gives for its
    // available area.
    void frameOnTheScreen_data() {
        QTest::addColumn<bool>("savePosition");
        QTest::addColumn<QList<int>>("stored");
        QTest::addRow("defaults") << false << QList<int>{10, 20, 1024, 650};
        QTest::addRow("stored geometry") << true << QList<int>{30, 40, 950, 610};
        QTest::addRow("maximized") << true << QList<int>{0, 0, -5, 700};
        QTest::addRow("full screen") << true << QList<int>{0, 0, -7, 700};
    }
    void frameOnTheScreen() {
        QFETCH(bool, savePosition);
        QFETCH(QList<int>, stored);
        // Must come before the window, which takes its placement from the stored settings while it
        // is constructed.
        StoredSettings file(savePosition, stored[0], stored[1], stored[2], stored[3]);
        QVERIFY(file.ok);
        HX window;
        const QRect area = window.screen()->availableGeometry();
        const HX::sPlacement p = HX::choosePlacement(area, savePosition, stored[0], stored[1], stored[2], stored[3]);
        QCOMPARE(window.getNeedShowMaximized(), p.maximized);
        QCOMPARE(window.getNeedShowFullScreen(), p.fullScreen);
        QCOMPARE(window.dedorazor()->fullScreen, p.fullScreen);
        QCOMPARE(window.minimumSize(), QSize(900, 600));
        QCOMPARE(window.windowTitle(), QString("Hoardex"));
        if (p.maximized || p.fullScreen) {
            // With a state code in p.w there is no size to compare, so the size to return to is
            // the default, not the stored height of 700.
            QCOMPARE(window.getSizeBackup(), QSize(1024, 650));
        } else {
            // The minimum size wins over a smaller placement in each direction: 800 by 650 would
            // become 900 by 650.
            const QSize expected = QSize(p.w, p.h).expandedTo(QSize(900, 600));
            QCOMPARE(window.size(), expected);
            QCOMPARE(window.getSizeBackup(), expected);
            QCOMPARE(window.pos(), QPoint(p.x, p.y));
        }
        QCOMPARE(window.dedorazor()->settings->screenNumber, QGuiApplication::screens().indexOf(window.screen()));
    }

    // A relaunch that opens another database takes the stored place and
    // state even without "Save Position": the window comes back as it was.
    void relaunchPlacesAsStored_data() {
        QTest::addColumn<QList<int>>("stored");
        QTest::addRow("stored geometry") << QList<int>{30, 40, 950, 610};
        QTest::addRow("maximized") << QList<int>{0, 0, -5, 700};
    }
    void relaunchPlacesAsStored() {
        QFETCH(QList<int>, stored);
        // Save Position is off in the file, so only placeAsStored can bring the stored place back.
        // The reference below therefore passes true to choosePlacement.
        StoredSettings file(false, stored[0], stored[1], stored[2], stored[3]);
        QVERIFY(file.ok);
        HX window;
        window.placeAsStored();
        const QRect area = window.screen()->availableGeometry();
        const HX::sPlacement p = HX::choosePlacement(area, true, stored[0], stored[1], stored[2], stored[3]);
        QCOMPARE(window.getNeedShowMaximized(), p.maximized);
        if (!p.maximized) {
            QCOMPARE(window.size(), QSize(p.w, p.h).expandedTo(QSize(900, 600)));
            QCOMPARE(window.pos(), QPoint(p.x, p.y));
        }
    }

    // Closing the window stores its state with the size and position.
    void destroyingStoresGeometry() {
        StoredSettings file(true, 10, 20, 1000, 640);
        QVERIFY(file.ok);
        {
            // The inner block ends the window's life before the settings are read, because the
            // geometry is written on destruction.
            HX window;
            window.showMaximized();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QVERIFY(window.isMaximized());
        }
        CAppSettings settings;
        QVERIFY(settings.loadSettings());
        QCOMPARE(settings.windowWidth, -5);
        {
            // This window starts from the maximized state just stored. Showing it at a normal size
            // must replace the -5 with a real width; 950 by 620 lies above the minimum, so it is
            // stored unchanged.
            HX window;
            window.resize(950, 620);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
        }
        QVERIFY(settings.loadSettings());
        QCOMPARE(settings.windowWidth, 950);
        QCOMPARE(settings.windowHeight, 620);
    }

    // The content carries its status line in the frame's bottom left.
    void statusLineInTheContent() {
        HX window;
        window.resize(1000, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        CDedorazor* content = window.dedorazor();
        QCOMPARE(CDedorazor::pDedorazor, content);
        QVERIFY(content->pStatusWidget);
        QCOMPARE(content->pStatusWidget->size(), QSize(220, 44));
        // QRect::bottom() is top + height - 1. In a content 700 high the 44 pixel line has its top
        // at 652 and its bottom at 695. The check retries because the layout may settle only after
        // the window is exposed.
        QTRY_COMPARE(content->pStatusWidget->geometry().bottom(), content->height() - 5);
        QVERIFY(content->datafile->isDocEmpty());
    }
};
HX_TEST(TestHX)
#include "tst_hx.moc"
