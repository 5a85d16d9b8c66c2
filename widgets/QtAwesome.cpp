/*
 * Builds QIcons that paint themselves from an option map instead of from image files. The icon()
 * calls by code point or name lay the caller's options over the defaults and give the result to an
 * engine. When Qt wants a picture, the engine forwards to its painter, which for glyphs reads
 * text, colours and scale from the map. The font family is looked up at paint time, so init() or
 * initFontAwesome() must have run by then, not before the icon is made.
 */
#include "widgets/QtAwesome.h"

#include "widgets/IconFont.h"

#include <QDebug>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cmath>

// The widget is kept as a raw pointer and does not become the QObject parent, so it has to outlive
// this object.
QtAwesomeAnimation::QtAwesomeAnimation(QWidget* parent, int interval, int step)
    : parentWidget(parent), interval(interval), step(step) {}

void QtAwesomeAnimation::setup(QPainter& painter, const QRect& rect) {
    if (!timer) {
        // As a child of this object the timer ends with it. The first paint needs no rotation,
        // since the angle is still 0.
        timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, &QtAwesomeAnimation::update);
        timer->start(interval);
        return;
    }
    const float w = rect.width() * 0.5f;
    const float h = rect.height() * 0.5f;
    // The transform nearest the drawing acts first: in a 40 by 20 rectangle at the origin, the
    // point (20, 10) moves to the origin, the glyph turns there, and the first translate moves it
    // back.
    painter.translate(w, h);
    painter.rotate(angle);
    painter.translate(-w, -h);
}

void QtAwesomeAnimation::update() {
    // Wraps the angle so that it stays small: 350 plus a step of 20 gives 10. With the default
    // step and interval a full turn takes 360 ticks, about 3.6 seconds.
    angle = std::fmod(angle + float(step), 360.0f);
    if (parentWidget) {
        parentWidget->update();
    }
}

void QtAwesomeCharIconPainter::paint(QtAwesome* awesome, QPainter* painter, const QRect& rect, QIcon::Mode mode,
                                     QIcon::State, const QMap<QString, QVariant>& options) {
    painter->save();
    // A missing "anim" option gives a null pointer here, and the glyph is painted unrotated.
    if (auto* anim = qobject_cast<QtAwesomeAnimation*>(options.value(QStringLiteral("anim")).value<QObject*>())) {
        anim->setup(*painter, rect);
    }

    QColor color = options.value(QStringLiteral("color")).value<QColor>();
    QString text = options.value(QStringLiteral("text")).toString();
    // The mode's colour replaces the normal one even when its key is absent, while an absent or
    // invalid text keeps the normal text. A map used without the defaults must therefore bring a
    // colour for each mode it is painted in.
    auto pick = [&](const char* colorKey, const char* textKey) {
        color = options.value(QLatin1String(colorKey)).value<QColor>();
        const QVariant alt = options.value(QLatin1String(textKey));
        if (alt.isValid()) {
            text = alt.toString();
        }
    };
    if (mode == QIcon::Disabled) {
        pick("color-disabled", "text-disabled");
    } else if (mode == QIcon::Active) {
        pick("color-active", "text-active");
    } else if (mode == QIcon::Selected) {
        pick("color-selected", "text-selected");
    }
    painter->setPen(color);

    // The glyph size follows the height alone: a scale of 0.9 in a rectangle 20 pixels high gives
    // 18. Without a scale factor the result is 0, which QFont does not accept as a pixel size, so
    // the font keeps its own.
    const int drawSize = qRound(options.value(QStringLiteral("scale-factor")).toFloat() * float(rect.height()));
    QFont font(awesome ? awesome->fontName() : QString());
    if (drawSize > 0) {
        font.setPixelSize(drawSize);
    }
    painter->setFont(font);

    if (invertedX) {
        // Maps x to width minus x, so in a width of 40 the point 10 lands on 30. The false
        // argument replaces the world transform instead of adding to it; the shifts below do the
        // same, which is why those glyphs are not mirrored.
        QTransform mirror;
        mirror.translate(rect.width(), 0);
        mirror.scale(-1, 1);
        painter->setWorldTransform(mirror, false);
    }
    // Glyphs that sit off centre in the font get a small shift (and are
    // never mirrored).
    if (text == QString(QChar(0xF2C3))) {
        painter->setWorldTransform(QTransform::fromTranslate(-0.03 * rect.width(), 0), false);
    } else if (text == QString(QChar(0xF204))) {
        painter->setWorldTransform(QTransform::fromTranslate(-0.04 * rect.width(), 0), false);
    } else if (text == QString(QChar(0xF107))) {
        painter->setWorldTransform(QTransform::fromTranslate(0, 0.05 * rect.height()), false);
    }
    painter->setRenderHint(QPainter::TextAntialiasing);
    if (drawIcon) {
        painter->drawText(QRectF(rect), Qt::AlignCenter, text);
    }
    painter->restore();
}

QtAwesomeIconPainterIconEngine::QtAwesomeIconPainterIconEngine(QtAwesome* awesome, QtAwesomeIconPainter* painter,
                                                               const QMap<QString, QVariant>& options)
    : awesome(awesome), iconPainter(painter), options(options) {}

void QtAwesomeIconPainterIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
                                           QIcon::State state) {
    if (iconPainter) {
        iconPainter->paint(awesome, painter, rect, mode, state, options);
    }
}

QPixmap QtAwesomeIconPainterIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    QPixmap pm(size);
    // A new pixmap has undefined content, so it must be cleared even when the painter then draws
    // nothing.
    pm.fill(Qt::transparent);
    // An empty size yields a null pixmap, on which no QPainter can be opened.
    if (pm.isNull()) {
        return pm;
    }
    QPainter painter(&pm);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    return pm;
}

// The copy shares the QtAwesome and the painter and owns neither; only the option map is its own.
QIconEngine* QtAwesomeIconPainterIconEngine::clone() const {
    return new QtAwesomeIconPainterIconEngine(awesome, iconPainter, options);
}

QtAwesome::QtAwesome(QObject* parent) : QObject(parent), fontIconPainter(new QtAwesomeCharIconPainter) {
    setDefaultOption(QStringLiteral("color"), QColor(50, 50, 50));
    setDefaultOption(QStringLiteral("color-disabled"), QColor(70, 70, 70, 60));
    setDefaultOption(QStringLiteral("color-active"), QColor(10, 10, 10));
    setDefaultOption(QStringLiteral("color-selected"), QColor(10, 10, 10));
    setDefaultOption(QStringLiteral("scale-factor"), 0.9);
    // The text entries are invalid on purpose: the glyph painter takes an invalid mode text as a
    // sign to keep the normal one.
    setDefaultOption(QStringLiteral("text"), QVariant());
    setDefaultOption(QStringLiteral("text-disabled"), QVariant());
    setDefaultOption(QStringLiteral("text-active"), QVariant());
    setDefaultOption(QStringLiteral("text-selected"), QVariant());
    fontIconPainter->setEnableDrawIcon(drawIcon);
    fontIconPainter->setIsInvertedX(invertedX);
}

QtAwesome::~QtAwesome() {
    delete fontIconPainter;
    qDeleteAll(painterMap);
}

void QtAwesome::init(const QString& fontName) {
    fontName_ = fontName;
}

namespace {

// The glyph names of the icon font, built once: every button and menu row
// holds a QtAwesome, and each one building its own table of some 700 names
// cost a tenth of a second and megabytes at start. Objects share this table
// until one adds a name of its own.
const QHash<QString, int>& builtInGlyphNames() {
    static const QHash<QString, int> names = [] {
        QHash<QString, int> table;
        const fa::GlyphName* glyphs = fa::glyphNames();
        const int n = fa::glyphNameCount();
        table.reserve(n);
        for (int i = 0; i < n; ++i) {
            table.insert(QLatin1String(glyphs[i].name), glyphs[i].code);
        }
        return table;
    }();
    return names;
}

} // namespace

bool QtAwesome::initFontAwesome() {
    QString family;
    switch (IconFont::ensureLoaded(&family)) {
    case IconFont::LoadResult::FileMissing:
        qDebug() << "Font awesome font could not be loaded!  " << IconFont::fontFilePath();
        return false;
    case IconFont::LoadResult::Empty:
        qDebug() << "Font awesome font is empty?!";
        return false;
    case IconFont::LoadResult::Loaded:
        break;
    }
    // Reached only after a successful load, so a failure leaves the earlier family and names in
    // place.
    fontName_ = family;
    const QHash<QString, int>& builtIn = builtInGlyphNames();
    if (namedCodepoints.isEmpty()) {
        // Qt's implicit sharing makes this assignment cheap: the table is copied only when this
        // object first inserts into it.
        namedCodepoints = builtIn;
        return true;
    }
    // Built-in names overwrite equal ones added earlier, so a name meant to replace a built-in one
    // has to be added after this call.
    for (auto it = builtIn.cbegin(); it != builtIn.cend(); ++it) {
        namedCodepoints.insert(it.key(), it.value());
    }
    return true;
}

void QtAwesome::addNamedCodepoint(const QString& name, int codePoint) {
    namedCodepoints.insert(name, codePoint);
}

void QtAwesome::setDefaultOption(const QString& name, const QVariant& value) {
    defaultOptions.insert(name, value);
}

QVariant QtAwesome::defaultOption(const QString& name) const {
    return defaultOptions.value(name);
}

QIcon QtAwesome::icon(int character, const QMap<QString, QVariant>& options) {
    QMap<QString, QVariant> merged = defaultOptions;
    for (auto it = options.cbegin(); it != options.cend(); ++it) {
        merged.insert(it.key(), it.value());
    }
    // Inserted last, so a "text" in the caller's options has no effect, whereas "text-active" and
    // the other mode texts still count. A single QChar holds the character, so the code must not
    // exceed 0xFFFF.
    merged.insert(QStringLiteral("text"), QString(QChar(character)));
    return QIcon(new QtAwesomeIconPainterIconEngine(this, fontIconPainter, merged));
}

QIcon QtAwesome::icon(const QString& name, const QMap<QString, QVariant>& options) {
    // Glyph names are searched first, so a custom painter registered under a glyph's name is not
    // reached from here.
    const auto named = namedCodepoints.constFind(name);
    if (named != namedCodepoints.cend()) {
        return icon(named.value(), options);
    }
    QtAwesomeIconPainter* painter = painterMap.value(name);
    if (!painter) {
        return QIcon();
    }
    QMap<QString, QVariant> merged = defaultOptions;
    for (auto it = options.cbegin(); it != options.cend(); ++it) {
        merged.insert(it.key(), it.value());
    }
    return QIcon(new QtAwesomeIconPainterIconEngine(this, painter, merged));
}

// The painter stays the caller's unless it was also passed to give(), and it must outlive the icon
// and its copies.
QIcon QtAwesome::icon(QtAwesomeIconPainter* painter, const QMap<QString, QVariant>& optionMap, bool) {
    return QIcon(new QtAwesomeIconPainterIconEngine(this, painter, optionMap));
}

// Giving the same painter again under its name keeps it. Register a painter under one name only,
// since the destructor deletes the painter of every entry, and drop icons built over a painter
// before replacing it.
void QtAwesome::give(const QString& name, QtAwesomeIconPainter* painter) {
    QtAwesomeIconPainter* old = painterMap.take(name);
    if (old != painter) {
        delete old;
    }
    painterMap.insert(name, painter);
}

QFont QtAwesome::font(int size) {
    QFont f(fontName_);
    f.setPixelSize(size);
    return f;
}

QFont QtAwesome::font(int size, int weight) {
    QFont f(fontName_);
    f.setWeight(weight);
    f.setPixelSize(size);
    return f;
}

// Icons already handed out share the glyph painter, so they follow the new setting the next time
// they are painted.
void QtAwesome::setIsInvertedX(bool on) {
    invertedX = on;
    fontIconPainter->setIsInvertedX(on);
}

void QtAwesome::setEnableDrawIcon(bool on) {
    drawIcon = on;
    fontIconPainter->setEnableDrawIcon(on);
}
