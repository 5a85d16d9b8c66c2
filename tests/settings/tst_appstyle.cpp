// Colour themes, derived colours, widget styling and dialog painting.
#include "settings/CAppStyle.h"
#include "settings/ColorText.h"
#include "tests/common/HxTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyleOptionButton>
#include <QStyleOptionViewItem>
#include <QSet>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

namespace {

using SheetMember = QString CAppStyle::sTheme::*;

// The sheets of a theme record by name, for tables and the fixture.
const QList<QPair<QString, SheetMember>>& themeSheets() {
    // Row names and fixture headings use these names, so each string must spell its member
    // exactly. A sheet added to sTheme is parsed, compared with the fixture and checked in the
    // derived themes only once it has an entry here.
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

// Gives a null member pointer for an unknown name. Applying that with .* is undefined behaviour,
// so a caller whose name does not come from themeSheets() has to test the result first, as
// baseSheetsMatchFixture does.
SheetMember sheetNamed(const QString& name) {
    for (const auto& entry : themeSheets()) {
        if (entry.first == name) {
            return entry.second;
        }
    }
    return nullptr;
}

// One rule per entry, with the blanks whose spelling does not matter
// dropped: the form the fixture is written in.
QStringList normalisedRules(QString sheet) {
    // The rules come back in sheet order, since order matters in a style sheet. For example
    // "QLabel  { color : red; }" becomes "QLabel{color:red;}".
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    static const QRegularExpression punctuation(QStringLiteral(" ?([{};:,()]) ?"));
    QStringList rules;
    const QStringList pieces = sheet.split(QLatin1Char('}'));
    // Splitting drops the closing braces, so each one is put back. The last piece is whatever
    // follows the final brace, which is why the loop stops one short: "a{}b{}" splits into "a{",
    // "b{" and an empty piece, giving two rules.
    for (int i = 0; i + 1 < pieces.size(); ++i) {
        QString rule = pieces.at(i) + QLatin1Char('}');
        // Runs of blanks must shrink to one space first, because the punctuation pattern removes
        // at most one space on either side.
        rule.replace(blanks, QStringLiteral(" "));
        rule = rule.trimmed();
        rule.replace(punctuation, QStringLiteral("\\1"));
        rules << rule;
    }
    // Text after the last closing brace is kept as an entry of its own, so a sheet with a cut-off
    // rule cannot compare equal to a complete one.
    if (!pieces.isEmpty() && !pieces.last().trimmed().isEmpty()) {
        rules << QStringLiteral("unterminated: ") + pieces.last();
    }
    return rules;
}

// The base theme's sheets as written down independently of the code.
QMap<QString, QStringList> fixtureSheets() {
    QMap<QString, QStringList> sheets;
    QFile file(hxtest::dataFolder() + QStringLiteral("fixtures/silver_sheets.txt"));
    // A file that cannot be opened gives an empty map; the size check in
    // baseSheetsMatchFixture_data turns that into a failure.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return sheets;
    }
    QString current;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        // Lines beginning with '#' are comments here, so a rule whose selector starts with '#'
        // could not be written at the start of a fixture line.
        if (line.startsWith(QLatin1Char('#')) || line.isEmpty()) {
            continue;
        }
        if (line.startsWith(QLatin1String("== "))) {
            current = line.mid(3);
            // The lookup alone inserts an empty list, so a heading with no rules below it still
            // becomes a key and gets a test row that expects zero rules.
            sheets[current];
        } else {
            sheets[current] << line;
        }
    }
    return sheets;
}

// A widget whose background and grip come from drawMainDlg.
class PaintedDialog : public QWidget {
public:
    // Only a reference to the style is kept, so the style must outlive the widget. The size is
    // fixed at 60 x 40 because drawMainDlg samples single pixels measured from the edges.
    PaintedDialog(const CAppStyle& style, DialogsID dialog, bool grip)
        : m_style(style), m_dialog(dialog), m_grip(grip) {
        resize(60, 40);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        m_style.drawMainDlg(painter, this, m_dialog, m_grip);
        // The painter's state has to be read here, after drawMainDlg and before the painter ends
        // with this function. It shows what drawMainDlg leaves set on a painter it was handed.
        penAfter = painter.pen().color();
        antialiasedAfter = painter.testRenderHint(QPainter::Antialiasing);
    }

public:
    // Filled by paintEvent, so these two mean nothing until the widget has been grabbed.
    QColor penAfter;
    bool antialiasedAfter = false;

private:
    const CAppStyle& m_style;
    DialogsID m_dialog;
    bool m_grip;
};

// QColor's own comparison also looks at the colour model, so an HSL colour and an RGB colour that
// show the same would differ. Comparing the packed 8-bit channels avoids that.
QRgb rgbOf(const QColor& color) {
    return color.rgba();
}

// The same colour as theme 1. Its HSL hue is 218 and its HSV saturation is (255 - 200) * 255 / 255
// = 55, the pair that recurs in the expected values below.
const QColor kBlue(200, 220, 255);

// Where a check box or radio button takes its sheet from, as in the windows:
// a sheet of its own (widget kind 18), its dialog's sheet, or its dialog's
// sheet through a transparent panel with the label sheet (the image
// editor's pages).
enum ToggleSheet { OwnSheet, DialogSheet, PanelInDialog };

// A check box or radio button on a white page, styled as given.
struct StyledToggle {
    // The page owns the button, directly or through the panel, so the raw pointer stays valid for
    // as long as the struct lives.
    QWidget page;
    QAbstractButton* button = nullptr;
    bool radio = false;

    StyledToggle(const CAppStyle& style, bool radioButton, ToggleSheet sheet, bool checked) : radio(radioButton) {
        page.resize(160, 40);
        QWidget* parent = &page;
        if (sheet == OwnSheet) {
            // The white page matters to the checks: circleOutlined and boxOutlined look for pixels
            // that stand out from white.
            page.setStyleSheet(QStringLiteral("QWidget { background: white; }"));
        } else {
            // Set on the page, this sheet reaches the button by inheritance; in these two cases
            // the button gets no sheet of its own.
            style.setWidgetStyle(&page, DLG_TOOL, WT_DIALOG);
        }
        if (sheet == PanelInDialog) {
            parent = new QWidget(&page);
            // The panel starts at (0, 0) and fills the page, so a position inside the panel is
            // also a position in the page. indicator() relies on this when it adds only the
            // button's own position.
            parent->setGeometry(page.rect());
            style.setWidgetStyle(parent, DLG_TOOL, WT_LABEL);
        }
        if (radio) {
            button = new QRadioButton(QStringLiteral("Greyscale"), parent);
        } else {
            button = new QCheckBox(QStringLiteral("Save Position"), parent);
        }
        button->setGeometry(10, 8, 140, 22);
        if (sheet == OwnSheet) {
            style.setWidgetStyle(button, DLG_TOOL, WT_CHECK_BOX);
        }
        button->setChecked(checked);
        // The sheets must have been applied before indicator() asks the style for a rectangle,
        // otherwise the answer would come from unstyled metrics.
        page.ensurePolished();
        button->ensurePolished();
    }
    // The indicator's rectangle in the page.
    QRect indicator() const {
        // The style answers in the button's coordinates, so the result is moved by the button's
        // position to match a grab of the whole page.
        QStyleOptionButton option;
        option.initFrom(button);
        const auto element = radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator;
        return button->style()->subElementRect(element, &option, button).translated(button->pos());
    }
};

// Whether a grab shows a circle's outline in rect: at the middle of each
// side, the edge pixel or one of the two inside it differs from white.
bool circleOutlined(const QImage& image, const QRect& rect) {
    // A circle touches its bounding rectangle only near the middle of each side, so those four
    // points are examined and the corners are left alone.
    const QPoint centre = rect.center();
    const QPoint edges[] = {
        {rect.left(), centre.y()}, {rect.right(), centre.y()}, {centre.x(), rect.top()}, {centre.x(), rect.bottom()}};
    for (const QPoint& edge : edges) {
        // Subtracting the two comparisons gives the sign of the direction to the centre. For the
        // left edge this is (1, 0), for the bottom edge (0, -1).
        const QPoint inward((centre.x() > edge.x()) - (centre.x() < edge.x()),
                            (centre.y() > edge.y()) - (centre.y() < edge.y()));
        bool found = false;
        for (int i = 0; i < 3 && !found; ++i) {
            // Only greys below 215 count, so a faint tint close to white is not taken for an
            // outline. Trying three pixels allows for an outline drawn slightly inside the
            // rectangle.
            found = qGray(image.pixel(edge + i * inward)) < 215;
        }
        // One side without a dark pixel is enough to fail, so an arc or a partly clipped circle
        // does not pass.
        if (!found) {
            return false;
        }
    }
    return true;
}

} // namespace

class TestAppStyle : public QObject {
    Q_OBJECT

private:
    // One style object serves all the tests, so its images and sheets are loaded once. Tests may
    // switch the theme but must leave the theme records alone, since nothing restores those.
    std::unique_ptr<CAppStyle> m_style = std::make_unique<CAppStyle>(hxtest::resourcesFolder());

private slots:
    // Qt Test calls this before every data row, so each row starts from theme 0 whatever the
    // previous one selected. The _data functions run ahead of it and must therefore not depend on
    // the current theme.
    void init() { m_style->setGlobalStyle(0); }

    void themeNames() {
        // The order is part of the check: the other tests address themes by index, 1 being Blue
        // and 4 being Rose.
        const QStringList expected{"Silver", "Blue", "Blue Sky", "Lavender", "Rose", "Moss", "Beige"};
        QCOMPARE(m_style->themeNames, expected);
        QCOMPARE(m_style->themes.size(), 7);
        QCOMPARE(m_style->currentTheme, 0);
        // The invalid colour is what marks a theme that does not recolour; the derived colour
        // tests depend on it for Silver.
        QVERIFY(!m_style->currentColor.isValid());
    }

    void everySheetParses_data() {
        // Seven themes times 18 sheets give 126 rows. Each has its own name, such as "0
        // generalSheet", so a failure points at one sheet of one theme.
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
        // The counter has to exist before the sheet is set, because Qt reports a sheet it cannot
        // parse as a warning rather than through a return value.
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
        layout->addWidget(new QCheckBox(QStringLiteral("Check box"), &window));
        window.ensurePolished();
        // Grabbing makes the controls paint, so warnings that only arise while drawing are counted
        // as well.
        window.grab();
        QCOMPARE(warnings.count(), 0);
    }

    // The parse check above must be able to fail.
    void brokenSheetIsCounted() {
        // The second closing brace makes the sheet invalid. The warning is announced with
        // ignoreMessage so that it is expected in the log, and the counter must still see it: the
        // count has to be 1.
        hxtest::WarningCounter warnings;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Could not parse stylesheet")));
        QWidget window;
        window.setStyleSheet(QStringLiteral("QWidget { color: red; } }"));
        window.ensurePolished();
        QCOMPARE(warnings.count(), 1);
    }

    void baseSheetsMatchFixture_data() {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QStringList>("expected");
        const QMap<QString, QStringList> fixture = fixtureSheets();
        // The fixture holds the 18 sheets of a theme record plus linkButtonSheet and
        // progressBarSheet. Checking the number here also keeps an unreadable file from passing as
        // a test with no rows.
        QCOMPARE(fixture.size(), 20);
        for (auto it = fixture.cbegin(); it != fixture.cend(); ++it) {
            QTest::addRow("%s", qPrintable(it.key())) << it.key() << it.value();
        }
    }
    void baseSheetsMatchFixture() {
        QFETCH(QString, sheet);
        QFETCH(QStringList, expected);
        QString text;
        // These two sheets belong to the style object itself and not to the theme records, so
        // sheetNamed would not find them.
        if (sheet == QLatin1String("linkButtonSheet")) {
            text = m_style->linkButtonSheet;
        } else if (sheet == QLatin1String("progressBarSheet")) {
            text = m_style->progressBarSheet;
        } else {
            // A misspelt heading in the fixture ends here instead of dereferencing a null member
            // pointer on the next line.
            QVERIFY(sheetNamed(sheet));
            text = m_style->themes.at(0).*sheetNamed(sheet);
        }
        // The sheets contain the full path of the image folder, which depends on where the tests
        // run. The fixture has the marker in its place.
        text.replace(m_style->resourcesFolder + QStringLiteral("images/"), QStringLiteral("@IMG@"));
        const QStringList actual = normalisedRules(text);
        // The common part is compared before the lengths, so a mismatch shows the first rule that
        // differs and not just two numbers.
        for (int i = 0; i < qMin(actual.size(), expected.size()); ++i) {
            QCOMPARE(actual.at(i), expected.at(i));
        }
        QCOMPARE(actual.size(), expected.size());
    }

    // The prompts scale the line edits by replacing exactly this text.
    void dialogSheetLineEditFontSize() {
        const QString& sheet = m_style->themes.at(0).dialogSheet;
        // The search uses the raw sheet with its exact blanks. The fixture comparison cannot stand
        // in for this test, because normalisedRules would hide a change from "font-size: 12px;" to
        // "font-size:12px;".
        const int rule = sheet.indexOf(QLatin1String("QLineEdit {"));
        QVERIFY(rule >= 0);
        // Cuts from the selector up to the next closing brace, so a matching font size in some
        // later rule does not count.
        const QString body = sheet.mid(rule, sheet.indexOf(QLatin1Char('}'), rule) - rule);
        QVERIFY2(body.contains(QLatin1String("font-size: 12px;")), qPrintable(body));
    }

    void derivedThemesRecolourTheBase() {
        const CAppStyle::sTheme& base = m_style->themes.at(0);
        QVERIFY(base.keepColours);
        QCOMPARE(base.valuePercent, 0);
        // These four are copied unchanged into every derived theme; the remaining sheets have to
        // equal the base sheet passed through genStyle with the theme's colour and percent 0.
        const QStringList fixedSheets{"okButtonSheet", "cancelButtonSheet", "yellowButtonSheet", "greyButtonSheet"};
        for (int n = 1; n < 7; ++n) {
            const CAppStyle::sTheme& theme = m_style->themes.at(n);
            QVERIFY(!theme.keepColours);
            QCOMPARE(theme.valuePercent, 0);
            for (const auto& entry : themeSheets()) {
                const QString expected = fixedSheets.contains(entry.first)
                                             ? base.*entry.second
                                             : CAppStyle::genStyle(base.*entry.second, theme.color, 0);
                QVERIFY2(theme.*entry.second == expected, qPrintable(entry.first));
            }
            QVERIFY(theme.emptySheetA.isEmpty());
            // Without this the loop above would also pass if genStyle returned its input
            // untouched.
            QVERIFY(theme.generalSheet != base.generalSheet);
        }
    }

    void themeColours_data() {
        QTest::addColumn<int>("theme");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<int>("hue");
        QTest::addColumn<int>("saturation"); // -1: whatever Qt computes
        // Silver's colour is invalid, and an invalid QColor answers 0 for both hue and saturation.
        QTest::addRow("Silver") << 0 << QColor() << 0 << 0;
        QTest::addRow("Blue") << 1 << kBlue << 218 << 55;
        QTest::addRow("Blue Sky") << 2 << QColor(99, 188, 249) << 204 << 154;
        QTest::addRow("Lavender") << 3 << QColor(204, 185, 240) << 260 << 58;
        QTest::addRow("Rose") << 4 << QColor(255, 213, 236) << 327 << 42;
        // The saturation works out at (237 - 204) * 255 / 237, about 35.5, and is left unchecked
        // through the -1.
        QTest::addRow("Moss") << 5 << QColor(204, 237, 224) << 156 << -1;
        QTest::addRow("Beige") << 6 << QColor(233, 213, 192) << 30 << 45;
    }
    void themeColours() {
        QFETCH(int, theme);
        QFETCH(QColor, color);
        QFETCH(int, hue);
        QFETCH(int, saturation);
        const QColor actual = m_style->themes.at(theme).color;
        QCOMPARE(actual, color);
        QCOMPARE(actual.hslHue(), hue);
        if (saturation >= 0) {
            // HSV saturation is read although the hue is HSL, because the derived colours combine
            // exactly these two. For Blue the HSV value is 55, while its HSL saturation would be
            // 255.
            QCOMPARE(actual.hsvSaturation(), saturation);
        }
    }

    void setGlobalStyle_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("expected");
        QTest::addRow("Silver") << 0 << 0;
        QTest::addRow("Blue") << 1 << 1;
        QTest::addRow("Beige") << 6 << 6;
        // An index outside 0 to 6 selects theme 0; it does not keep the theme that was active.
        QTest::addRow("below range") << -1 << 0;
        QTest::addRow("one past the end") << 7 << 0;
        QTest::addRow("far out") << 1000 << 0;
    }
    void setGlobalStyle() {
        QFETCH(int, index);
        QFETCH(int, expected);
        // Starting from theme 3 gives the rows that expect 0 their meaning: they would fail if a
        // bad index were merely ignored.
        m_style->setGlobalStyle(3);
        m_style->setGlobalStyle(index);
        QCOMPARE(m_style->currentTheme, expected);
        const CAppStyle::sTheme& theme = m_style->themes.at(expected);
        QCOMPARE(m_style->currentColor, theme.color);
        // The style keeps the selected theme's sheets in members of its own, so switching has to
        // refresh each of them along with currentTheme and currentColor.
        QCOMPARE(m_style->generalSheet, theme.generalSheet);
        QCOMPARE(m_style->dialogSheet, theme.dialogSheet);
        QCOMPARE(m_style->tileSheet, theme.tileSheet);
        QCOMPARE(m_style->treeSheet, theme.treeSheet);
        QCOMPARE(m_style->panelTitleSheet, theme.panelTitleSheet);
        QCOMPARE(m_style->okButtonSheet, theme.okButtonSheet);
    }

    void derivedColours_data() {
        // The call column chooses the function under test. Rows with "update" ignore hex and
        // percent, and rows with "current" ignore the input colour.
        QTest::addColumn<int>("theme");
        QTest::addColumn<QString>("call");
        QTest::addColumn<QColor>("input");
        QTest::addColumn<QString>("hex");
        QTest::addColumn<int>("percent");
        QTest::addColumn<QColor>("expected");
        // updateColor(QColor): the mean of red, green and blue as lightness.
        QTest::addRow("Blue: red") << 1 << "update" << QColor(255, 0, 0) << "" << 0
                                   << QColor::fromHsl(218, 55, 85, 255);
        // The mean is (30 + 60 + 90) / 3 = 60, and the input's alpha of 40 is replaced by 255.
        QTest::addRow("Blue: alpha dropped")
            << 1 << "update" << QColor(30, 60, 90, 40) << "" << 0 << QColor::fromHsl(218, 55, 60, 255);
        QTest::addRow("Rose: grey") << 4 << "update" << QColor(128, 128, 128) << "" << 0
                                    << QColor::fromHsl(327, 42, 128, 255);
        // At lightness 255 the hue and saturation no longer show, so white comes out white under a
        // coloured theme.
        QTest::addRow("Beige: white stays white")
            << 6 << "update" << QColor(Qt::white) << "" << 0 << QColor::fromHsl(30, 45, 255, 255);
        // With no theme colour the input is handed back as it is, so here the alpha of 40
        // survives, unlike in the coloured themes.
        QTest::addRow("Silver: unchanged, alpha too")
            << 0 << "update" << QColor(10, 20, 30, 40) << "" << 0 << QColor(10, 20, 30, 40);
        // generateStyleColor(base, hex, percent)
        QTest::addRow("HSL with percent 0")
            << 0 << "base" << kBlue << "AAAAAA" << 0 << QColor::fromHsl(218, 55, 170, 255);
        // A percent other than 0 changes the model as well as the brightness: AA is 170, half of
        // it is 85, and that becomes the value of an HSV colour instead of the lightness of an HSL
        // one.
        QTest::addRow("HSV with percent 50")
            << 0 << "base" << kBlue << "AAAAAA" << 50 << QColor::fromHsv(218, 55, 85, 255);
        // The channels are 96, 134 and 197, with the sum 427; 427 / 3 is cut to 142.
        QTest::addRow("mean in integer division")
            << 0 << "base" << kBlue << "6086C5" << 0 << QColor::fromHsl(218, 55, 142, 255);
        QTest::addRow("lowercase hex") << 0 << "base" << kBlue << "aaaaaa" << 0 << QColor::fromHsl(218, 55, 170, 255);
        // Unreadable digits count as 0, so the result has lightness 0 and not an invalid colour.
        QTest::addRow("not a number is black")
            << 0 << "base" << kBlue << "zzzzzz" << 0 << QColor::fromHsl(218, 55, 0, 255);
        // An invalid base has no hue to lend, so the mean goes into all three channels.
        QTest::addRow("invalid base gives grey") << 0 << "base" << QColor() << "AAAAAA" << 0 << QColor(170, 170, 170);
        // generateStyleColor(hex, percent) takes the current theme colour.
        QTest::addRow("Silver current: grey") << 0 << "current" << QColor() << "AAAAAA" << 0 << QColor(170, 170, 170);
        // 88 is 136 in decimal, used as lightness with Lavender's hue 260 and saturation 58.
        QTest::addRow("Lavender current")
            << 3 << "current" << QColor() << "888888" << 0 << QColor::fromHsl(260, 58, 136, 255);
    }
    void derivedColours() {
        QFETCH(int, theme);
        QFETCH(QString, call);
        QFETCH(QColor, input);
        QFETCH(QString, hex);
        QFETCH(int, percent);
        QFETCH(QColor, expected);
        m_style->setGlobalStyle(theme);
        QColor actual;
        if (call == QLatin1String("update")) {
            actual = m_style->updateColor(input);
        } else if (call == QLatin1String("base")) {
            actual = CAppStyle::generateStyleColor(input, hex, percent);
        } else {
            actual = m_style->generateStyleColor(hex, percent);
        }
        // The expected values are built in HSL or HSV, so the comparison goes through rgbOf;
        // comparing the QColor objects would also compare their colour models.
        QCOMPARE(rgbOf(actual), rgbOf(expected));
        QCOMPARE(actual.alpha(), expected.alpha());
    }

    void genStyle_data() {
        QTest::addColumn<QColor>("base");
        QTest::addColumn<int>("percent");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("expected");
        // name() writes lowercase "#rrggbb", which is why the expected sheets are in lowercase
        // even where the input was not.
        const QString grey170 = QColor::fromHsl(218, 55, 170).name();
        // Only what follows a '#' is rewritten. Named colours such as white and transparent pass
        // through.
        QTest::addRow("no colour") << kBlue << 0 << "QWidget { color: white; background: transparent; }"
                                   << "QWidget { color: white; background: transparent; }";
        QTest::addRow("white") << kBlue << 0 << "a { color: #FFFFFF; }"
                               << "a { color: #ffffff; }";
        QTest::addRow("black") << kBlue << 0 << "a { color: #000000; }"
                               << "a { color: #000000; }";
        QTest::addRow("grey takes the hue")
            << kBlue << 0 << "a { color: #AAAAAA; }" << QStringLiteral("a { color: %1; }").arg(grey170);
        QTest::addRow("same colour twice") << kBlue << 0 << "#AAAAAA #aaaaaa" << grey170 + ' ' + grey170;
        QTest::addRow("percent 50") << kBlue << 50 << "#AAAAAA" << QColor::fromHsv(218, 55, 85).name();
        // 6086C5 has the mean 142, which is 8e in hexadecimal, repeated for the three channels.
        QTest::addRow("invalid base gives grey") << QColor() << 0 << "b: #6086C5;"
                                                 << "b: #8e8e8e;";
        // The six characters after a '#' are consumed whatever they are. Here all six z are
        // replaced by black's digits and only the X remains.
        QTest::addRow("not hex still eats six") << kBlue << 0 << "#zzzzzzX"
                                                << "#000000X";
        // Only four characters follow the '#', so the rest of the text is swallowed, closing brace
        // included. A '#' in a sheet must therefore always be followed by six digits; the short
        // three-digit form does not work.
        QTest::addRow("short at the end") << kBlue << 0 << "x #1; }"
                                          << "x #000000";
        // Too few digits give black even when the ones present are valid.
        QTest::addRow("two hex digits then the end") << kBlue << 0 << "x#12"
                                                     << "x#000000";
        // The blank counts as one of the six, so "12 abc" is taken as a unit and rejected as a
        // whole.
        QTest::addRow("hex cut by a blank") << kBlue << 0 << "#12 abcX"
                                            << "#000000X";
        // Number parsers in the manner of strtol accept a 0x prefix in base 16, so this row and
        // the next pin down that the conversion is stricter: all six characters must be hex
        // digits.
        QTest::addRow("a 0x prefix is no colour") << kBlue << 0 << "#0xAAAAX"
                                                  << "#000000X";
        QTest::addRow("a leading blank is no colour") << kBlue << 0 << "# AAAAAX"
                                                      << "#000000X";
        // Neighbouring text such as "stop:0.5" must survive between several colours, and equal
        // channels keep their value when the base is invalid: EE stays ee.
        QTest::addRow("gradient stops") << QColor() << 0 << "stop:0 #EEEEEE, stop:0.5 #FFFFFF stop:1 #F2F2F2"
                                        << "stop:0 #eeeeee, stop:0.5 #ffffff stop:1 #f2f2f2";
    }
    void genStyle() {
        QFETCH(QColor, base);
        QFETCH(int, percent);
        QFETCH(QString, sheet);
        QFETCH(QString, expected);
        QCOMPARE(CAppStyle::genStyle(sheet, base, percent), expected);
    }

    void updateSheet() {
        const QString sheet = QStringLiteral("QWidget { background: #6086C5; color: #FFFFFF; }");
        // In Silver the sheet comes back character for character, uppercase digits included, so
        // genStyle is not applied at all.
        QCOMPARE(m_style->updateColor(sheet), sheet);
        // updateColorIgnore recolours even in Silver. Since the theme colour is invalid there, the
        // result is grey: 6086C5 turns into 8e8e8e.
        QCOMPARE(m_style->updateColorIgnore(sheet), QStringLiteral("QWidget { background: #8e8e8e; color: #ffffff; }"));
        // With a coloured theme the two functions agree, so they differ only in the theme that
        // keeps its colours.
        m_style->setGlobalStyle(1);
        QCOMPARE(m_style->updateColor(sheet), CAppStyle::genStyle(sheet, kBlue, 0));
        QCOMPARE(m_style->updateColorIgnore(sheet), CAppStyle::genStyle(sheet, kBlue, 0));
    }

    void buttonRule_data() {
        QTest::addColumn<int>("theme");
        QTest::addColumn<QString>("normal");
        QTest::addColumn<QString>("hover");
        QTest::addColumn<QString>("pressed");
        // The three states use the greys 170, 136 and 102. In Blue these same numbers become the
        // lightness of a colour with hue 218 and saturation 55.
        QTest::addRow("Silver") << 0 << "rgb(170, 170, 170)"
                                << "rgb(136, 136, 136)"
                                << "rgb(102, 102, 102)";
        QTest::addRow("Blue") << 1 << colorRgbStr(QColor::fromHsl(218, 55, 170))
                              << colorRgbStr(QColor::fromHsl(218, 55, 136))
                              << colorRgbStr(QColor::fromHsl(218, 55, 102));
    }
    void buttonRule() {
        QFETCH(int, theme);
        QFETCH(QString, normal);
        QFETCH(QString, hover);
        QFETCH(QString, pressed);
        m_style->setGlobalStyle(theme);
        // The comparison is exact, runs of blanks included. setWidgetStyle appends this text to
        // the sheet it sets, so a change here shows up in the sheet of nearly every styled widget.
        const QString expected = " QPushButton { color: white; background: " + normal +
                                 ";  border-radius: 2px; }             QPushButton:hover { background: " + hover +
                                 "; border-radius: 2px; }              QPushButton:pressed { background: " + pressed +
                                 ";  }";
        QCOMPARE(m_style->buttonRule(), expected);
    }

    void colorRgbStrText() {
        // The alpha of 7 is left out, because the rgb() notation has no place for it. An invalid
        // colour reads as black.
        QCOMPARE(colorRgbStr(QColor(1, 22, 255, 7)), QStringLiteral("rgb(1, 22, 255)"));
        QCOMPARE(colorRgbStr(QColor()), QStringLiteral("rgb(0, 0, 0)"));
    }

    void setWidgetStyle_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("sheet"); // empty: the widget keeps its own
        const QString general = QStringLiteral("generalSheet");
        const QString mainPanel = QStringLiteral("mainPanelSheet");
        const QString dialog = QStringLiteral("dialogSheet");
        // The kind is stored as a plain int so that the last two rows can pass numbers without a
        // sheet of their own; both fall back to generalSheet. Several kinds share one sheet, so
        // the table and not the name of a kind says what it gets.
        const QList<QPair<int, QString>> rows = {
            {WT_DIALOG, dialog},
            {WT_BUTTON, general},
            {WT_TOOL_BUTTON, general},
            {WT_NONE, QString()},
            {WT_LIST_VIEW, general},
            {WT_GENERAL, general},
            {WT_EMPTY_A, "emptySheetA"},
            {WT_EMPTY_B, "emptySheetB"},
            {WT_EMPTY_C, "emptySheetC"},
            {WT_LABEL, "labelSheet"},
            {WT_EDIT, dialog},
            {WT_RATING, general},
            {WT_LIST, general},
            {WT_MANAGER, general},
            {WT_COMBO, general},
            {WT_PREVIEW, mainPanel},
            {WT_SPLITTER, mainPanel},
            {WT_ITEM_LIST, mainPanel},
            {WT_CHECK_BOX, general},
            {WT_FLAT_BUTTON, "flatButtonSheet"},
            {WT_CHECK_LIST, "checkListSheet"},
            {WT_PANEL, general},
            {WT_PLAIN_BUTTON, "plainButtonSheet"},
            {WT_OK_BUTTON, "okButtonSheet"},
            {WT_CANCEL_BUTTON, "cancelButtonSheet"},
            {WT_TREE, "treeSheet"},
            {WT_YELLOW_BUTTON, "yellowButtonSheet"},
            {WT_GREY_BUTTON, "greyButtonSheet"},
            {WT_TAB_BAR, "tabBarSheet"},
            {WT_TILE, "tileSheet"},
            {WT_PANEL_TITLE, "panelTitleSheet"},
            {31, general},
            {-1, general},
        };
        for (const auto& row : rows) {
            QTest::addRow("%d %s", row.first, qPrintable(row.second)) << row.first << row.second;
        }
    }
    void setWidgetStyle() {
        QFETCH(int, kind);
        QFETCH(QString, sheet);
        // The widget starts with a sheet of its own, so the test can tell a replaced sheet from
        // one that was left alone, as WT_NONE requires.
        const QString own = QStringLiteral("QWidget { color: red; }");
        // One theme without recolouring and one with it show that the sheet is taken from the
        // current theme.
        for (int theme : {0, 4}) {
            m_style->setGlobalStyle(theme);
            // Must be worked out after setGlobalStyle, since buttonRule() uses the current theme's
            // colours. An empty name never reaches sheetNamed, whose null result could not be
            // applied.
            const QString expected =
                sheet.isEmpty() ? own : m_style->themes.at(theme).*sheetNamed(sheet) + m_style->buttonRule();
            // The dialog has no influence on the sheet: the same text is expected for every value
            // from DLG_MAIN to DLG_TOOL.
            for (int dialog = DLG_MAIN; dialog <= DLG_TOOL; ++dialog) {
                QWidget widget;
                widget.setStyleSheet(own);
                m_style->setWidgetStyle(&widget, DialogsID(dialog), WidgetType(kind));
                QCOMPARE(widget.styleSheet(), expected);
            }
        }
        // A null widget has to be accepted for every kind, including those that set no sheet.
        m_style->setWidgetStyle(nullptr, DLG_EDITOR, WidgetType(kind));
    }

    void emptySheetIsButtonRuleAlone() {
        // setWidgetStyle above compares with whatever emptySheetA holds, so it would pass even if
        // that sheet had gained some text. This test would not.
        QWidget widget;
        m_style->setWidgetStyle(&widget, DLG_PROMPT, WT_EMPTY_A);
        QCOMPARE(widget.styleSheet(), m_style->buttonRule());
    }

    void genStyleToItemText_data() {
        QTest::addColumn<QFont>("font");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("useDefault");
        QTest::addColumn<QString>("expected");
        const QFont courier(QStringLiteral("Courier"), 10);
        // Ten points times 1.5 give 15, and the number is written out in pixels.
        QTest::addRow("font scaled") << courier << QColor(Qt::red) << 1.5 << false
                                     << "color:#ff0000; font-size:15px; font-family:Courier;";
        // The default font stands for Arial at size 12, so the Courier font passed in is ignored
        // and the size is 12 * 1.5 = 18.
        QTest::addRow("default font") << courier << QColor(Qt::red) << 1.5 << true
                                      << "color:#ff0000; font-size:18px; font-family:Arial;";
        // 10 * 1.25 = 12.5 is cut to 12, not rounded up.
        QTest::addRow("size truncated") << courier << QColor(0x12, 0x34, 0x56) << 1.25 << false
                                        << "color:#123456; font-size:12px; font-family:Courier;";
        QFont noFamily = courier;
        noFamily.setFamily(QString());
        // Without a family the whole default font is used, its size too: 12 * 2 = 24, where the
        // font's own size of 10 would have given 20.
        QTest::addRow("no family") << noFamily << QColor(Qt::black) << 2.0 << false
                                   << "color:#000000; font-size:24px; font-family:Arial;";
        QTest::addRow("invalid colour") << courier << QColor() << 1.0 << false
                                        << "color:#000000; font-size:10px; font-family:Courier;";
        // This row and the next fix the limit for bold: weight 57 adds nothing, weight 58 adds the
        // bold declaration.
        QFont weight57 = courier;
        weight57.setWeight(57);
        QTest::addRow("weight 57") << weight57 << QColor(Qt::black) << 1.0 << false
                                   << "color:#000000; font-size:10px; font-family:Courier;";
        QFont weight58 = courier;
        weight58.setWeight(58);
        QTest::addRow("weight 58") << weight58 << QColor(Qt::black) << 1.0 << false
                                   << "color:#000000; font-size:10px; font-family:Courier; font-weight: bold;";
        QFont styled = courier;
        styled.setWeight(QFont::Bold);
        styled.setItalic(true);
        styled.setUnderline(true);
        // The optional declarations come in a fixed order, weight, slant, underline, because the
        // text is compared as a whole.
        QTest::addRow("bold italic underlined")
            << styled << QColor(Qt::black) << 1.0 << false
            << "color:#000000; font-size:10px; font-family:Courier; font-weight: bold; font-style: italic; "
               "text-decoration: underline;";
    }
    void genStyleToItemText() {
        QFETCH(QFont, font);
        QFETCH(QColor, color);
        QFETCH(double, scale);
        QFETCH(bool, useDefault);
        QFETCH(QString, expected);
        QCOMPARE(CAppStyle::genStyleToItem(font, color, scale, useDefault), expected);
    }

    void genStyleToItemWidgets() {
        // Keys beginning with "Title/" style the caption and keys beginning with "Edit/" the
        // editor. The font is stored in the form written by QFont::toString. "Edit/Font" is
        // missing on purpose of the case: the editor then gets Arial at 12.
        QMap<QString, QString> style;
        style[QStringLiteral("Title/Font")] = QFont(QStringLiteral("Courier"), 10).toString();
        style[QStringLiteral("Title/Color")] = QStringLiteral("#112233");
        style[QStringLiteral("Edit/Color")] = QStringLiteral("blue");
        QLabel caption;
        // The two widgets are treated differently: the caption's old sheet is replaced entirely,
        // while the editor keeps its sheet and only the markers in it are filled in.
        caption.setStyleSheet(QStringLiteral("QLabel { color: red; }"));
        QLineEdit editor;
        editor.setStyleSheet(QStringLiteral("A { /*STYLE_MOD*/ } B { /*STYLE_MOD*/ } C { x: 1; /*STYLE_MOD*/ }"));
        CAppStyle::genStyleToItem(&caption, &editor, style, 1.0);
        QCOMPARE(caption.styleSheet(), QStringLiteral("color:#112233; font-size:10px; font-family:Courier;"));
        const QString edit = QStringLiteral("color:#0000ff; font-size:12px; font-family:Arial;");
        // arg() fills every %1 at once, which matches the rule that all markers in a sheet receive
        // the same declarations.
        const QString once = QStringLiteral("A { %1 } B { %1 } C { x: 1; %1 }").arg(edit);
        QCOMPARE(editor.styleSheet(), once);
        // The markers are gone, so a second call changes nothing.
        style[QStringLiteral("Edit/Color")] = QStringLiteral("red");
        // A null caption is skipped. To restyle an editor its sheet with the markers has to be set
        // again first, for instance through setWidgetStyle.
        CAppStyle::genStyleToItem(nullptr, &editor, style, 2.0);
        QCOMPARE(editor.styleSheet(), once);
    }

    // A field editor styled with dialogSheet gets the declarations in its
    // line-edit, text-edit, check-box and date-edit rules at once.
    void dialogSheetMarkers() {
        QLineEdit editor;
        m_style->setWidgetStyle(&editor, DLG_EDITOR, WT_EDIT);
        // The count covers dialogSheet together with the appended button rule. It must be raised
        // or lowered along with the markers in the sheet.
        QCOMPARE(editor.styleSheet().count(QLatin1String("/*STYLE_MOD*/")), 5);
        // An empty map yields the defaults: black, Arial and size 12 at scale 1.
        CAppStyle::genStyleToItem(nullptr, &editor, {}, 1.0);
        QCOMPARE(editor.styleSheet().count(QLatin1String("/*STYLE_MOD*/")), 0);
        QCOMPARE(editor.styleSheet().count(QLatin1String("color:#000000; font-size:12px; font-family:Arial;")), 5);
    }

    void getAlignment_data() {
        // The caption flag selects the key that is read, "Title/Align" when true and "Edit/Align"
        // when false. A result of 0 means that no alignment was given.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("caption");
        QTest::addColumn<int>("expected");
        QTest::addRow("caption left") << "Title/Align"
                                      << "left" << true << int(Qt::AlignLeft);
        QTest::addRow("caption right") << "Title/Align"
                                       << "right" << true << int(Qt::AlignRight);
        QTest::addRow("editor center") << "Edit/Align"
                                       << "center" << false << int(Qt::AlignHCenter);
        // The words are matched with their case, so "Center" is not recognised.
        QTest::addRow("capital letter") << "Edit/Align"
                                        << "Center" << false << 0;
        QTest::addRow("empty") << "Edit/Align"
                               << "" << false << 0;
        // The map only holds the editor's key while the caption is asked for, and the value is not
        // borrowed from one for the other.
        QTest::addRow("other key") << "Edit/Align"
                                   << "right" << true << 0;
    }
    void getAlignment() {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(bool, caption);
        QFETCH(int, expected);
        QMap<QString, QString> style;
        style[key] = value;
        QCOMPARE(CAppStyle::getAlignment(style, caption), expected);
    }

    void painterPresets() {
        QImage image(10, 10, QImage::Format_ARGB32);
        QPainter painter(&image);
        CAppStyle::setTitleStyle(painter, DLG_PROMPT);
        QCOMPARE(painter.font().family(), QStringLiteral("Arial"));
        // The title is sized in points, the text further down in pixels.
        QCOMPARE(painter.font().pointSize(), 14);
        QCOMPARE(painter.font().weight(), 50);
        QVERIFY(!painter.font().italic());
        QCOMPARE(painter.pen().color(), QColor(40, 40, 40));
        QCOMPARE(painter.pen().width(), 1);
        QCOMPARE(painter.pen().style(), Qt::SolidLine);
        // The same painter is used again, so setTextStyle must overwrite what the title preset
        // left behind. Had the point size stayed in force, pixelSize() would return -1.
        CAppStyle::setTextStyle(painter, DLG_EDITOR);
        QCOMPARE(painter.font().family(), QStringLiteral("Arial"));
        QCOMPARE(painter.font().pixelSize(), 15);
        QCOMPARE(painter.font().weight(), 50);
        QCOMPARE(painter.pen().color(), QColor(40, 40, 40));
        QCOMPARE(painter.pen().width(), 1);
    }

    void webKitStyle() {
        const QString expected = QStringLiteral("<style> ::-webkit-scrollbar {  display: none;  } </style>\r\n");
        // The text hides the scroll bar and carries no colour, so it has to be identical under
        // every theme, with its final line break.
        for (int theme = 0; theme < 7; ++theme) {
            m_style->setGlobalStyle(theme);
            QCOMPARE(m_style->getWKStyle(), expected);
        }
    }

    void drawMainDlg_data() {
        QTest::addColumn<int>("theme");
        QTest::addColumn<int>("dialog");
        QTest::addColumn<bool>("grip");
        QTest::addColumn<bool>("gripShown");
        // The main dialog shows the grip even when the flag is off; for the other dialogs the flag
        // decides.
        QTest::addRow("Silver main, grip off") << 0 << int(DLG_MAIN) << false << true;
        QTest::addRow("Blue main") << 1 << int(DLG_MAIN) << true << true;
        QTest::addRow("Moss main") << 5 << int(DLG_MAIN) << false << true;
        QTest::addRow("sheet background") << 0 << int(DLG_EDITOR) << false << false;
        QTest::addRow("sheet background with grip") << 0 << int(DLG_PROMPT) << true << true;
        QTest::addRow("Rose sheet background with grip") << 4 << int(DLG_TOOL) << true << true;
    }
    void drawMainDlg() {
        QFETCH(int, theme);
        QFETCH(int, dialog);
        QFETCH(bool, grip);
        QFETCH(bool, gripShown);
        m_style->setGlobalStyle(theme);
        PaintedDialog widget(*m_style, DialogsID(dialog), grip);
        // The red tells the two kinds of background apart: the main dialog covers it with the
        // theme's version of grey 128, the others let the widget's own sheet show through.
        widget.setStyleSheet(QStringLiteral("QWidget { background: #ff0000; }"));
        // grab() runs paintEvent, which also fills penAfter and antialiasedAfter.
        const QImage image = widget.grab().toImage();
        const int w = widget.width();
        const int h = widget.height();
        const QColor background = dialog == DLG_MAIN ? m_style->updateColor(QColor(128, 128, 128)) : QColor(255, 0, 0);
        // With the widget at 60 x 40 the samples are (5, 5), the last pixel (59, 39) and (46, 26),
        // all clear of the grip.
        QCOMPARE(image.pixelColor(5, 5).rgb(), background.rgb());
        QCOMPARE(image.pixelColor(w - 1, h - 1).rgb(), background.rgb());
        QCOMPARE(image.pixelColor(w - 14, h - 14).rgb(), background.rgb());
        // The three dots: fills centred on (w - 5.5, h - 5.5) and the two
        // points 4 pixels left and up of it, each covering its pixel whole.
        const QColor fill = m_style->updateColor(QColor(104, 104, 104));
        const QColor rim = m_style->updateColor(QColor(242, 242, 242));
        // The pixels are (54, 34), (50, 34) and (54, 30). Comparing the match with gripShown also
        // proves that no dot appears where none is wanted.
        for (const QPoint& dot : {QPoint(w - 6, h - 6), QPoint(w - 10, h - 6), QPoint(w - 6, h - 10)}) {
            QCOMPARE(image.pixelColor(dot).rgb() == fill.rgb(), gripShown);
        }
        // The fourth place of the square, (50, 30), stays empty: the dots form a corner and not a
        // block.
        QCOMPARE(image.pixelColor(w - 10, h - 10).rgb(), background.rgb());
        // The rims lighten the pixels around the dots.
        int lighter = 0;
        for (int y = h - 12; y < h; ++y) {
            for (int x = w - 12; x < w; ++x) {
                // Each bool adds 0 or 1. The margin of 10 above the lighter of background and fill
                // keeps blends of those two from counting, so only the rim can raise the number.
                lighter += image.pixelColor(x, y).lightness() > qMax(background.lightness(), fill.lightness()) + 10;
            }
        }
        QCOMPARE(lighter > 0, gripShown && rim.lightness() > background.lightness());
        // Without a grip no rim pen is promised, so the painter's final state is checked only when
        // one was drawn.
        if (gripShown) {
            QCOMPARE(widget.penAfter, rim);
            QVERIFY(widget.antialiasedAfter);
        }
    }

    void checkScreenBoundary_data() {
        // On an area 1920 wide starting at 0, the first row's widget is 1720 wide and at 400 would
        // end at 2120. QRect::right() is 1919, and 1919 - 1720 gives the expected 199.
        QTest::addColumn<int>("x");          // relative to the available area's left
        QTest::addColumn<int>("widthDelta"); // width relative to the area's width
        QTest::addColumn<int>("expectedX");
        // The area here is whatever the platform gives; the cases are the
        // same as on a 1920-pixel screen, moved to its size.
        QTest::addRow("overflows right") << 400 << -200 << 199; // right - width
        QTest::addRow("inside") << 100 << -200 << 100;
        QTest::addRow("left of the area") << -50 << -200 << 0;
        // Right minus width would be -1 here, because QRect::right() is one less than left plus
        // width. The expected 0 shows that the left edge has the last word.
        QTest::addRow("exactly as wide") << 0 << 0 << 0;
        // A widget that cannot fit is aligned with the left edge and may stick out on the right.
        QTest::addRow("wider than the area") << 30 << 100 << 0;
    }
    void checkScreenBoundary() {
        QFETCH(int, x);
        QFETCH(int, widthDelta);
        QFETCH(int, expectedX);
        QWidget widget;
        const QRect area = widget.screen()->availableGeometry();
        // The cases use an offset of 400 and a width 200 below the area's, so a smaller screen
        // would make the expected numbers meaningless.
        QVERIFY(area.width() > 400 && area.height() > 100);
        widget.resize(area.width() + widthDelta, 50);
        widget.move(area.left() + x, area.top() + 10);
        ASCheckScreenBoundary(&widget);
        QCOMPARE(widget.x(), area.left() + expectedX);
        QCOMPARE(widget.y(), area.top() + 10);
        // Vertically the same rule: below the bottom comes back up.
        widget.move(widget.x(), area.bottom());
        ASCheckScreenBoundary(&widget);
        // The widget is 50 high, so its top lands 50 above the area's last row.
        QCOMPARE(widget.y(), area.bottom() - 50);
        ASCheckScreenBoundary(nullptr);
    }

    void roundedRectRegion() {
        // Both corner points belong to the rectangle, so it covers 100 x 50 pixels: (99, 49) is
        // its last pixel and x = 100 is already outside.
        const QRegion region = ASCreateRoundedRectRegion(QRect(QPoint(0, 0), QPoint(99, 49)), 10, 10);
        QVERIFY(region.contains(QPoint(50, 0)));
        QVERIFY(region.contains(QPoint(0, 25)));
        QVERIFY(region.contains(QPoint(50, 25)));
        QVERIFY(!region.contains(QPoint(0, 0)));
        QVERIFY(!region.contains(QPoint(99, 0)));
        QVERIFY(!region.contains(QPoint(0, 49)));
        QVERIFY(!region.contains(QPoint(99, 49)));
        QVERIFY(!region.contains(QPoint(100, 25)));
        // The top corners take r2, the bottom corners r1.
        const QRegion smallTop = ASCreateRoundedRectRegion(QRect(QPoint(0, 0), QPoint(99, 49)), 10, 2);
        QVERIFY(!smallTop.contains(QPoint(5, 5)));
        QVERIFY(!smallTop.contains(QPoint(94, 5)));
        QVERIFY(smallTop.contains(QPoint(5, 44)));
        QVERIFY(smallTop.contains(QPoint(94, 44)));
        // The platform hooks do nothing, with or without a widget.
        ASCreateWindow(nullptr);
        ASProcessResizeEvent(nullptr, nullptr);
        ASProcessResizeEventMW(nullptr, nullptr);
    }

    void shippedImagesLoad() {
        for (const QIcon& icon : m_style->icons) {
            QVERIFY(!icon.isNull());
        }
        for (int i = 0; i < 7; ++i) {
            QVERIFY2(!m_style->tilePixmaps[i].isNull(), qPrintable(QString::number(i)));
        }
        // The array has an eighth place that stays null even when every image loads.
        QVERIFY(m_style->tilePixmaps[7].isNull());
        QVERIFY(!m_style->iconListItemImage.isNull());
        QVERIFY(!m_style->iconListImage.isNull());
        QCOMPARE(m_style->statIcons.size(), 15);
        for (const QPixmap& icon : m_style->statIcons) {
            QVERIFY(!icon.isNull());
        }
        for (int i = 1; i < 8; ++i) {
            // Equal cache keys mean that the entries share one pixmap: the first eight are copies
            // of a single image, and the ninth is a different one.
            QCOMPARE(m_style->statIcons[i].cacheKey(), m_style->statIcons[0].cacheKey());
        }
        QVERIFY(m_style->statIcons[8].cacheKey() != m_style->statIcons[0].cacheKey());
        for (const QImage& image : m_style->pageFrameImages) {
            QVERIFY(!image.isNull());
        }
        for (const QImage& image : m_style->handleImages) {
            QVERIFY(!image.isNull());
        }
        const auto& frame = m_style->pageFrameImages;
        // The size is taken from image 4 alone, so images 5 to 7 must be equally large for these
        // pixels to be their outer corners. The order is top left, top right, bottom left, bottom
        // right.
        const int w = frame[4].width();
        const int h = frame[4].height();
        QCOMPARE(m_style->pageCornerColors[0], QColor(frame[4].pixel(0, 0)));
        QCOMPARE(m_style->pageCornerColors[1], QColor(frame[5].pixel(w - 1, 0)));
        QCOMPARE(m_style->pageCornerColors[2], QColor(frame[6].pixel(0, h - 1)));
        QCOMPARE(m_style->pageCornerColors[3], QColor(frame[7].pixel(w - 1, h - 1)));
        // The fifth colour does not come from an image; it is white even when the folder is empty,
        // as emptyResourcesFolder checks.
        QCOMPARE(m_style->pageCornerColors[4], QColor(255, 255, 255));
    }

    // Every image a sheet names by its full path is shipped.
    void sheetImagesExist() {
        static const QRegularExpression urls(QStringLiteral("url\\(([^)]*)\\)"));
        QSet<QString> files;
        for (const auto& entry : themeSheets()) {
            // The base theme is enough, as the other themes are derived from its sheets. The set
            // drops images named by more than one rule.
            auto it = urls.globalMatch(m_style->themes.at(0).*entry.second);
            while (it.hasNext()) {
                files << it.next().captured(1);
            }
        }
        files.remove(QStringLiteral("asdfasfdasdbar.png")); // named without a folder
        // Counts distinct files, so a sheet that starts using a further image needs this number
        // raised.
        QCOMPARE(files.size(), 9);
        for (const QString& file : qAsConst(files)) {
            QVERIFY2(file.startsWith(m_style->resourcesFolder + QStringLiteral("images/")), qPrintable(file));
            QVERIFY2(QImage(file).width() > 0, qPrintable(file));
        }
    }

    // The sheets name the chevrons by unquoted urls, blanks included; Qt
    // must still find the files, and the combo box shows the arrow.
    void sheetUrlsReachTheirImages_data() {
        QTest::addColumn<QString>("file");
        QTest::addRow("plain") << "ont-awesome_4-7-0_chevron-down_400_0_4fadd8_none.png";
        QTest::addRow("with blanks") << "font-awesome_4-7-0_chevron-down_400_0_4fadd8_none - Copy.png";
    }
    void sheetUrlsReachTheirImages() {
        QFETCH(QString, file);
        QLabel label;
        label.resize(20, 20);
        // Both values go into one arg() call, so a percent sign in the folder's path cannot be
        // mistaken for the second placeholder.
        label.setStyleSheet(QStringLiteral("QLabel { background: white; image: url(%1images/%2); }")
                                .arg(m_style->resourcesFolder, file));
        const QImage image = label.grab().toImage();
        int coloured = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // White and grey have equal channels, so only pixels clearly bluer than red count.
                // An image that was not found leaves the label white and the count at 0.
                coloured += c.blue() > c.red() + 40;
            }
        }
        QVERIFY(coloured > 5);
    }

    // A check box shows its box and a radio button its circle, chosen or
    // not, under every theme, whether the control carries the sheet or its
    // dialog does.
    void toggleDrawsItsIndicator_data() {
        QTest::addColumn<int>("theme");
        QTest::addColumn<bool>("radio");
        QTest::addColumn<int>("sheet");
        QTest::addColumn<bool>("checked");
        // Indexed by ToggleSheet, so the texts must keep the order of its enumerators.
        const char* const sheets[] = {"own sheet", "dialog sheet", "panel in a dialog"};
        // Seven themes, two controls, three ways of styling and two states make 84 rows.
        for (int theme = 0; theme < 7; ++theme) {
            for (const bool radio : {false, true}) {
                for (const ToggleSheet sheet : {OwnSheet, DialogSheet, PanelInDialog}) {
                    for (const bool checked : {false, true}) {
                        QTest::addRow("%s, %s, %s, %s", qPrintable(m_style->themeNames.at(theme)),
                                      radio ? "radio button" : "check box", sheets[sheet],
                                      checked ? "chosen" : "not chosen")
                            << theme << radio << int(sheet) << checked;
                    }
                }
            }
        }
    }
    void toggleDrawsItsIndicator() {
        QFETCH(int, theme);
        QFETCH(bool, radio);
        QFETCH(int, sheet);
        QFETCH(bool, checked);
        // The theme must be chosen before the control is built, because StyledToggle takes its
        // sheets in the constructor and does not follow later changes.
        m_style->setGlobalStyle(theme);
        StyledToggle shot(*m_style, radio, ToggleSheet(sheet), checked);
        const QRect indicator = shot.indicator();
        // A collapsed indicator would leave the checks below almost nothing to look at, so its
        // size is established first.
        QVERIFY2(indicator.width() >= 8 && indicator.height() >= 8,
                 qPrintable(QStringLiteral("%1 x %2").arg(indicator.width()).arg(indicator.height())));
        const QImage image = shot.page.grab().toImage();
        QVERIFY(radio ? circleOutlined(image, indicator) : hxtest::boxOutlined(image, indicator, Qt::white));
        // The label stays beside the indicator.
        QVERIFY(indicator.right() < 10 + 30);
        if (!checked) {
            return;
        }
        // A chosen control differs inside its indicator from one not chosen.
        StyledToggle plain(*m_style, radio, ToggleSheet(sheet), false);
        // Both pages have the same size and layout, so the pixels can be compared by position.
        const QImage unchosen = plain.page.grab().toImage();
        // Three pixels are taken off each side to leave out the outline, which both states share.
        const QRect inside = indicator.adjusted(3, 3, -3, -3);
        int differing = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            for (int x = inside.left(); x <= inside.right(); ++x) {
                differing += image.pixel(x, y) != unchosen.pixel(x, y);
            }
        }
        // At least a third of the inner pixels must differ. For a 13 x 13 indicator the inside is
        // 7 x 7 = 49 pixels, so 17 are needed.
        QVERIFY2(differing * 3 >= inside.width() * inside.height(), qPrintable(QString::number(differing)));
    }

    // A list row with a check state (the category manager's values) shows
    // its box, ticked or not, under every theme.
    void listRowDrawsItsBox_data() {
        QTest::addColumn<int>("theme");
        QTest::addColumn<bool>("checked");
        for (int theme = 0; theme < 7; ++theme) {
            for (const bool checked : {false, true}) {
                QTest::addRow("%s, %s", qPrintable(m_style->themeNames.at(theme)), checked ? "ticked" : "unticked")
                    << theme << checked;
            }
        }
    }
    void listRowDrawsItsBox() {
        QFETCH(int, theme);
        QFETCH(bool, checked);
        m_style->setGlobalStyle(theme);
        QListWidget list;
        list.resize(200, 100);
        m_style->setWidgetStyle(&list, DLG_TOOL, WT_LIST);
        // Passing the list as parent appends the item and gives the list ownership of it.
        auto* item = new QListWidgetItem(QStringLiteral("Fantasy(3)"), &list);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        list.ensurePolished();
        // The option describes the row by hand, in the way the view does for itself when painting,
        // so that the style can be asked where the box goes.
        QStyleOptionViewItem option;
        option.initFrom(list.viewport());
        option.rect = list.visualItemRect(item);
        // Without HasCheckIndicator the style reserves no room for a box and the rectangle would
        // be empty.
        option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        option.checkState = item->checkState();
        option.text = item->text();
        // Row rectangles are relative to the viewport while the grab covers the whole list with
        // its frame, hence the shift by the viewport's position.
        const QRect indicator = list.style()
                                    ->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &list)
                                    .translated(list.viewport()->pos());
        QVERIFY2(indicator.width() >= 8 && indicator.height() >= 8,
                 qPrintable(QStringLiteral("%1 x %2").arg(indicator.width()).arg(indicator.height())));
        QVERIFY(hxtest::boxOutlined(list.grab().toImage(), indicator, Qt::white));
    }

    void emptyResourcesFolder() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The folder must end in a slash, because the style appends "images/" to it directly.
        CAppStyle style(dir.path() + QLatin1Char('/'));
        for (const QIcon& icon : style.icons) {
            QVERIFY(icon.isNull());
        }
        for (const QPixmap& pixmap : style.tilePixmaps) {
            QVERIFY(pixmap.isNull());
        }
        // The list keeps its full length with null pixmaps in it, so code that picks an icon by
        // index stays within bounds when images are missing.
        QCOMPARE(style.statIcons.size(), 15);
        QVERIFY(style.statIcons[0].isNull());
        QVERIFY(style.iconListImage.isNull());
        QVERIFY(style.pageFrameImages[0].isNull());
        QVERIFY(style.handleImages[7].isNull());
        // A corner colour that cannot be read from an image is black.
        QCOMPARE(style.pageCornerColors[0], QColor(0, 0, 0));
        QCOMPARE(style.pageCornerColors[4], QColor(255, 255, 255));
        QCOMPARE(style.themes.size(), 7);
        // The sheets are composed from the folder's name alone, whether or not the files exist, so
        // themes and theme switching keep working without any image.
        QVERIFY(style.generalSheet.contains(dir.path() + QStringLiteral("/images/darrow.png")));
        style.setGlobalStyle(6);
        QCOMPARE(style.currentTheme, 6);
        QCOMPARE(style.dialogSheet, style.themes.at(6).dialogSheet);
    }

    void loadImage() {
        // The image starts out valid, so the null check after the failed load shows that loadImage
        // clears the old content.
        QImage image(4, 4, QImage::Format_ARGB32);
        QVERIFY(!CAppStyle::loadImage(QStringLiteral("/nonexistent/none.png"), image));
        QVERIFY(image.isNull());
        // The same object is used after the failure, so a cleared image can be loaded into again.
        QVERIFY(CAppStyle::loadImage(hxtest::resourcesFolder() + QStringLiteral("images/noimage.png"), image));
        QVERIFY(!image.isNull());
    }
};
// The class declares Q_OBJECT in a source file, so the moc output has to be included below, after
// the class is complete.
HX_TEST(TestAppStyle)
#include "tst_appstyle.moc"
