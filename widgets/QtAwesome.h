#pragma once
// The icon-font painter: the glyph name table, icons painted from an option
// map, and an animation that turns a glyph.
//
// Every toolkit widget owns one QtAwesome and asks it for the QIcon of its
// glyph. Glyph drawing starts switched off, so those icons are transparent
// placeholders of the right size and the widgets paint the visible glyph
// themselves. GUI thread only.

#include "widgets/FaIcon.h"

#include <QFont>
#include <QHash>
#include <QIcon>
#include <QIconEngine>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

class QPainter;
class QTimer;
class QWidget;
class QtAwesome;

// Turns the glyph it is carried with (option "anim") by step degrees every
// interval milliseconds, repainting parent each time.
class QtAwesomeAnimation : public QObject {
    Q_OBJECT
public:
    explicit QtAwesomeAnimation(QWidget* parent, int interval = 10, int step = 1);
    // Called by the glyph painter on every paint: starts the timer on the
    // first call, rotates the painter about the rectangle's centre after.
    void setup(QPainter& painter, const QRect& rect);

public slots:
    void update();

private:
    QWidget* parentWidget = nullptr;
    QTimer* timer = nullptr;
    int interval = 10;
    int step = 1;
    float angle = 0.0f;
};

// Paints one icon into a rectangle from an option map.
class QtAwesomeIconPainter {
public:
    virtual ~QtAwesomeIconPainter() = default;
    virtual void paint(QtAwesome* awesome, QPainter* painter, const QRect& rect, QIcon::Mode mode,
                       QIcon::State state, const QMap<QString, QVariant>& options) = 0;
    void setEnableDrawIcon(bool on) { drawIcon = on; }
    bool getEnableDrawIcon() const { return drawIcon; }

protected:
    bool drawIcon = false;
};

// Paints the option "text" in the icon font (per mode: "color-…", "text-…").
class QtAwesomeCharIconPainter : public QtAwesomeIconPainter {
public:
    void paint(QtAwesome* awesome, QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state,
               const QMap<QString, QVariant>& options) override;
    void setIsInvertedX(bool on) { invertedX = on; }
    bool getIsInvertedX() const { return invertedX; }

private:
    bool invertedX = false;
};

// The QIconEngine behind every icon of a QtAwesome. It keeps raw pointers to
// its QtAwesome and painter: an icon must not outlive the QtAwesome.
class QtAwesomeIconPainterIconEngine : public QIconEngine {
public:
    QtAwesomeIconPainterIconEngine(QtAwesome* awesome, QtAwesomeIconPainter* painter,
                                   const QMap<QString, QVariant>& options);
    ~QtAwesomeIconPainterIconEngine() override = default;
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;

private:
    QtAwesome* awesome;
    QtAwesomeIconPainter* iconPainter;
    QMap<QString, QVariant> options;
};

class QtAwesome : public QObject {
    Q_OBJECT
public:
    explicit QtAwesome(QObject* parent = nullptr);
    ~QtAwesome() override;

    // Sets the icon font family; loads nothing.
    void init(const QString& fontName);
    // Loads the icon font (once per process) and registers the glyph names
    // for this object. False when the font file is missing or empty (logged);
    // names and family then stay as they were.
    bool initFontAwesome();

    void addNamedCodepoint(const QString& name, int codePoint);
    // Number of registered glyph names.
    int namedCodepointCount() const { return namedCodepoints.size(); }

    void setDefaultOption(const QString& name, const QVariant& value);
    // An invalid QVariant for a key never set.
    QVariant defaultOption(const QString& name) const;

    // The icon of a code point: the default options overlaid by options,
    // with "text" set to the code point's character.
    QIcon icon(int character, const QMap<QString, QVariant>& options = QMap<QString, QVariant>());
    // By glyph name, else by custom painter name; a null icon otherwise.
    QIcon icon(const QString& name, const QMap<QString, QVariant>& options = QMap<QString, QVariant>());
    // An icon over painter with options as given (no defaults merged).
    QIcon icon(QtAwesomeIconPainter* painter, const QMap<QString, QVariant>& optionMap = QMap<QString, QVariant>(),
               bool unused = false);

    // Registers a custom painter under name; this object owns it and deletes
    // one it replaces.
    void give(const QString& name, QtAwesomeIconPainter* painter);

    QFont font(int size);
    QFont font(int size, int weight);
    QString fontName() const { return fontName_; }

    void setIsInvertedX(bool on);
    bool getIsInvertedX() const { return invertedX; }
    void setEnableDrawIcon(bool on);
    bool getEnableDrawIcon() const { return drawIcon; }

private:
    bool invertedX = false;
    bool drawIcon = false;
    QString fontName_;
    QHash<QString, int> namedCodepoints;
    QHash<QString, QtAwesomeIconPainter*> painterMap;
    QMap<QString, QVariant> defaultOptions;
    QtAwesomeCharIconPainter* fontIconPainter = nullptr;
};
