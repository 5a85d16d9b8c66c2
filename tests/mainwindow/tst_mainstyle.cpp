// Style sheets of the main window's content: scale markers, repeated runs,
// every theme, and the ribbon's colours.
#include "database/CDataFile.h"
#include "mainwindow/CDedorazor.h"
#include "mainwindow/CTab.h"
#include "mainwindow/StyleScale.h"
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

#include <QFile>
#include <QTemporaryDir>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>

namespace {

// Every sheet under the content, keyed by object path, for comparing runs.
QStringList allSheets(QWidget* root) {
    QStringList sheets{root->styleSheet()};
    for (QWidget* w : root->findChildren<QWidget*>()) {
        sheets << QString::fromLatin1(w->metaObject()->className()) + ": " + w->styleSheet();
    }
    return sheets;
}

} // namespace

class TestMainStyle : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QFile::remove(CAppSettings().settingsFilePath()); }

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
        content.settings->uiScale = 1.5;
        content.initStyle();
        QVERIFY(!content.styleSheet().isEmpty());
        QVERIFY(!content.styleSheet().contains("/*FONT_SCALE_12PX*/"));
        if (content.settings->style->dialogSheet.contains("/*FONT_SCALE_12PX*/"))
            QVERIFY(content.styleSheet().contains("font-size: 18px;"));
    }

    void repeatedRunsGiveTheSameSheets() {
        CDedorazor content(nullptr);
        content.settings->style->setGlobalStyle(2);
        content.initStyle();
        const QStringList first = allSheets(&content);
        content.initStyle();
        QCOMPARE(allSheets(&content), first);
        // The progress box keeps its one Cancel button, restyled in place.
        QCOMPARE(content.loadingBarData->findChildren<QPushButton*>().size(), 1);
        QCOMPARE(content.loadingBarData->size(), QSize(250, 110));
        QCOMPARE(content.loadingBarData->findChild<QPushButton*>()->geometry(), QRect(165, 60, 80, 23));
        // The tree panel's grey rules are there once, not once per run.
        const QString sort = content.catList->m_pSortButton->styleSheet();
        QCOMPARE(sort.count("CCategoryList QPushButton[willBeStillGray=\"true\"] {"), 1);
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
        QVERIFY(content.listWidget->gridView->styleSheet().contains("font-size: 18px;"));
        QCOMPARE(content.listWidget->gridView->horizontalHeader()->minimumHeight(), 37);
        QCOMPARE(content.listWidget->gridView->getRowsHeight(), 96);
    }

    void everyThemeParses() {
        CDedorazor content(nullptr);
        content.resize(1200, 700);
        content.show();
        CAppStyle* style = content.settings->style.get();
        for (int n = 0; n < style->themes.size(); ++n) {
            hxtest::WarningCounter warnings;
            style->setGlobalStyle(n);
            content.initStyle();
            content.showMainMenuTopBarTab_home();
            content.grab();
            content.showDatabaseManagerTopBar();
            content.grab();
            QVERIFY2(warnings.count() == 0, qPrintable(style->themeNames.value(n)));
        }
    }

    void contentHostAndRibbonSheets() {
        CDedorazor content(nullptr);
        CAppStyle* style = content.settings->style.get();
        style->setGlobalStyle(1);
        content.initStyle();
        QCOMPARE(content.pTab->styleSheet(), style->sheetFor(WT_TAB_BAR) + style->buttonRule());
        const QString host =
            "background-color: " + AweasomePushButton::colorRgbStr(style->generateStyleColor("444444", 0)) + ";";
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
        if (white) style->currentColor = QColor("#ffffff");
        const QColor expected = white ? CAppStyle::generateStyleColor(QColor("#c8dcff"), "777777", 0)
                                      : style->generateStyleColor("777777", 0);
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
        const QMap<QString, void (CDedorazor::*)()> pages{{"home", &CDedorazor::showMainMenuTopBarTab_home},
                                                          {"file", &CDedorazor::showMainMenuTopBarTab_file},
                                                          {"tools", &CDedorazor::showMainMenuTopBarTab_some},
                                                          {"setting", &CDedorazor::showMainMenuTopBarTab_tools},
                                                          {"help", &CDedorazor::showMainMenuTopBarTab_help}};
        (content.*pages.value(page))();
        QVERIFY(QTest::qWaitForWindowExposed(&content));
        QVERIFY(content.pTab->isVisible());

        const QColor glyph = content.pTab->m_pRefreshButton->getIconColor();
        QCOMPARE(glyph, content.settings->style->generateStyleColor("777777", 0));
        const QImage ribbon = content.pTab->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(ribbon.height(), 60);
        int white = 0;
        int glyphLike = 0;
        for (int y = 0; y < ribbon.height(); ++y) {
            for (int x = 0; x < ribbon.width(); ++x) {
                const QColor c = ribbon.pixelColor(x, y);
                white += c == Qt::white ? 1 : 0;
                const int d = qAbs(c.red() - glyph.red()) + qAbs(c.green() - glyph.green()) + qAbs(c.blue() - glyph.blue());
                glyphLike += d < 30 ? 1 : 0;
            }
        }
        const int pixels = ribbon.width() * ribbon.height();
        QVERIFY2(white > pixels / 2, qPrintable(QString("white %1 of %2").arg(white).arg(pixels)));
        QVERIFY2(glyphLike > 150, qPrintable(QString("glyph-coloured %1").arg(glyphLike)));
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
        content.datafile->doc.docHeader.append(field);
        content.datafile->construcDataLine(content.datafile->doc.defaultLine);
        content.datafile->setCFilePath(QStringLiteral("/nowhere"));
        content.datafile->setCFileName(QStringLiteral("Open.hx"));
        content.initStyle();
        QVERIFY(content.datafile->localData.modified);
    }
};
HX_TEST(TestMainStyle)
#include "tst_mainstyle.moc"
