#pragma once
// The application's style object: seven colour themes, each a full set of
// style sheets, and the rule that moves any colour into the current theme.
//
// There is one CAppStyle per process; CAppSettings creates and owns it. Every
// window styles its controls through setWidgetStyle() and paints its
// background through drawMainDlg(). Main thread only.

#include "settings/StyleHooks.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QMap>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <array>

class QPainter;
class QWidget;

// The kind of window that asks for styling. setWidgetStyle(), setTitleStyle()
// and setTextStyle() do not vary with it; drawMainDlg() tells DLG_MAIN from
// the rest.
enum DialogsID : int {
    DLG_MAIN = 0,         // the main window's content and its parts
    DLG_EDITOR = 1,       // editing windows (entry form, template editor, reports...)
    DLG_PROMPT = 2,       // message boxes and small prompts
    DLG_NEW_DATABASE = 3, // new-collection wizard, database manager
    DLG_STRUCTURE = 4,    // database settings
    DLG_TOOL = 5,         // tool and settings windows
};

// The kind of widget; selects which of the current sheets setWidgetStyle()
// applies (named after each value). Values outside 0..30 take generalSheet.
enum WidgetType : int {
    WT_DIALOG = 0,         // dialogSheet: a dialog's content widget
    WT_BUTTON = 1,         // generalSheet
    WT_TOOL_BUTTON = 2,    // generalSheet
    WT_NONE = 3,           // no sheet: the widget is left as it is
    WT_LIST_VIEW = 4,      // generalSheet
    WT_GENERAL = 5,        // generalSheet
    WT_EMPTY_A = 6,        // emptySheetA
    WT_EMPTY_B = 7,        // emptySheetB
    WT_EMPTY_C = 8,        // emptySheetC
    WT_LABEL = 9,          // labelSheet
    WT_EDIT = 10,          // dialogSheet
    WT_RATING = 11,        // generalSheet
    WT_LIST = 12,          // generalSheet
    WT_MANAGER = 13,       // generalSheet
    WT_COMBO = 14,         // generalSheet
    WT_PREVIEW = 15,       // mainPanelSheet
    WT_SPLITTER = 16,      // mainPanelSheet
    WT_ITEM_LIST = 17,     // mainPanelSheet
    WT_CHECK_BOX = 18,     // generalSheet
    WT_FLAT_BUTTON = 19,   // flatButtonSheet
    WT_CHECK_LIST = 20,    // checkListSheet
    WT_PANEL = 21,         // generalSheet
    WT_PLAIN_BUTTON = 22,  // plainButtonSheet
    WT_OK_BUTTON = 23,     // okButtonSheet
    WT_CANCEL_BUTTON = 24, // cancelButtonSheet
    WT_TREE = 25,          // treeSheet
    WT_YELLOW_BUTTON = 26, // yellowButtonSheet
    WT_GREY_BUTTON = 27,   // greyButtonSheet
    WT_TAB_BAR = 28,       // tabBarSheet
    WT_TILE = 29,          // tileSheet
    WT_PANEL_TITLE = 30,   // panelTitleSheet
};

class CAppStyle {
public:
    // One colour theme: its eighteen sheets and the colour they derive from.
    struct sTheme {
        QString generalSheet;
        QString dialogSheet;
        QString labelSheet;
        QString mainPanelSheet;
        QString flatButtonSheet;
        QString checkListSheet;
        QString emptySheetA;
        QString emptySheetB;
        QString emptySheetC;
        QString okButtonSheet;
        QString cancelButtonSheet;
        QString plainButtonSheet;
        QString treeSheet;
        QString tileSheet;
        QString panelTitleSheet;
        QString yellowButtonSheet;
        QString greyButtonSheet;
        QString tabBarSheet;
        // Only its HSL hue and HSV saturation are used; invalid for "Silver".
        QColor color;
        // 0 in every theme; otherwise derived colours are made in HSV with
        // the value scaled by this percentage.
        int valuePercent = 0;
        // True for "Silver": colours and sheets are left as they are.
        bool keepColours = false;
    };

    // resourcesFolder is the shipped data folder, ending in a separator; its
    // "images/" subfolder holds the images loaded here and named by the
    // sheets. Missing images stay null; construction never fails. Needs the
    // application object (it makes pixmaps and icons).
    explicit CAppStyle(QString resourcesFolder);

    // Selects theme n; an index outside 0..themes.size()-1 selects "Silver".
    // Already styled widgets keep their sheets until they are styled again.
    void setGlobalStyle(int n);

    // The sheet with every "#" and six hex digits replaced by the colour
    // derived from base (generateStyleColor). A "#" not followed by six hex
    // digits still consumes six characters and gives "#000000".
    static QString genStyle(const QString& sheet, const QColor& base, int percent);
    // One derived colour: base's HSL hue and HSV saturation with the mean of
    // the red, green and blue of hex (six hex digits without "#") as
    // lightness; with a non-zero percent an HSV colour of value
    // mean * percent / 100.
    static QColor generateStyleColor(const QColor& base, const QString& hex, int percent);
    // As above with the current theme colour as the base.
    QColor generateStyleColor(const QString& hex, int percent) const;
    // The colour moved into the current theme (opaque); unchanged under a
    // theme that keeps its colours.
    QColor updateColor(const QColor& color) const;
    // The sheet recoloured for the current theme; unchanged under a theme
    // that keeps its colours.
    QString updateColor(const QString& sheet) const;
    // The sheet recoloured with the current theme's colour even under "Silver".
    QString updateColorIgnore(const QString& sheet) const;

    // Sets the widget's whole style sheet to the current sheet for kind plus
    // a themed rule for plain push buttons. A null widget and WT_NONE are
    // left alone.
    void setWidgetStyle(QWidget* widget, DialogsID dialog, WidgetType kind) const;
    // The current sheet setWidgetStyle() uses for kind (empty for WT_NONE).
    const QString& sheetFor(WidgetType kind) const;
    // The themed push-button rule setWidgetStyle() appends.
    QString buttonRule() const;

    // CSS declarations for a field's font and colour: colour, font size in
    // px (the point size times scale, or Arial at 12 * scale when useDefault
    // or the font names no family), family, then bold, italic, underline.
    static QString genStyleToItem(QFont font, const QColor& color, double scale, bool useDefault);
    // Styles an entry-form field from its style map ("Title/Font",
    // "Title/Color", "Edit/Font", "Edit/Color"): the caption (may be null)
    // gets the declarations as its whole sheet; in the editor's sheet every
    // "/*STYLE_MOD*/" marker is replaced by them.
    static void genStyleToItem(QWidget* caption, QWidget* editor, const QMap<QString, QString>& style, double scale);
    // Qt horizontal alignment from "Title/Align" (caption) or "Edit/Align":
    // "left" 1, "right" 2, "center" 4, anything else 0 (case-sensitive).
    static int getAlignment(const QMap<QString, QString>& style, bool caption);

    // Painter presets for dialog titles (Arial 14 pt) and texts (Arial 15 px),
    // both drawn with a 1-pixel pen of (40, 40, 40).
    static void setTitleStyle(QPainter& painter, DialogsID dialog);
    static void setTextStyle(QPainter& painter, DialogsID dialog);
    // Style block that hides the scroll bars of an embedded web page.
    QString getWKStyle() const;

    // Paints the widget's background (a themed grey for DLG_MAIN, otherwise
    // what its style sheet gives) and, when grip is set or for DLG_MAIN, a
    // three-dot resize grip in the bottom-right corner. The painter must be
    // active on the widget; it keeps the grip's pen and antialiasing.
    void drawMainDlg(QPainter& painter, QWidget* widget, DialogsID dialog, bool grip) const;

    // Loads file into a fresh image, assigned to image whether or not it
    // loaded; returns whether it did.
    static bool loadImage(const QString& file, QImage& image);

    // Report-page frame pieces: left, right, top, bottom, top-left,
    // top-right, bottom-left, bottom-right.
    std::array<QImage, 8> pageFrameImages;
    // Sampled from the corner pieces (top-left, top-right, bottom-left,
    // bottom-right), then white.
    std::array<QColor, 5> pageCornerColors;
    // Report-designer handles and markers.
    std::array<QImage, 8> handleImages;
    QString resourcesFolder;
    // Fixed sheet for text-only buttons; never recoloured.
    QString linkButtonSheet;

    // Copies of the current theme's sheets.
    QString generalSheet;
    QString dialogSheet;
    QString tileSheet;
    QString labelSheet;
    QString mainPanelSheet;
    QString flatButtonSheet;
    QString checkListSheet;
    QString emptySheetA;
    QString emptySheetB;
    QString emptySheetC;
    QString okButtonSheet;
    QString cancelButtonSheet;
    QString plainButtonSheet;
    QString treeSheet;
    QString yellowButtonSheet;
    QString greyButtonSheet;
    QString tabBarSheet;
    QString panelTitleSheet;

    // Fixed sheet appended to every progress bar's own; never recoloured.
    QString progressBarSheet;
    // The seven themes in index order.
    QList<sTheme> themes;
    // Small command icons: show on, show off, resize, tags on, tags, bold,
    // italic, underline, align left, right, centre.
    std::array<QIcon, 11> icons;
    // Tile backgrounds of the reorderable tile lists; the eighth stays empty.
    std::array<QPixmap, 8> tilePixmaps;
    // Icons of the fifteen statistics kinds.
    QList<QPixmap> statIcons;
    QImage iconListItemImage;
    QImage iconListImage;
    // The current theme's colour (invalid while "Silver" is current).
    QColor currentColor;
    int currentTheme = 0;
    QStringList themeNames;

private:
    void loadImages();
    void loadPageImages();
    void buildThemes();
    // The base ("Silver") sheets, assembled from the rule blocks.
    void buildBaseSheets(sTheme& theme) const;
};
