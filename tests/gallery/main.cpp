// The toolkit gallery: one panel per colour theme with every toolkit widget,
// popups shown as pictures of their laid-out menus. "--theme N" shows one
// theme only; "--grab FILE" saves the window as a picture and quits.
#include "platform/CredentialStore.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "widgets/AweasomeAction.h"
#include "widgets/AweasomeCheckBox.h"
#include "widgets/AweasomeComboBox.h"
#include "widgets/AweasomeDropDownList.h"
#include "widgets/AweasomeLabel.h"
#include "widgets/AweasomeLineEdit.h"
#include "widgets/AweasomeListWidget.h"
#include "widgets/AweasomeListWidgetItemCheckbox.h"
#include "widgets/AweasomeNotificationsPushButton.h"
#include "widgets/AweasomePlainTextEdit.h"
#include "widgets/AweasomePopupMenu.h"
#include "widgets/AweasomePopupMenuColumnar.h"
#include "widgets/AweasomePushButton.h"
#include "widgets/AweasomeSpinBox.h"
#include "widgets/AweasomeTableWidget.h"
#include "widgets/AweasomeTreeWidget.h"
#include "widgets/CComboBox.h"
#include "widgets/CLineEdit.h"
#include "widgets/EmptySpace.h"
#include "widgets/PasteLineEdit.h"
#include "widgets/ScrollArea.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>
#include <vector>

namespace {

// Builds one window that shows the toolkit's widgets once per theme, for comparing them by eye or
// saving as a picture. main() reads the arguments, makes separate settings for each theme, sets
// the theme on them and hands them to panel(), which stacks a title and five rows built by the row
// helpers. Those helpers read colours from the settings while they build, so the theme has to be
// set first. Widgets keep to Qt's parent ownership, while the settings and the shared key flag
// belong to main() and have to outlive the window.
const QString kScope = QStringLiteral("GalleryPanel");

class GalleryPanel : public QWidget {
public:
    using QWidget::QWidget;
};

// Makes a button coloured from the theme's style, with white text and glyph. The caller adds it to
// a layout and may then change its state, as buttonsRow() does for the hover, checked and disabled
// looks.
AweasomePushButton* button(QWidget* parent, fa::icon glyph, const QString& text, CAppSettings* settings) {
    auto* b = new AweasomePushButton(parent, glyph, QColor("#4FADD8"), 0.5, false, true);
    // Text on the left, glyph in the icon area on the right, as the
    // drop-down lists place them.
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setLayoutDirection(Qt::RightToLeft);
    b->setIconPos(AweasomePushButton::IconRight);
    b->setPaddingIconRight(-6);
    b->resize(74, 26);
    b->setText(text);
    b->updateBackgroundColorStyle(settings->style.get());
    b->setTextColor(QColor("white"));
    b->setIconColor(QColor("white"));
    return b;
}

// A picture of a laid-out popup: menus are popups, so the gallery shows
// what they look like instead of opening seven of them.
QLabel* menuPicture(QWidget* parent, QWidget* menu) {
    // The picture is taken once, so the menu must be filled and sized before this call; later
    // changes to it do not show. The menu stays with its own parent, and only the label goes into
    // the layout.
    auto* label = new QLabel(parent);
    label->setPixmap(menu->grab());
    return label;
}

// Two lines of buttons in one widget: the ordinary states first, then the round, badge and busy
// variants.
QWidget* buttonsRow(QWidget* parent, CAppSettings* settings) {
    auto* row = new QWidget(parent);
    auto* outer = new QVBoxLayout(row);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(2);
    auto* layout = new QHBoxLayout;
    outer->addLayout(layout);
    layout->addWidget(button(row, fa::home, QStringLiteral("Home"), settings));
    AweasomePushButton* hovered = button(row, fa::search, QStringLiteral("Hover"), settings);
    // Calls the enter handler directly, so the hovered look is there without a pointer over the
    // button, as a saved picture needs.
    hovered->enterEvent();
    layout->addWidget(hovered);
    AweasomePushButton* checked = button(row, fa::check, QStringLiteral("On"), settings);
    checked->setCheckedColor(QColor("#2E6DA4"), QColor("white"));
    checked->setChecked(true);
    layout->addWidget(checked);
    AweasomePushButton* off = button(row, fa::trash, QStringLiteral("Off"), settings);
    off->setTextColorDisabled(QColor("#B9B9B9"));
    off->setDisabledIconColor(QColor("#B9B9B9"));
    off->setEnabled(false);
    layout->addWidget(off);
    layout->addStretch();
    auto* second = new QHBoxLayout;
    outer->addLayout(second);
    // From here on `layout` means the second line; the first has already had its closing stretch.
    layout = second;
    auto* round = new AweasomePushButton(row, fa::plus, QColor("white"), QColor("#4FADD8"), 0.5, false, false);
    round->resize(26, 26);
    round->makeRound(true);
    layout->addWidget(round);
    auto* circle = new AweasomePushButton(row, fa::cog, QColor("white"), 0.4, false, false);
    circle->resize(30, 30);
    circle->setIconCircleBackground(true, QColor("#4FADD8"));
    layout->addWidget(circle);
    auto* badge = new AweasomeNotificationsPushButton(row, QColor("#E0463C"), fa::bello, QColor("#4FADD8"), 0.5);
    badge->resize(30, 30);
    layout->addWidget(badge);
    auto* separator = new EmptySpace(QColor("#AAAAAA"), 3, 26, row);
    layout->addWidget(separator);
    auto* busy = new AweasomeLabel(row);
    busy->setFaIcon(fa::spinner);
    busy->setIconFontPixelSize(18);
    busy->setCurrentIconColor(QColor("#4FADD8"));
    busy->setFixedSize(26, 26);
    busy->setRotateTime(250);
    layout->addWidget(busy);
    layout->addStretch();
    return row;
}

// Fills a grid of three by three inputs. The time edit, the CComboBox and the CLineEdit are all
// given the same keyFlag pointer, so the flag has to live as long as they do.
QWidget* inputsRow(QWidget* parent, CAppSettings* settings, bool* keyFlag) {
    auto* row = new QWidget(parent);
    auto* layout = new QGridLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* combo = new AweasomeComboBox(false, kScope, settings, row);
    combo->addItems({"Stamps", "Coins", "Books"});
    combo->updateStyle();
    combo->setFixedWidth(105);
    layout->addWidget(combo, 0, 0);
    auto* fonts = new AweasomeFontComboBox(kScope, settings, row);
    fonts->updateStyle();
    fonts->setFixedWidth(110);
    layout->addWidget(fonts, 0, 1);
    auto* spin = new AweasomeSpinBox(kScope, settings, row);
    spin->setRange(0, 999);
    spin->setValue(42);
    layout->addWidget(spin, 0, 2);
    auto* time = new AweasomeTimeEdit(kScope, keyFlag, settings, row);
    time->setStyleSheet(time->getDefaultStyle());
    time->setTime(QTime(10, 30));
    layout->addWidget(time, 1, 0);
    auto* category = new CComboBox(false, kScope, settings, keyFlag, row);
    category->addItems({"Europe", "Asia"});
    // Set before updateStyle(), because Qt does not by itself re-evaluate style sheet rules that
    // select on a dynamic property when the property changes later.
    category->setProperty("isMassEdit", "true");
    category->updateStyle();
    layout->addWidget(category, 1, 1);
    auto* line = new CLineEdit(row, keyFlag);
    line->setText(QStringLiteral("Line edit"));
    layout->addWidget(line, 1, 2);
    auto* search = new AweasomeLineEdit(row);
    search->setPlaceholderText(QStringLiteral("Quick search"));
    search->resize(105, 24);
    search->drawLine(1, 0.35);
    layout->addWidget(search, 2, 0);
    auto* paste = new PasteLineEdit(row);
    paste->setAutoPaste(false);
    paste->setPlaceholderText(QStringLiteral("Paste code"));
    layout->addWidget(paste, 2, 1);
    auto* check = new AweasomeCheckBox(QStringLiteral("Ask again"), row);
    check->setChecked(true);
    layout->addWidget(check, 2, 2);
    return row;
}

// Shows two menus as pictures: the drop-down list's own columnar menu, below the list, and a plain
// popup menu beside it. Each is filled, then laid out, then grabbed, in that order.
QWidget* menusRow(QWidget* parent, CAppSettings* settings) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* list = new AweasomeDropDownList(row);
    list->setTitle(QStringLiteral("Sort by name"));
    list->resize(150, 26);
    list->setItemHeight(22);
    auto* columnar = list->getAlignMenu();
    columnar->setFontItemSize(9);
    // darker(130) divides the colour's brightness by 1.3, so a value of 234 becomes 180 and the
    // active entry stands out from the scroll background.
    columnar->setMenuItemBackgroundColorActive(ScrollArea::getScrollBackground(settings).darker(130));
    const QStringList names{"Name", "Country", "Year", "Value", "Condition", "Added"};
    for (const QString& name : names) {
        AweasomeAction* action = columnar->addAction(fa::check, name);
        action->setCheckable(true);
        action->setChecked(name == "Name");
        // Splits the six entries into two groups of three: Name, Country and Year above the
        // separator, the others below.
        if (name == "Year") {
            columnar->addSeparator();
        }
    }
    // On a screen 1080 pixels high, y is 1080 - 20 - 50 - 66 = 944, which leaves 136 pixels below
    // the menu's position. The 22 repeats the item height set on the list above, so a change to
    // one belongs in both.
    columnar->setGlobalPos(QPoint(0, columnar->getScreenSize().height() - 20 - 50 - 3 * 22));
    // The menu is not opened here, so its preparation is called by hand, after the entries and
    // position are set and before the picture is taken.
    columnar->preShow();
    auto* left = new QVBoxLayout;
    left->addWidget(list);
    left->addWidget(menuPicture(row, columnar));
    left->addStretch();
    layout->addLayout(left);

    auto* single = new AweasomePopupMenu(row);
    single->setItemHeightLeftpadding(24, 10);
    single->addAction(fa::fileo, QStringLiteral("New"));
    single->addAction(fa::folderopen, QStringLiteral("Open..."));
    single->addSeparator();
    single->addAction(fa::save, QStringLiteral("Save"));
    // Nothing shows this menu, so it is sized to its entries here, once the last one is added; the
    // grab takes the size it has.
    single->adjustSize();
    layout->addWidget(menuPicture(row, single), 0, Qt::AlignTop);
    layout->addStretch();
    return row;
}

// Puts a list, a tree and a table side by side, at fixed sizes that keep the row small.
QWidget* viewsRow(QWidget* parent, CAppSettings* settings) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* list = new AweasomeListWidget(settings, kScope, row);
    for (const QString& text : {"Stamps", "Coins", "Books", "Postcards", "Maps", "Medals", "Banknotes"}) {
        auto* item = new QListWidgetItem(list);
        auto* check = new AweasomeListWidgetItemCheckbox(settings, list);
        check->setText(text);
        // Ticks names of even length to get a mix: Stamps, Maps and Medals are ticked, the other
        // four are not.
        check->setChecked(text.size() % 2 == 0, false);
        // A list row does not take its height from the widget placed on it, so it is given here.
        // Seven rows of 20 make 140 pixels in a list 90 high, so the list has to scroll.
        item->setSizeHint(QSize(100, 20));
        list->setItemWidget(item, check);
    }
    list->setFixedSize(110, 90);
    layout->addWidget(list);
    auto* tree = new CTreeWidget(settings, kScope, row);
    tree->setHeaderHidden(true);
    auto* europe = new CheckboxTreeWidgetItem(QStringList{"Europe"});
    tree->addTopLevelItem(europe);
    new QTreeWidgetItem(europe, QStringList{"France"});
    new QTreeWidgetItem(europe, QStringList{"Italy"});
    tree->addTopLevelItem(new QTreeWidgetItem(QStringList{"Asia"}));
    tree->expandAll();
    tree->setFixedSize(90, 90);
    layout->addWidget(tree);
    auto* table = new AweasomeTableWidget(settings, kScope, row);
    // The row and column counts come before the labels and items, since QTableWidget has no cell
    // to put an item in until they are set.
    table->setRowCount(8);
    table->setColumnCount(2);
    table->setHorizontalHeaderLabels({"Name", "Year"});
    for (int r = 0; r < 8; ++r) {
        table->setItem(r, 0, new QTableWidgetItem(QStringLiteral("Item %1").arg(r + 1)));
        table->setItem(r, 1, new QTableWidgetItem(QString::number(1990 + r)));
    }
    table->verticalHeader()->hide();
    table->setFixedSize(130, 90);
    layout->addWidget(table);
    return row;
}

// Both boxes hold more than they can show, so that their scroll bars appear: twelve lines of text
// in 56 pixels of height, and a label of at least 260 x 140 in an area of 160 x 56.
QWidget* textRow(QWidget* parent, CAppSettings* settings) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* text = new AweasomePlainTextEdit(settings, kScope, row);
    QString body;
    for (int i = 1; i <= 12; ++i) {
        body += QStringLiteral("Line %1 of a long note about the item.\n").arg(i);
    }
    text->setPlainText(body);
    text->setFixedSize(160, 56);
    layout->addWidget(text);
    auto* area = new ScrollArea(settings, kScope, row);
    auto* inner = new QLabel(QStringLiteral("A scroll area\nwith themed bars\n\n\n\n\nend"), area);
    inner->setMinimumSize(260, 140);
    area->setWidget(inner);
    area->setFixedSize(160, 56);
    layout->addWidget(area);
    return row;
}

// Builds the panel for one theme without a parent; the grid in main() gives it to the window.
// `theme` only picks the title here, as the colours come from the settings, so both must stand for
// the same theme.
QWidget* panel(CAppSettings* settings, int theme, bool* keyFlag) {
    auto* p = new GalleryPanel;
    p->setObjectName(QStringLiteral("panel"));
    p->setAttribute(Qt::WA_StyledBackground);
    p->setStyleSheet(QStringLiteral("GalleryPanel#panel { background: %1; }")
                         .arg(settings->style->generateStyleColor(QStringLiteral("F2F2F2"), 0).name()));
    auto* layout = new QVBoxLayout(p);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(4);
    auto* title = new QLabel(settings->style->themeNames.value(theme), p);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    layout->addWidget(buttonsRow(p, settings));
    layout->addWidget(inputsRow(p, settings, keyFlag));
    layout->addWidget(menusRow(p, settings));
    layout->addWidget(viewsRow(p, settings));
    layout->addWidget(textRow(p, settings));
    // Panels in one grid row share its height; the stretch takes what is left over, so the rows
    // stay together at the top.
    layout->addStretch();
    return p;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Hoardex gallery"));
    const QStringList args = QApplication::arguments();
    int only = -1;
    QString grabFile;
    // Stops one short of the end, so a flag given last without a value is ignored. A theme value
    // that is not a number reads as 0, and a negative one shows all seven.
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == "--theme") {
            only = args.at(i + 1).toInt();
        } else if (args.at(i) == "--grab") {
            grabFile = args.at(i + 1);
        }
    }
    // The flag and the settings are declared before the window, so they are destroyed after it and
    // the widgets' plain pointers to them stay valid.
    bool keyFlag = false;
    std::vector<std::unique_ptr<CAppSettings>> themes;
    QWidget window;
    window.setWindowTitle(QStringLiteral("Toolkit gallery"));
    auto* grid = new QGridLayout(&window);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setSpacing(2);
    const int count = only >= 0 ? 1 : 7;
    for (int i = 0; i < count; ++i) {
        const int theme = only >= 0 ? only : i;
        // Each panel gets settings of its own, so setting one theme leaves the others alone. Held
        // by unique_ptr, they stay at the same address when the vector grows.
        themes.push_back(std::make_unique<CAppSettings>(nullptr, std::make_shared<MemoryCredentialStore>()));
        themes.back()->style->setGlobalStyle(theme);
        // Four panels to a row: panel 5 goes to row 1, column 1, and the seven fill a row of four
        // and a row of three.
        grid->addWidget(panel(themes.back().get(), theme, &keyFlag), i / 4, i % 4);
    }
    window.show();
    if (!grabFile.isEmpty()) {
        // The delay lets the event loop show and paint the window before it is grabbed. The file
        // name is captured by value; the window outlives the call because exec() runs within its
        // scope.
        QTimer::singleShot(500, &window, [&window, grabFile] {
            window.grab().save(grabFile);
            QApplication::quit();
        });
    }
    return app.exec();
}
