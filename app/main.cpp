// Hoardex start-up.
//
// Until the main window exists this shows a themed window: the main
// window's grey background with its size grip, and a dialog panel with the
// program's controls in the current theme; the theme box switches themes.
#include "settings/CAppStyle.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>

namespace {

// Shipped data beside the executable's folder.
QString resourcesFolder() {
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources/hxdata")) +
           QLatin1Char('/');
}

// A widget that paints its background the way dialogs of the program do.
class PaintedWidget : public QWidget {
public:
    PaintedWidget(const CAppStyle& style, DialogsID dialog, bool grip, QWidget* parent = nullptr)
        : QWidget(parent), m_style(style), m_dialog(dialog), m_grip(grip) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        m_style.drawMainDlg(painter, this, m_dialog, m_grip);
    }
    void resizeEvent(QResizeEvent* event) override {
        if (m_dialog == DLG_MAIN) {
            ASProcessResizeEventMW(this, event);
        } else {
            ASProcessResizeEvent(this, event);
        }
        QWidget::resizeEvent(event);
    }

private:
    const CAppStyle& m_style;
    DialogsID m_dialog;
    bool m_grip;
};

// Builds the themed window's content; restyle() applies the current theme.
class ThemedWindow {
public:
    ThemedWindow(CAppStyle& style, const QString& iconFamily) : m_style(style), m_window(style, DLG_MAIN, false) {
        m_window.setWindowTitle(QStringLiteral("Hoardex"));
        m_window.setMinimumSize(900, 600);
        auto* outer = new QVBoxLayout(&m_window);
        outer->setContentsMargins(24, 24, 24, 24);

        m_title = new QLabel(QStringLiteral("Hoardex"), &m_window);
        m_title->setAlignment(Qt::AlignCenter);
        m_title->setFixedHeight(30);
        outer->addWidget(m_title);

        auto* toolbar = new QHBoxLayout;
        const QList<QPair<ushort, QString>> commands = {
            {0xf07c, "Open"}, {0xf0c7, "Save"}, {0xf067, "Add"}, {0xf044, "Edit"}, {0xf002, "Search"}};
        for (const auto& command : commands) {
            auto* button = new QPushButton(QString(QChar(command.first)) + QStringLiteral("  ") + command.second);
            button->setFont(QFont(iconFamily));
            button->setFixedHeight(28);
            toolbar->addWidget(button);
            m_toolButtons << button;
        }
        toolbar->addStretch();
        outer->addLayout(toolbar);

        m_dialog = new PaintedWidget(style, DLG_EDITOR, true, &m_window);
        buildDialog(iconFamily);
        outer->addWidget(m_dialog, 1);
        restyle();
    }

    void show() {
        m_window.resize(1100, 700);
        ASCreateWindow(&m_window);
        m_window.show();
        ASCheckScreenBoundary(&m_window);
    }

private:
    void buildDialog(const QString& iconFamily) {
        auto* grid = new QGridLayout(m_dialog);
        grid->setContentsMargins(20, 20, 20, 20);
        grid->setHorizontalSpacing(16);
        grid->setVerticalSpacing(10);

        m_themeLabel = new QLabel(QStringLiteral("Theme"), m_dialog);
        m_themeBox = new QComboBox(m_dialog);
        for (const QString& name : m_style.themeNames) {
            m_themeBox->addItem(name + QStringLiteral("  "));
        }
        QObject::connect(m_themeBox, QOverload<int>::of(&QComboBox::activated), m_dialog, [this](int index) {
            m_style.setGlobalStyle(index);
            restyle();
        });
        m_nameLabel = new QLabel(QStringLiteral("Name"), m_dialog);
        m_nameEdit = new QLineEdit(QStringLiteral("Penny Black, 1840"), m_dialog);
        m_tree = new QTreeWidget(m_dialog);
        m_tree->setHeaderHidden(true);
        const QList<QPair<QString, QStringList>> categories = {
            {"Great Britain", {"Victoria", "Edward VII", "George V"}},
            {"France", {"Cérès", "Napoléon III"}},
            {"United States", {"Washington", "Franklin"}}};
        for (const auto& category : categories) {
            auto* top = new QTreeWidgetItem(m_tree, {category.first});
            for (const QString& child : category.second) {
                new QTreeWidgetItem(top, {child});
            }
        }
        m_tree->expandAll();
        m_list = new QListWidget(m_dialog);
        m_list->addItems({"Country", "Year", "Catalogue number", "Condition", "Value", "Notes"});
        m_progress = new QProgressBar(m_dialog);
        m_progress->setValue(64);
        m_ok = new QPushButton(QStringLiteral("OK"), m_dialog);
        m_cancel = new QPushButton(QStringLiteral("Cancel"), m_dialog);
        m_plain = new QPushButton(QString(QChar(0xf013)) + QStringLiteral("  Settings"), m_dialog);
        m_plain->setFont(QFont(iconFamily));
        for (QPushButton* button : {m_ok, m_cancel, m_plain}) {
            button->setFixedSize(110, 28);
        }

        grid->addWidget(m_themeLabel, 0, 0);
        grid->addWidget(m_themeBox, 0, 1);
        grid->addWidget(m_nameLabel, 1, 0);
        grid->addWidget(m_nameEdit, 1, 1);
        grid->addWidget(m_tree, 2, 0, 1, 1);
        grid->addWidget(m_list, 2, 1);
        grid->addWidget(m_progress, 3, 0, 1, 2);
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(m_plain);
        buttons->addStretch();
        buttons->addWidget(m_ok);
        buttons->addWidget(m_cancel);
        grid->addLayout(buttons, 4, 0, 1, 2);
        grid->setColumnStretch(1, 2);
        grid->setColumnStretch(0, 1);
        grid->setRowStretch(2, 1);
    }

    // Styles every part with the current theme, as dialogs do in initStyle.
    void restyle() {
        m_style.setWidgetStyle(m_dialog, DLG_EDITOR, WT_DIALOG);
        m_style.setWidgetStyle(m_title, DLG_MAIN, WT_PANEL_TITLE);
        for (QPushButton* button : qAsConst(m_toolButtons)) {
            m_style.setWidgetStyle(button, DLG_MAIN, WT_BUTTON);
        }
        m_style.setWidgetStyle(m_themeLabel, DLG_EDITOR, WT_LABEL);
        m_style.setWidgetStyle(m_nameLabel, DLG_EDITOR, WT_LABEL);
        m_style.setWidgetStyle(m_themeBox, DLG_EDITOR, WT_COMBO);
        m_style.setWidgetStyle(m_nameEdit, DLG_EDITOR, WT_EDIT);
        m_style.setWidgetStyle(m_tree, DLG_EDITOR, WT_TREE);
        m_style.setWidgetStyle(m_list, DLG_EDITOR, WT_ITEM_LIST);
        m_style.setWidgetStyle(m_ok, DLG_EDITOR, WT_OK_BUTTON);
        m_style.setWidgetStyle(m_cancel, DLG_EDITOR, WT_CANCEL_BUTTON);
        m_style.setWidgetStyle(m_plain, DLG_EDITOR, WT_BUTTON);
        m_progress->setStyleSheet(m_progress->styleSheet() + m_style.progressBarSheet);
        m_themeBox->setCurrentIndex(m_style.currentTheme);
        m_window.update();
    }

    CAppStyle& m_style;
    PaintedWidget m_window;
    QLabel* m_title = nullptr;
    QList<QPushButton*> m_toolButtons;
    PaintedWidget* m_dialog = nullptr;
    QLabel* m_themeLabel = nullptr;
    QComboBox* m_themeBox = nullptr;
    QLabel* m_nameLabel = nullptr;
    QLineEdit* m_nameEdit = nullptr;
    QTreeWidget* m_tree = nullptr;
    QListWidget* m_list = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_plain = nullptr;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Hoardex"));

    const QString resources = resourcesFolder();
    const int fontId = QFontDatabase::addApplicationFont(resources + QStringLiteral("fonts/fontawesome-4.7.0.ttf"));
    const QStringList families = QFontDatabase::applicationFontFamilies(fontId);
    if (families.isEmpty()) {
        qWarning("The icon font is missing from %s", qPrintable(resources));
    }

    CAppStyle style(resources);
    ThemedWindow window(style, families.value(0));
    window.show();
    return app.exec();
}
