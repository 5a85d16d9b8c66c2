/*
 * Builds a set of colour themes from one base set of style sheets and hands the sheets, colours
 * and images of the current theme to widgets and painters. The constructor loads the images and
 * derives the themes; selecting a theme then copies its sheets into the members from which widgets
 * are styled. Recolouring reduces each colour to its mean brightness and gives it the hue and
 * saturation of the theme's colour. Sheets pass through genStyle, single colours through
 * updateColor, and both end in derive. The base theme is exempt from updateColor, so its colours
 * stay as written.
 */
#include "settings/CAppStyle.h"

#include "settings/ColorText.h"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>
#include <iterator>

namespace {

// A derived theme needs no more than this: its sheets are the base sheets recoloured with the hue
// and saturation of color.
struct ThemeSeed {
    const char* name;
    QColor color;
};

// The six themes derived from "Silver", in index order after it.
const ThemeSeed kDerivedThemes[] = {
    {"Blue", QColor(200, 220, 255)}, {"Blue Sky", QColor(99, 188, 249)}, {"Lavender", QColor(204, 185, 240)},
    {"Rose", QColor(255, 213, 236)}, {"Moss", QColor(204, 237, 224)},    {"Beige", QColor(233, 213, 192)},
};

// Mean of the red, green and blue bytes of 0xRRGGBB, in integer division.
int meanOfRgb(uint rgb) {
    // For 0x306275 this is (48 + 98 + 117) / 3 = 263 / 3 = 87.
    return static_cast<int>(((rgb >> 16) & 0xff) + ((rgb >> 8) & 0xff) + (rgb & 0xff)) / 3;
}

// The length is checked first because the piece genStyle cuts out near the end of a sheet can be
// shorter than six characters.
bool isSixHexDigits(const QString& text) {
    if (text.size() != 6) {
        return false;
    }
    for (const QChar c : text) {
        const bool hex = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                         (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
                         (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
        if (!hex) {
            return false;
        }
    }
    return true;
}

// A derived colour keeps only the base's hue and saturation; the HSV
// saturation of the base serves as the HSL saturation of the result.
QColor derive(const QColor& base, int mean, int percent) {
    // A grey base has hue -1 and saturation 0, which Qt takes as colourless, so the result is grey
    // too. With percent 0 the mean becomes the HSL lightness. Otherwise it is scaled into the HSV
    // value: mean 170 at 50 percent gives 85. Percentages up to 100 keep that value within 0 to
    // 255.
    const int hue = base.hslHue();
    const int saturation = base.hsvSaturation();
    if (percent != 0) {
        return QColor::fromHsv(hue, saturation, (mean * percent) / 100, 255);
    }
    return QColor::fromHsl(hue, saturation, mean, 255);
}

} // namespace

// In the body the name resourcesFolder means the parameter, which has already been moved from; the
// load methods read the member instead. The folder must end with a slash because "images/" is
// appended directly. Pixmaps are created here, so the QGuiApplication has to exist before this
// object.
CAppStyle::CAppStyle(QString resourcesFolder) : resourcesFolder(std::move(resourcesFolder)) {
    loadImages();
    buildThemes();
    loadPageImages();
}

// themeNames and themes are filled in step, so one index serves both: 0 is "Silver", 1 to 6 are
// the entries of kDerivedThemes. A new theme has to be added to both lists at the same position.
void CAppStyle::buildThemes() {
    sTheme theme;
    themeNames << QStringLiteral("Silver");
    progressBarSheet = QStringLiteral(
        "QProgressBar { color: black; text-align: center; border-radius: 0px; border: 1px solid #306275; } "
        "QProgressBar:horizontal { border: 1px solid #306275; background: #EEFBFF; border-radius: 0px; } "
        "QProgressBar::chunk:horizontal { background: #29A2D3; border-radius: 0px; }");
    linkButtonSheet = QStringLiteral(
        "QPushButton { background: transparent; border: none; text-align: center; padding: 0px 0px 0px 0px; "
        "font-size: 12px; margin: 0px 0px 0px 0px; color: #555555; border-radius: 6px; font-family: Arial; } "
        "QPushButton:hover { color: blue; } QPushButton:pressed { color: blue; }");

    buildBaseSheets(theme);
    theme.valuePercent = 0;
    theme.keepColours = true;
    themes.append(theme);

    // theme is overwritten in each round, so the untouched copy is the source for every
    // derivation. Each theme is thus one step away from the base colours, and rounding does not
    // add up from theme to theme.
    const sTheme base = theme;
    for (const ThemeSeed& seed : kDerivedThemes) {
        themeNames << QString::fromLatin1(seed.name);
        theme.color = seed.color;
        theme.valuePercent = 0;
        theme.keepColours = false;
        const auto recolour = [&seed](const QString& sheet) { return genStyle(sheet, seed.color, 0); };
        theme.generalSheet = recolour(base.generalSheet);
        theme.dialogSheet = recolour(base.dialogSheet);
        theme.labelSheet = recolour(base.labelSheet);
        theme.mainPanelSheet = recolour(base.mainPanelSheet);
        theme.flatButtonSheet = recolour(base.flatButtonSheet);
        theme.checkListSheet = recolour(base.checkListSheet);
        theme.emptySheetA = recolour(base.emptySheetA);
        theme.emptySheetB = recolour(base.emptySheetB);
        theme.emptySheetC = recolour(base.emptySheetC);
        theme.plainButtonSheet = recolour(base.plainButtonSheet);
        theme.treeSheet = recolour(base.treeSheet);
        theme.tileSheet = recolour(base.tileSheet);
        theme.panelTitleSheet = recolour(base.panelTitleSheet);
        theme.tabBarSheet = recolour(base.tabBarSheet);
        // The accent buttons carry fixed colours in every theme.
        theme.okButtonSheet = base.okButtonSheet;
        theme.cancelButtonSheet = base.cancelButtonSheet;
        theme.yellowButtonSheet = base.yellowButtonSheet;
        theme.greyButtonSheet = base.greyButtonSheet;
        themes.append(theme);
    }
    // This has to follow the loop's appends: it reads the finished list and fills the sheet
    // members, which are valid from here on.
    setGlobalStyle(0);
}

// An index outside the list selects the base theme. The sheets are copied into the members, so
// assigning currentTheme alone changes what updateColor does but leaves the sheets and
// currentColor of the previous theme in place. A sheet field added to sTheme needs a line here and
// one in buildThemes.
void CAppStyle::setGlobalStyle(int n) {
    if (n < 0 || n >= themes.size()) {
        n = 0;
    }
    currentTheme = n;
    const sTheme& theme = themes.at(n);
    currentColor = theme.color;
    generalSheet = theme.generalSheet;
    dialogSheet = theme.dialogSheet;
    tileSheet = theme.tileSheet;
    labelSheet = theme.labelSheet;
    mainPanelSheet = theme.mainPanelSheet;
    flatButtonSheet = theme.flatButtonSheet;
    checkListSheet = theme.checkListSheet;
    emptySheetA = theme.emptySheetA;
    emptySheetB = theme.emptySheetB;
    emptySheetC = theme.emptySheetC;
    okButtonSheet = theme.okButtonSheet;
    cancelButtonSheet = theme.cancelButtonSheet;
    plainButtonSheet = theme.plainButtonSheet;
    treeSheet = theme.treeSheet;
    yellowButtonSheet = theme.yellowButtonSheet;
    greyButtonSheet = theme.greyButtonSheet;
    tabBarSheet = theme.tabBarSheet;
    panelTitleSheet = theme.panelTitleSheet;
}

// hex comes without the "#". Text that is not a hex number counts as black, so its mean is 0.
QColor CAppStyle::generateStyleColor(const QColor& base, const QString& hex, int percent) {
    bool ok = false;
    uint rgb = hex.toUInt(&ok, 16);
    if (!ok) {
        rgb = 0;
    }
    return derive(base, meanOfRgb(rgb), percent);
}

// Works from currentColor and does not look at keepColours, so the result is derived in the base
// theme as well.
QColor CAppStyle::generateStyleColor(const QString& hex, int percent) const {
    return generateStyleColor(currentColor, hex, percent);
}

// Copies the sheet and replaces each colour. With a grey base and percent 0, "#306275" has the
// mean 87 and becomes "#575757". A "#" that starts something other than a colour, such as an id
// selector, is treated as a colour too, so sheets passed here must not use one.
QString CAppStyle::genStyle(const QString& sheet, const QColor& base, int percent) {
    QString result;
    result.reserve(sheet.size());
    const int length = sheet.size();
    for (int i = 0; i < length; ++i) {
        const QChar c = sheet.at(i);
        if (c != QLatin1Char('#')) {
            result.append(c);
            continue;
        }
        // The six characters after "#" are consumed whatever they are; only
        // six hex digits make a colour, anything else derives from black.
        QString hex = sheet.mid(i + 1, 6);
        if (!isSixHexDigits(hex)) {
            hex = QStringLiteral("000000");
        }
        const QColor derived = generateStyleColor(base, hex, percent);
        const uint rgb = (uint(derived.red()) << 16) | (uint(derived.green()) << 8) | uint(derived.blue());
        result.append(QLatin1Char('#'));
        // The zero padding keeps six digits: 0x0A1B2C is written as "0a1b2c", not as five digits,
        // which would no longer be the same colour.
        result.append(QStringLiteral("%1").arg(rgb, 6, 16, QLatin1Char('0')));
        // Together with the loop's own increment this skips the seven characters of "#rrggbb".
        i += 6;
    }
    return result;
}

// currentTheme must be a valid index here, which setGlobalStyle ensures. A derived colour is
// opaque, whatever alpha the argument had; with keepColours set, the argument comes back
// unchanged, alpha included.
QColor CAppStyle::updateColor(const QColor& color) const {
    const sTheme& theme = themes.at(currentTheme);
    if (theme.keepColours) {
        return color;
    }
    const int mean = (color.red() + color.green() + color.blue()) / 3;
    return derive(theme.color, mean, theme.valuePercent);
}

QString CAppStyle::updateColor(const QString& sheet) const {
    const sTheme& theme = themes.at(currentTheme);
    if (theme.keepColours) {
        return sheet;
    }
    return genStyle(sheet, theme.color, theme.valuePercent);
}

// Unlike updateColor this recolours under the base theme too, for sheets that must follow the
// theme's colour in any case.
QString CAppStyle::updateColorIgnore(const QString& sheet) const {
    const sTheme& theme = themes.at(currentTheme);
    return genStyle(sheet, theme.color, theme.valuePercent);
}

// The greys have the means 170, 136 and 102, used as lightness. The button therefore darkens on
// hover and again when pressed, in the hue of the current theme.
QString CAppStyle::buttonRule() const {
    const QColor normal = generateStyleColor(QStringLiteral("AAAAAA"), 0);
    const QColor hover = generateStyleColor(QStringLiteral("888888"), 0);
    const QColor pressed = generateStyleColor(QStringLiteral("666666"), 0);
    return QStringLiteral(" QPushButton { color: white; background: ") + colorRgbStr(normal) +
           QStringLiteral(";  border-radius: 2px; }             QPushButton:hover { background: ") +
           colorRgbStr(hover) +
           QStringLiteral("; border-radius: 2px; }              QPushButton:pressed { background: ") +
           colorRgbStr(pressed) + QStringLiteral(";  }");
}

// Returns a reference to a member, so its text changes with the next setGlobalStyle; copy it to
// keep it. The static empty string gives WT_NONE something to refer to that outlives the call.
// There is no default label, so a compiler can warn when a new WidgetType is not handled; kinds
// that break out get the general sheet.
const QString& CAppStyle::sheetFor(WidgetType kind) const {
    static const QString none;
    switch (kind) {
    case WT_DIALOG:
    case WT_EDIT:
        return dialogSheet;
    case WT_NONE:
        return none;
    case WT_EMPTY_A:
        return emptySheetA;
    case WT_EMPTY_B:
        return emptySheetB;
    case WT_EMPTY_C:
        return emptySheetC;
    case WT_LABEL:
        return labelSheet;
    case WT_PREVIEW:
    case WT_SPLITTER:
    case WT_ITEM_LIST:
        return mainPanelSheet;
    case WT_FLAT_BUTTON:
        return flatButtonSheet;
    case WT_CHECK_LIST:
        return checkListSheet;
    case WT_PLAIN_BUTTON:
        return plainButtonSheet;
    case WT_OK_BUTTON:
        return okButtonSheet;
    case WT_CANCEL_BUTTON:
        return cancelButtonSheet;
    case WT_TREE:
        return treeSheet;
    case WT_YELLOW_BUTTON:
        return yellowButtonSheet;
    case WT_GREY_BUTTON:
        return greyButtonSheet;
    case WT_TAB_BAR:
        return tabBarSheet;
    case WT_TILE:
        return tileSheet;
    case WT_PANEL_TITLE:
        return panelTitleSheet;
    case WT_BUTTON:
    case WT_TOOL_BUTTON:
    case WT_LIST_VIEW:
    case WT_GENERAL:
    case WT_RATING:
    case WT_LIST:
    case WT_MANAGER:
    case WT_COMBO:
    case WT_CHECK_BOX:
    case WT_PANEL:
        break;
    }
    return generalSheet;
}

// WT_NONE leaves whatever sheet the widget has. Any other kind replaces the whole sheet with a
// copy of the current text, so after a change of theme this has to be called again for each
// widget.
void CAppStyle::setWidgetStyle(QWidget* widget, DialogsID dialog, WidgetType kind) const {
    if (!widget || kind == WT_NONE) {
        return;
    }
    // The button rule comes last so that it wins over the sheet's own plain
    // QPushButton rules; rules with property selectors keep their effect.
    widget->setStyleSheet(sheetFor(kind) + buttonRule());
}

// Returns bare declarations without a selector or braces, so they can serve as a widget's whole
// sheet or be inserted into an existing rule. Without a usable family, or with useDefault, the
// font is Arial at 12 * scale. Otherwise its own point size is scaled and cut to a whole number:
// 11 at 1.25 is 13.75 and becomes 13.
QString CAppStyle::genStyleToItem(QFont font, const QColor& color, double scale, bool useDefault) {
    double size = 0;
    if (useDefault || font.family().isEmpty()) {
        font.setFamily(QStringLiteral("Arial"));
        size = 12 * scale;
    } else {
        size = scale * font.pointSize();
    }
    font.setPointSize(static_cast<int>(size));
    // The point size is written as a pixel size, as the editors always had it.
    QString css = QStringLiteral("color:") + color.name() + QStringLiteral("; ") + QStringLiteral("font-size:") +
                  QString::number(font.pointSize()) + QStringLiteral("px; ") + QStringLiteral("font-family:") +
                  font.family() + QStringLiteral(";");
    // On QFont's scale of 0 to 99, Medium is 57 and DemiBold 63, so demi-bold and heavier fonts
    // are written as bold and medium is not.
    if (font.weight() >= 58) {
        css += QStringLiteral(" font-weight: bold;");
    }
    // Oblique fonts also count as italic here.
    if (font.style() != QFont::StyleNormal) {
        css += QStringLiteral(" font-style: italic;");
    }
    if (font.underline()) {
        css += QStringLiteral(" text-decoration: underline;");
    }
    return css;
}

namespace {

// part is the key prefix, as in "Title/Font" and "Title/Color". No font text selects the Arial
// default. Text that cannot be parsed leaves font as the application's default font, which is why
// parsing goes into a separate object. A missing colour gives an invalid QColor, whose name is
// "#000000", so the text is black.
QString fieldDeclarations(const QMap<QString, QString>& style, const QString& part, double scale) {
    const QString fontText = style.value(part + QStringLiteral("/Font"));
    QFont font;
    QFont parsed;
    if (!fontText.isEmpty() && parsed.fromString(fontText)) {
        font = parsed;
    }
    QColor color;
    color.setNamedColor(style.value(part + QStringLiteral("/Color")));
    return CAppStyle::genStyleToItem(font, color, scale, fontText.isEmpty());
}

} // namespace

// The caption gets a new sheet, while the editor keeps its own and has the placeholder in it
// filled in. The editor's sheet must therefore be set before this call. Filling uses the
// placeholder up, so to apply another style, set the editor's sheet afresh first. Either widget
// may be null.
void CAppStyle::genStyleToItem(QWidget* caption, QWidget* editor, const QMap<QString, QString>& style, double scale) {
    if (caption) {
        caption->setStyleSheet(fieldDeclarations(style, QStringLiteral("Title"), scale));
    }
    if (!editor) {
        return;
    }
    QString sheet = editor->styleSheet();
    sheet.replace(QStringLiteral("/*STYLE_MOD*/"), fieldDeclarations(style, QStringLiteral("Edit"), scale));
    editor->setStyleSheet(sheet);
}

// Returns a horizontal flag that can be combined with a vertical one. 0 means that the style names
// no alignment or one not known here; the comparison is case-sensitive.
int CAppStyle::getAlignment(const QMap<QString, QString>& style, bool caption) {
    const QString key = (caption ? QStringLiteral("Title") : QStringLiteral("Edit")) + QStringLiteral("/Align");
    const QString value = style.value(key);
    if (value == QLatin1String("left")) {
        return Qt::AlignLeft;
    }
    if (value == QLatin1String("right")) {
        return Qt::AlignRight;
    }
    if (value == QLatin1String("center")) {
        return Qt::AlignHCenter;
    }
    return 0;
}

void CAppStyle::setTitleStyle(QPainter& painter, DialogsID dialog) {
    painter.setFont(QFont(QStringLiteral("Arial"), 14, QFont::Normal, false));
    painter.setPen(QPen(QBrush(QColor(40, 40, 40)), 1, Qt::SolidLine));
}

void CAppStyle::setTextStyle(QPainter& painter, DialogsID dialog) {
    QFont font(QStringLiteral("Arial"), 12, QFont::Normal);
    // The pixel size replaces the 12 points given above, so the text height does not depend on the
    // screen's resolution.
    font.setPixelSize(15);
    painter.setFont(font);
    painter.setPen(QPen(QBrush(QColor(40, 40, 40)), 1, Qt::SolidLine));
}

// The text holds no "#", so it is the same in every theme; the call matters once a colour is added
// to it.
QString CAppStyle::getWKStyle() const {
    return updateColor(QStringLiteral("<style> ::-webkit-scrollbar {  display: none;  } </style>\r\n"));
}

// The main dialog is filled with a flat colour and gets the grip whatever the caller passed. For
// the others the widget's style draws the background, which lets a style sheet take effect on a
// widget that paints itself. The brush is put back afterwards, but the pen and the antialiasing
// hint stay changed once the grip is drawn.
void CAppStyle::drawMainDlg(QPainter& painter, QWidget* widget, DialogsID dialog, bool grip) const {
    const int w = widget->width();
    const int h = widget->height();
    if (dialog == DLG_MAIN) {
        painter.fillRect(QRect(0, 0, w, h), updateColor(QColor(128, 128, 128)));
        grip = true;
    } else {
        QStyleOption option;
        option.initFrom(widget);
        widget->style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, widget);
    }
    if (!grip) {
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(updateColor(QColor(242, 242, 242)));
    // Outlines only, whatever brush the caller left on the painter.
    const QBrush callerBrush = painter.brush();
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(w - 6, h - 6, 2, 2);
    painter.drawEllipse(w - 10, h - 6, 2, 2);
    painter.drawEllipse(w - 6, h - 10, 2, 2);
    painter.setBrush(callerBrush);
    // The dark dots lie half a pixel up and to the left of the light outlines, which gives the
    // grip a raised edge. A path is used because its coordinates may be fractions, and fillPath
    // does not draw an outline with the current pen.
    QPainterPath dots;
    dots.addEllipse(w - 6.5, h - 6.5, 2.0, 2.0);
    dots.addEllipse(w - 10.5, h - 6.5, 2.0, 2.0);
    dots.addEllipse(w - 6.5, h - 10.5, 2.0, 2.0);
    painter.fillPath(dots, QBrush(updateColor(QColor(104, 104, 104)), Qt::SolidPattern));
}

// image is replaced even on failure, when it becomes a null image; a caller that wants to keep the
// old one must load into another object.
bool CAppStyle::loadImage(const QString& file, QImage& image) {
    QImage loaded;
    const bool ok = loaded.load(file);
    image = loaded;
    return ok;
}

// File names are matched to icons and pixmaps by position, so the order of each list is the
// meaning of its indexes. statIcons is appended to, so a second call would double its entries.
void CAppStyle::loadImages() {
    const QString folder = resourcesFolder + QStringLiteral("images/");
    static const char* const iconFiles[] = {"shon.png",      "shoff.png",      "rszbut.png",      "tagson.png",
                                            "tags.png",      "text-bold.png",  "text-italic.png", "text-under.png",
                                            "text-left.png", "text-right.png", "text-center.png"};
    static_assert(std::size(iconFiles) == std::tuple_size<decltype(icons)>::value, "one file per icon");
    for (size_t i = 0; i < icons.size(); ++i) {
        const QString path = folder + QLatin1String(iconFiles[i]);
        // A QIcon of a missing file is not null; keep it null as documented.
        icons[i] = QFileInfo::exists(path) ? QIcon(path) : QIcon();
    }
    static const char* const tileFiles[] = {"lmcont.png",    "lmcont100.png", "lmcont160.png", "lmcont190.png",
                                            "lmcont300.png", "lmitem.png",    "lmitembig.png"};
    // The file list sets the bound, so tilePixmaps needs at least as many places as there are
    // names.
    for (size_t i = 0; i < std::size(tileFiles); ++i) {
        tilePixmaps[i] = QPixmap::fromImage(QImage(folder + QLatin1String(tileFiles[i])));
    }
    iconListItemImage = QImage(folder + QStringLiteral("ilitem.png"));
    iconListImage = QImage(folder + QStringLiteral("ilcont.png"));
    const QPixmap composite = QPixmap::fromImage(QImage(folder + QStringLiteral("statcomp32.png")));
    // Indexes 0 to 7 share the composite picture; the separate files follow from 8,
    // "pchart32.png", to 14, "script32.png".
    for (int i = 0; i < 8; ++i) {
        statIcons.append(composite);
    }
    static const char* const statFiles[] = {"pchart32.png",  "lchart32.png",  "cchart32.png", "sum32.png",
                                            "average32.png", "formula32.png", "script32.png"};
    for (const char* file : statFiles) {
        statIcons.append(QPixmap::fromImage(QImage(folder + QLatin1String(file))));
    }
}

// The four edges take the indexes 0 to 3 and the corners 4 to 7; the sampling below relies on that
// order. In this method the arrays set the loop bounds, so each name list must be at least as long
// as its array.
void CAppStyle::loadPageImages() {
    const QString folder = resourcesFolder + QStringLiteral("images/");
    static const char* const frameFiles[] = {"repage-left.png", "repage-right.png", "repage-top.png", "repage-bot.png",
                                             "repage-lt.png",   "repage-rt.png",    "repage-lb.png",  "repage-rb.png"};
    for (size_t i = 0; i < pageFrameImages.size(); ++i) {
        pageFrameImages[i] = QImage(folder + QLatin1String(frameFiles[i]));
    }
    // All four samples use the size of the top-left piece. A point outside
    // a piece (or a missing piece) reads as the pixel value 0, as
    // QImage::pixel gives there, without its warning.
    const int w = pageFrameImages[4].width();
    const int h = pageFrameImages[4].height();
    const auto sample = [](const QImage& image, int x, int y) {
        // This QColor constructor ignores alpha, so a transparent pixel gives an opaque colour and
        // the value 0 gives black.
        return QColor(image.valid(x, y) ? image.pixel(x, y) : QRgb(0));
    };
    // Each sample is the outermost pixel of its corner piece: top left, top right, bottom left,
    // bottom right. The fifth entry is a fixed white and comes from no image.
    pageCornerColors[0] = sample(pageFrameImages[4], 0, 0);
    pageCornerColors[1] = sample(pageFrameImages[5], w - 1, 0);
    pageCornerColors[2] = sample(pageFrameImages[6], 0, h - 1);
    pageCornerColors[3] = sample(pageFrameImages[7], w - 1, h - 1);
    pageCornerColors[4] = QColor(255, 255, 255);

    static const char* const handleFiles[] = {"scale-s.png",          "rotate-s.png",    "move-s.png",
                                              "scale-i.png",          "scale-res-i.png", "datafield-i.png",
                                              "datafieldtitle-i.png", "repimage.png"};
    for (size_t i = 0; i < handleImages.size(); ++i) {
        handleImages[i] = QImage(folder + QLatin1String(handleFiles[i]));
    }
}
