#pragma once
// One tile of the layout manager's columns: a field placed in an area of a
// preview layout, with the layout settings of that field. A tile glides to
// the row its column gives it in 30 ms steps; its first placement jumps.

#include "widgets/CGlideTile.h"

#include <QColor>
#include <QFont>
#include <QString>

class CLMItem : public CGlideTile {
    Q_OBJECT
public:
    explicit CLMItem(CAppSettings* settings, QWidget* parent = nullptr);
    ~CLMItem() override;

    QString caption;         // the field's caption, shown on the tile
    int fieldIndex = -1;
    qint32 reserved = 0;
    QFont titleFont;
    QFont valueFont;
    QColor titleColor;
    QColor valueColor;
    bool titleShown = false;
    bool valueShown = false;
    QString separator;       // "none", "above" or "below"
    QString alignment;       // "none", "left", "right" or "center"
    QString imageNamePos;    // "hide", "top" or "bottom"
    qint32 extraValue = 0;

protected:
    const QString& tileText() const override { return caption; }
};
