#pragma once
// One tile of the Statistic Manager's lists: a statistics item with its
// twelve values, drawn with the theme's tile image, the icon of its kind and
// its name. A tile glides to the row its list gives it in 30 ms steps. The
// main window's formula editor also uses a free tile to hand a script to the
// script editor.

#include "widgets/CGlideTile.h"

#include <QString>

class CSDLItem : public CGlideTile {
    Q_OBJECT
public:
    // The parent may be null (a tile that is never shown).
    explicit CSDLItem(CAppSettings* settings, QWidget* parent = nullptr);

    // The name left-aligned after the icon of the kind, on the tile image
    // when withBackground.
    void drawItem(QPainter* painter, bool withBackground) override;
    // The drag image: the theme's tile image with the text and icon on it.
    using CGlideTile::drawItem;

    QString text;
    bool keepOnDrag = false;
    qint32 diagram = 0;
    qint32 kind = -1;
    qint32 spare1 = 0;
    qint32 spare2 = 0;
    qint32 colorIndex = 0;
    qint32 width = 0;
    qint32 styleIndex = 0;
    qint32 sortIndex = 0;
    bool arrived = false;
    QString valueField;
    QString quantityField;
    qint32 outputFormat = 0;
    QString script;
    QString groupField;

protected:
    const QString& tileText() const override { return text; }
    void reachedTarget() override;
    bool frozen() const override { return arrived; }
    QSize blankSize() const override { return QSize(150, 44); }
};
