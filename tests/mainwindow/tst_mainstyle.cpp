// Style sheets of the main window's content: scale markers, repeated runs,
// every theme, and the ribbon's colours.
#include "database/CDataFile.h"
#include "mainwindow/CDedorazor.h"
#include "mainwindow/CStatusWidget.h"
#include "mainwindow/CTab.h"
#include "mainwindow/StyleScale.h"
#include "preview/CItemPreview.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "tests/common/HxTest.h"
#include "tests/mainwindow/SampleFixture.h"
#include "views/CCategoryList.h"
#include "views/CDataGridView.h"
#include "views/CListWidget.h"
#include "widgets/AweasomeTreeWidget.h"
#include "widgets/CProgressDialog.h"
#include "widgets/AweasomeDropDownList.h"
#include "widgets/AweasomePushButton.h"
#include "widgets/ScrollArea.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QToolTip>
#include <cmath>
#include <QTemporaryDir>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>

namespace {

// Every sheet under the content, keyed by object path, for comparing runs.
QStringList allSheets(QWidget* root) {
    // The root's sheet goes first and without a class name; the children follow in the order
    // findChildren gives. Entries carry the class name and no path, so only the position tells two
    // widgets of one class apart. Two lists are equal only if both runs left the same widgets, in
    // the same order, with the same sheets.
    QStringList sheets{root->styleSheet()};
    for (QWidget* w : root->findChildren<QWidget*>()) {
        sheets << QString::fromLatin1(w->metaObject()->className()) + ": " + w->styleSheet();
    }
    return sheets;
}

// WCAG contrast ratio of two colours (1 to 21).
double contrast(QRgb a, QRgb b) {
    // Relative luminance: each channel is made linear, then weighted. The weights add up to 1, so
    // white gives 1 and black 0.
    const auto luminance = [](QRgb c) {
        const auto channel = [](int v) {
            const double s = v / 255.0;
            // Very dark channels take the straight line, the rest the power curve: 10 is 0.0392
            // and still linear, 11 is 0.0431 and goes through pow.
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // Taking the larger luminance on top makes the order of the arguments irrelevant. Black on
    // white is 1.05 / 0.05 = 21, a colour on itself is 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of a tool tip shown over `widget`: its most common colour
// (the background) against the colour of its text that differs most from it.
double toolTipContrast(QWidget* widget) {
    // The widget is passed along with the position so that the tip is drawn with the style sheet
    // in force for that widget, which is what the caller wants to measure.
    QToolTip::showText(widget->mapToGlobal(QPoint(4, 4)), QStringLiteral("Price 1200 HKD"), widget);
    QWidget* tip = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // QTipLabel is private to Qt, so it is found by its class name instead of a cast. The
        // visibility test passes over a hidden tip that an earlier call may have left behind.
        if (w->inherits("QTipLabel") && w->isVisible()) {
            tip = w;
        }
    }
    if (!tip) {
        // 0 lies below 1, the lowest ratio contrast can give, so a tip that did not appear falls
        // under the caller's limit of 4.5 and is reported.
        return 0;
    }
    // The picture is taken before hideText, because the tip must still be there to be drawn.
    const QImage image = tip->grab().toImage();
    QToolTip::hideText();
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The alpha bits are forced to opaque, so pixels that differ in nothing but alpha
            // count as one colour.
            ++counts[image.pixel(x, y) | 0xFF000000];
        }
    }
    QRgb background = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    // Starts at the ratio of a colour with itself, so a tip without text yields 1.
    double best = 1;
    // Inside the border: the text.
    for (int y = 3; y < image.height() - 3; ++y) {
        // Three pixels are left out on each side, or the border's colour could pass for text. An
        // image of six pixels or fewer in either direction leaves nothing to scan and the result
        // stays 1.
        for (int x = 3; x < image.width() - 3; ++x) {
            // Smoothed edges of the letters lie between text and background and have less contrast
            // than the full strokes, so the maximum is what stands for the text colour.
            best = std::max(best, contrast(background, image.pixel(x, y)));
        }
    }
    return best;
}

} // namespace

// Tests that need a window build a fresh one, put the scale or theme into its settings and then
// run initStyle or OnApplyStyle, which carries the choice into the widgets' sheets. Some checks
// compare the sheet text, others grab the window and count pixels. What could pass from one test
// to the next is the settings file on disk, and cleanup removes it.
class TestMainStyle : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function and each data row, also after a failed one, so
    // settings saved by one run do not reach the next window. A file that does not exist makes
    // remove return false, which does no harm here.
    void cleanup() { QFile::remove(CAppSettings().settingsFilePath()); }

    // The expected size is the number in the marker times the scale: 12 x 1.25 = 15 and 22 x 1.25
    // = 27.5. The second one shows that heights keep their fraction and are not rounded to whole
    // pixels.
    void scaleMarkers_data() {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QString>("font");
        QTest::addColumn<QString>("height");
        QTest::addRow("1") << 1.0 << "font-size: 12px;" << "height: 22px;";
        QTest::addRow("1.25") << 1.25 << "font-size: 15px;" << "height: 27.5px;";
        QTest::addRow("1.5") << 1.5 << "font-size: 18px;" << "height: 33px;";
    }
    void scaleMarkers() {
        QFETCH(double, scale);
        QFETCH(QString, font);
        QFETCH(QString, height);
        // The font marker stands here twice, so replacing just the first one would fail. The
        // lower-case copy at the end must come through untouched, which pins the match to the
        // exact case.
        const QString sheet = "QTreeWidget { /*FONT_SCALE_12PX*/ } QTreeWidget::item { /*TREE_ITEM_HEIGHT_22PX*/ } "
                              "QMenu { /*FONT_SCALE_12PX*/ } /*font_scale_12px*/";
        QCOMPARE(hxstyle::replaceScaleMarkers(sheet, scale),
                 "QTreeWidget { " + font + " } QTreeWidget::item { " + height + " } QMenu { " + font +
                     " } /*font_scale_12px*/");
        // The content's own sheet takes the font marker only.
        QCOMPARE(hxstyle::replaceScaleMarkers(sheet, scale, false),
                 "QTreeWidget { " + font + " } QTreeWidget::item { /*TREE_ITEM_HEIGHT_22PX*/ } QMenu { " + font +
                     " } /*font_scale_12px*/");
    }

    void contentFontScaled() {
        CDedorazor content(nullptr);
        // The scale has to be in the settings before initStyle runs, since that is when the sheets
        // are put together.
        content.settings->uiScale = 1.5;
        content.initStyle();
        QVERIFY(!content.styleSheet().isEmpty());
        QVERIFY(!content.styleSheet().contains("/*FONT_SCALE_12PX*/"));
        // The theme's own sheet decides whether there is anything to scale: only when it holds the
        // marker must the result show 12 x 1.5 = 18 px.
        if (content.settings->style->dialogSheet.contains("/*FONT_SCALE_12PX*/"))
            QVERIFY(content.styleSheet().contains("font-size: 18px;"));
    }

    // The sheets after the first initStyle are the yardstick for the second. A step that appended
    // to a sheet instead of replacing it, or that added another child widget, would make the two
    // lists differ.
    void repeatedRunsGiveTheSameSheets() {
        CDedorazor content(nullptr);
        content.settings->style->setGlobalStyle(2);
        content.initStyle();
        const QStringList first = allSheets(&content);
        content.initStyle();
        QCOMPARE(allSheets(&content), first);
        // The progress box keeps its one Cancel button, restyled in place.
        QCOMPARE(content.loadingBarData->findChildren<QPushButton*>().size(), 1);
        // The button ends 5 px from the right edge (165 + 80 = 245 of 250) and 27 px above the
        // bottom (60 + 23 = 83 of 110), and two runs of initStyle must leave it there.
        QCOMPARE(content.loadingBarData->size(), QSize(250, 110));
        QCOMPARE(content.loadingBarData->findChild<QPushButton*>()->geometry(), QRect(165, 60, 80, 23));
        // The tree panel's grey rules are there once, not once per run.
        const QString sort = content.catList->m_pSortButton->styleSheet();
        // The count is taken after two runs, so a rule that is appended on each run would show up
        // as 2.
        QCOMPARE(sort.count("CCategoryList QPushButton[willBeStillGray=\"true\"] {"), 1);
        // The selector above matches on this dynamic property. One that was not set reads as an
        // invalid variant, for which toBool gives false, so a lost property fails here.
        QVERIFY(content.catList->pExpand->property("willBeStillGray").toBool());
        QVERIFY(content.listWidget->gridView->verticalScrollBar()->property("scroll_idProperty").toBool());
    }

    // At scale 1.5 the tree rows are 33 px, the header font 18 px and the
    // header at least 37 px high.
    void scaledTreeAndHeader() {
        CDedorazor content(nullptr);
        content.settings->uiScale = 1.5;
        content.initStyle();
        QVERIFY(!content.catList->tree->styleSheet().contains("/*TREE_ITEM_HEIGHT_22PX*/"));
        // The grid takes the same font marker as the rest: 12 x 1.5 = 18.
        QVERIFY(content.listWidget->gridView->styleSheet().contains("font-size: 18px;"));
        QCOMPARE(content.listWidget->gridView->horizontalHeader()->minimumHeight(), 37);
        QCOMPARE(content.listWidget->gridView->getRowsHeight(), 96);
    }

    // The window is shown and each theme is drawn on two of the top bar's pages, because Qt parses
    // a widget's sheet when it has to apply it, and the warnings come at that moment rather than
    // when the text is set.
    void everyThemeParses() {
        CDedorazor content(nullptr);
        content.resize(1200, 700);
        content.show();
        CAppStyle* style = content.settings->style.get();
        for (int n = 0; n < style->themes.size(); ++n) {
            // A new counter for each pass, made before the theme is chosen, ties a warning to the
            // theme that caused it.
            hxtest::WarningCounter warnings;
            style->setGlobalStyle(n);
            content.initStyle();
            content.showMainMenuTopBarTab_home();
            content.grab();
            content.showDatabaseManagerTopBar();
            content.grab();
            // The theme's name is the failure message. value() gives an empty name instead of
            // failing when the list of names is shorter than the list of themes.
            QVERIFY2(warnings.count() == 0, qPrintable(style->themeNames.value(n)));
        }
    }

    // The statistics open on their chart at every text scale: where the
    // panel is shorter than the pane, the bars and the captions below them
    // are in sight without scrolling, and stay so when the panel shrinks:
    // with the window made shorter, then with the divider above the panel
    // dragged down until the panel is shorter than the chart at every scale.
    void statisticsOpenOnTheirChart_data() {
        QTest::addColumn<double>("scale");
        QTest::addRow("Normal") << 1.0;
        QTest::addRow("Large") << 1.5;
        QTest::addRow("Big") << 2.0;
    }
    void statisticsOpenOnTheirChart() {
        QFETCH(double, scale);
        // Declared before the window and so destroyed after it: the folder with the opened copy
        // outlives the window that uses it.
        QTemporaryDir dir;
        QVERIFY(!samplefixture::copySample("Coins.hx", dir.path()).isEmpty());
        CDedorazor content(nullptr);
        content.settings->backupCount = 0;
        content.settings->uiScale = scale;
        content.resize(1000, 640);
        content.show();
        // OnOpenDoc is given no file name, so folder and name have to be in the data file before
        // the call.
        content.datafile->setCFilePath(dir.path());
        content.datafile->setCFileName("Coins.hx");
        content.OnOpenDoc(true);
        QVERIFY(!content.datafile->isDocEmpty());
        CItemPreview* preview = content.itemPreview;
        struct Step {
            int windowHeight;
            int panelHeight; // set with the divider; 0: as the window leaves it
        };
        // The steps run on one window and build on each other: opened at 640, shortened to 540,
        // then the panel alone squeezed to 160. The order matters, since the later steps test what
        // shrinking does to a chart that is already open.
        for (const Step step : {Step{640, 0}, Step{540, 0}, Step{540, 160}}) {
            content.resize(1000, step.windowHeight);
            // The window system may deliver a resize late, so the size is waited for instead of
            // compared at once.
            QTRY_COMPARE(content.size(), QSize(1000, step.windowHeight));
            // The statistics are opened in the first step only. Opening them again later would
            // hide a chart that had slipped out of sight while the panel shrank. invokeMethod
            // finds the slot by name and returns false if there is none.
            if (step.windowHeight == 640) {
                QVERIFY(QMetaObject::invokeMethod(&content, "OnStat"));
            }
            if (step.panelHeight > 0) {
                const QList<int> sizes = content.pRightSplitter->sizes();
                QCOMPARE(content.pRightSplitter->orientation(), Qt::Vertical);
                // The total of the two sizes is kept, so the splitter has no reason to rescale
                // them: 300 and 200 become 340 and 160.
                content.pRightSplitter->setSizes({sizes.at(0) + sizes.at(1) - step.panelHeight, step.panelHeight});
                // A splitter respects the minimum sizes of its widgets and may grant less than was
                // asked for, so the height is checked before the pixels are judged.
                QCOMPARE(preview->height(), step.panelHeight);
            }
            // Lets layout and scroll events that are still queued take effect before the viewport
            // is measured and grabbed.
            QCoreApplication::processEvents();
            QWidget* area = preview->statsScrollArea->viewport();
            if (scale > 1 || step.panelHeight > 0) { // the pane is taller than the panel: it scrolls
                QVERIFY2(preview->statsView->height() > area->height(), qPrintable(QString::number(area->height())));
            }
            const QImage shown = area->grab().toImage();
            int blue = 0;
            int lowestBlue = -1;
            int textBelow = 0;
            for (int y = 0; y < shown.height(); ++y) {
                for (int x = 0; x < shown.width(); ++x) {
                    const QColor c = shown.pixelColor(x, y);
                    // A bar pixel is strongly blue and clearly more blue than red: (80, 120, 200)
                    // counts, since 200 is above 150 and above 140. White fails the second test,
                    // as 255 is not above 315.
                    if (c.blue() > 150 && c.blue() > c.red() + 60) {
                        ++blue;
                        // Rows are scanned from the top down, so the last value written is the
                        // lowest row with a bar pixel.
                        lowestBlue = y;
                    }
                }
            }
            // Captions are looked for below the bars only. Without the test for lowestBlue >= 0 a
            // picture with no bars would start at row 0 and count all its dark text as captions.
            for (int y = lowestBlue + 1; lowestBlue >= 0 && y < shown.height(); ++y) {
                for (int x = 0; x < shown.width(); ++x) {
                    textBelow += qGray(shown.pixel(x, y)) < 80 ? 1 : 0;
                }
            }
            const QString seen = QStringLiteral("window %1 px high, panel %2 px: %3 bar pixels, %4 caption pixels "
                                                "below them")
                                     .arg(step.windowHeight)
                                     .arg(preview->height())
                                     .arg(blue)
                                     .arg(textBelow);
            QVERIFY2(blue > 1000 && textBelow > 100, qPrintable(seen));
        }
    }


    // Tool tips are readable (contrast at least 4.5:1) in every theme, over
    // each part of the window: the ribbon, the left bar, the tree, the grid,
    // the preview and the status line.
    void toolTipsReadableInEveryTheme() {
        QTemporaryDir dir;
        auto content = samplefixture::openSampleWindow("Coins.hx", dir.path());
        QVERIFY(content && !content->datafile->isDocEmpty());
        AweasomePushButton* leftButton = nullptr;
        for (AweasomePushButton* b : content->findChildren<AweasomePushButton*>()) {
            // The first visible button outside the ribbon with a small x is taken for the left
            // bar. x() is relative to the button's parent, not to the window.
            if (!leftButton && b->isVisible() && !content->pTab->isAncestorOf(b) && b->x() < 80) {
                leftButton = b;
            }
        }
        QVERIFY(leftButton);
        // For the tree and the grid the viewport is used, since that is the widget under the mouse
        // there and the one a tip would be shown for.
        const QList<QPair<QString, QWidget*>> parts{{"ribbon", content->pTab},
                                                     {"left bar", leftButton},
                                                     {"tree", content->catList->tree->viewport()},
                                                     {"grid", content->listWidget->gridView->viewport()},
                                                     {"preview", content->itemPreview},
                                                     {"status line", content->pStatusWidget}};
        CAppStyle* style = content->settings->style.get();
        QStringList unreadable;
        for (int n = 0; n < style->themes.size(); ++n) {
            // The same window goes through the themes one after the other, so this also covers
            // switching from one theme to the next.
            content->OnApplyStyle(n, true);
            for (const auto& part : parts) {
                const double ratio = toolTipContrast(part.second);
                // Poor ratios are collected instead of ending the test, so one run names each
                // theme and part that falls short.
                if (ratio < 4.5) {
                    unreadable << QStringLiteral("%1 over the %2: %3").arg(style->themeNames.value(n), part.first)
                                      .arg(ratio, 0, 'f', 1);
                }
            }
        }
        QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join("; ")));
    }

    void contentHostAndRibbonSheets() {
        CDedorazor content(nullptr);
        CAppStyle* style = content.settings->style.get();
        style->setGlobalStyle(1);
        content.initStyle();
        // An exact comparison: the tab bar's sheet comes first and the button rule directly after
        // it, with nothing between or behind.
        QCOMPARE(content.pTab->styleSheet(), style->sheetFor(WT_TAB_BAR) + style->buttonRule());
        // The * selector matches tool tips too, so the sheet needs its own QToolTip rule to keep
        // them black on white. The text is compared whole, and a changed blank is enough to fail.
        const QString host = "* { background-color: " +
                             AweasomePushButton::colorRgbStr(style->generateStyleColor("444444", 0)) +
                             "; } QToolTip { color: #000; background-color: #fff; border: 1px solid gray; }";
        QVERIFY(content.findChildren<QWidget*>().size() > 0);
        bool found = false;
        for (QWidget* w : content.findChildren<QWidget*>())
            found = found || w->styleSheet() == host;
        QVERIFY(found);
    }

    // The white theme recolours from a light blue, any other from grey.
    void ribbonGlyphColour_data() {
        QTest::addColumn<bool>("white");
        QTest::addRow("themed") << false;
        QTest::addRow("white theme") << true;
    }
    void ribbonGlyphColour() {
        QFETCH(bool, white);
        CDedorazor content(nullptr);
        CAppStyle* style = content.settings->style.get();
        style->setGlobalStyle(3);
        // Only the base colour is overridden; the chosen theme stays number 3.
        if (white) style->currentColor = QColor("#ffffff");
        // Both cases derive the glyph colour from 777777. The white case passes its light blue
        // base in, the other uses the base the style holds at this moment.
        const QColor expected = white ? CAppStyle::generateStyleColor(QColor("#c8dcff"), "777777", 0)
                                      : style->generateStyleColor("777777", 0);
        // Read before initStyle runs, because the last check wants to show that the run leaves the
        // title's icon colour alone while its text colour changes.
        const QColor titleGlyph = content.pTab->m_pReportList->getTitleBtn()->getIconColor();
        content.initStyle();
        CTab* tab = content.pTab;
        for (AweasomePushButton* b : {tab->m_pRefreshButton, tab->m_pPrintButton, tab->m_pTrashButton,
                                      tab->m_pAboutButton}) {
            QCOMPARE(b->getIconColor(), expected);
            QCOMPARE(b->getTextColor(), expected);
        }
        QCOMPARE(tab->m_pReportList->getTitleBtn()->getTextColor(), expected);
        QCOMPARE(tab->m_pReportList->getTitleBtn()->getIconColor(), titleGlyph);
    }

    // Each ribbon page, with a database open, in a grey and a blue theme:
    // its glyphs are drawn in the theme's glyph colour on the white bar.
    // HX_SHOTS names a folder for the window's pictures, to look at.
    void ribbonPagesDrawn_data() {
        QTest::addColumn<int>("theme");
        QTest::addColumn<QString>("page");
        // Two themes times five pages give ten rows, each with a window of its own.
        for (int theme : {0, 2}) {
            for (const char* page : {"home", "file", "tools", "setting", "help"}) {
                QTest::addRow("theme %d, %s", theme, page) << theme << QString(page);
            }
        }
    }
    void ribbonPagesDrawn() {
        QFETCH(int, theme);
        QFETCH(QString, page);
        QTemporaryDir dir;
        const QString file = samplefixture::copySample("Coins.hx", dir.path());
        QVERIFY(!file.isEmpty());
        CDedorazor content(nullptr);
        content.settings->backupCount = 0;
        content.resize(1280, 720);
        content.show();
        content.datafile->setCFilePath(dir.path());
        content.datafile->setCFileName("Coins.hx");
        content.OnOpenDoc(true);
        QVERIFY(!content.datafile->isDocEmpty());
        // After opening: the database brings its own theme.
        content.OnApplyStyle(theme, true);
        QCOMPARE(content.settings->style->currentTheme, theme);
        // The page names do not line up with the method names: "tools" leads to _some and
        // "setting" to _tools. Each page in the data needs an entry here, as value() of an unknown
        // key is a null member pointer that must not be called.
        const QMap<QString, void (CDedorazor::*)()> pages{{"home", &CDedorazor::showMainMenuTopBarTab_home},
                                                          {"file", &CDedorazor::showMainMenuTopBarTab_file},
                                                          {"tools", &CDedorazor::showMainMenuTopBarTab_some},
                                                          {"setting", &CDedorazor::showMainMenuTopBarTab_tools},
                                                          {"help", &CDedorazor::showMainMenuTopBarTab_help}};
        (content.*pages.value(page))();
        QVERIFY(QTest::qWaitForWindowExposed(&content));
        QVERIFY(content.pTab->isVisible());

        const QColor glyph = content.pTab->m_pRefreshButton->getIconColor();
        // The button's colour is checked against the style first, so the pixel count below looks
        // for the right colour.
        QCOMPARE(glyph, content.settings->style->generateStyleColor("777777", 0));
        const QImage ribbon = content.pTab->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // This is the height of the grabbed image in device pixels, so it holds on a screen with a
        // pixel ratio of 1; a ratio of 2 would give 120.
        QCOMPARE(ribbon.height(), 60);
        int white = 0;
        int glyphLike = 0;
        for (int y = 0; y < ribbon.height(); ++y) {
            for (int x = 0; x < ribbon.width(); ++x) {
                const QColor c = ribbon.pixelColor(x, y);
                white += c == Qt::white ? 1 : 0;
                // The channel differences are added up to allow for smoothed edges. For a glyph of
                // (119, 119, 119) the pixel (125, 125, 125) is 18 away and counts, (130, 130, 130)
                // is 33 away and does not.
                const int d = qAbs(c.red() - glyph.red()) + qAbs(c.green() - glyph.green()) + qAbs(c.blue() - glyph.blue());
                glyphLike += d < 30 ? 1 : 0;
            }
        }
        const int pixels = ribbon.width() * ribbon.height();
        QVERIFY2(white > pixels / 2, qPrintable(QString("white %1 of %2").arg(white).arg(pixels)));
        QVERIFY2(glyphLike > 150, qPrintable(QString("glyph-coloured %1").arg(glyphLike)));
        // Without the variable no file is written. With it, theme 2 on the home page becomes
        // ribbon_2_home.png.
        if (qEnvironmentVariableIsSet("HX_SHOTS")) {
            content.grab().save(QString("%1/ribbon_%2_%3.png").arg(qEnvironmentVariable("HX_SHOTS")).arg(theme).arg(page));
        }
    }

    void marksAnOpenDatabaseModified() {
        CDedorazor content(nullptr);
        content.initStyle();
        QVERIFY(!content.datafile->localData.modified); // nothing open
        CDataFile::sdtype field;
        field.type = 3;
        field.fieldId = QStringLiteral("f0");
        // The field goes into the header before the default line is built, because the line is
        // laid out from the header.
        content.datafile->doc.docHeader.append(field);
        content.datafile->construcDataLine(content.datafile->doc.defaultLine);
        content.datafile->setCFilePath(QStringLiteral("/nowhere"));
        content.datafile->setCFileName(QStringLiteral("Open.hx"));
        // The second run is made with a field, a path and a name in place, and this time it must
        // set the modified mark that the first run left off.
        content.initStyle();
        QVERIFY(content.datafile->localData.modified);
    }
};
HX_TEST(TestMainStyle)
#include "tst_mainstyle.moc"
