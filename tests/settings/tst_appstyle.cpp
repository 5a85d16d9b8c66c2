// Colour themes, derived colours, widget styling and dialog painting.
#include "settings/CAppStyle.h"
#include "settings/ColorText.h"
#include "tests/common/HxTest.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

namespace {

using SheetMember = QString CAppStyle::sTheme::*;

// The sheets of a theme record by name, for tables and the fixture.
const QList<QPair<QString, SheetMember>>& themeSheets() {
    static const QList<QPair<QString, SheetMember>> sheets = {
        {"generalSheet", &CAppStyle::sTheme::generalSheet},
        {"dialogSheet", &CAppStyle::sTheme::dialogSheet},
        {"labelSheet", &CAppStyle::sTheme::labelSheet},
        {"mainPanelSheet", &CAppStyle::sTheme::mainPanelSheet},
        {"flatButtonSheet", &CAppStyle::sTheme::flatButtonSheet},
        {"checkListSheet", &CAppStyle::sTheme::checkListSheet},
        {"emptySheetA", &CAppStyle::sTheme::emptySheetA},
        {"emptySheetB", &CAppStyle::sTheme::emptySheetB},
        {"emptySheetC", &CAppStyle::sTheme::emptySheetC},
        {"okButtonSheet", &CAppStyle::sTheme::okButtonSheet},
        {"cancelButtonSheet", &CAppStyle::sTheme::cancelButtonSheet},
        {"plainButtonSheet", &CAppStyle::sTheme::plainButtonSheet},
        {"treeSheet", &CAppStyle::sTheme::treeSheet},
        {"tileSheet", &CAppStyle::sTheme::tileSheet},
        {"panelTitleSheet", &CAppStyle::sTheme::panelTitleSheet},
        {"yellowButtonSheet", &CAppStyle::sTheme::yellowButtonSheet},
        {"greyButtonSheet", &CAppStyle::sTheme::greyButtonSheet},
        {"tabBarSheet", &CAppStyle::sTheme::tabBarSheet},
    };
    return sheets;
}

SheetMember sheetNamed(const QString& name) {
    for (const auto& entry : themeSheets()) {
        if (entry.first == name) {
            return entry.second;
        }
    }
    return nullptr;
}

} // namespace

class TestAppStyle : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<CAppStyle> m_style = std::make_unique<CAppStyle>(hxtest::resourcesFolder());

private slots:
    void init() { m_style->setGlobalStyle(0); }

    void themeNames() {
        const QStringList expected{"Silver", "Blue", "Blue Sky", "Lavender", "Rose", "Moss", "Beige"};
        QCOMPARE(m_style->themeNames, expected);
        QCOMPARE(m_style->themes.size(), 7);
        QCOMPARE(m_style->currentTheme, 0);
        QVERIFY(!m_style->currentColor.isValid());
    }

    void everySheetParses_data() {
        QTest::addColumn<int>("theme");
        QTest::addColumn<QString>("sheet");
        for (int theme = 0; theme < 7; ++theme) {
            for (const auto& entry : themeSheets()) {
                QTest::addRow("%d %s", theme, qPrintable(entry.first)) << theme << entry.first;
            }
        }
    }
    void everySheetParses() {
        QFETCH(int, theme);
        QFETCH(QString, sheet);
        const QString text = m_style->themes.at(theme).*sheetNamed(sheet);
        hxtest::WarningCounter warnings;
        // A parent with one control of each kind the sheets address, so that
        // the sheet is parsed and matched against all of them.
        QWidget window;
        window.setStyleSheet(text);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(new QPushButton(QStringLiteral("Button"), &window));
        layout->addWidget(new QLineEdit(&window));
        layout->addWidget(new QComboBox(&window));
        layout->addWidget(new QLabel(QStringLiteral("Label"), &window));
        layout->addWidget(new QListWidget(&window));
        layout->addWidget(new QTreeWidget(&window));
        window.ensurePolished();
        window.grab();
        QCOMPARE(warnings.count(), 0);
    }
};
HX_TEST(TestAppStyle)
#include "tst_appstyle.moc"
