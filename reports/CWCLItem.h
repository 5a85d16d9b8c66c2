#pragma once
// One tile of the checklist and cards wizard's field lists: a database field
// shown by its caption on the theme's tile image. A tile glides to the row
// its list gives it in 30 ms steps; a source tile (keepOnDrag) stays where
// it is once it got there, so it never opens a gap for a drag.

#include "widgets/CGlideTile.h"

#include <QString>

class CWCLItem : public CGlideTile {
    Q_OBJECT
public:
    // Neither argument is owned; the parent may be null (a tile never shown).
    explicit CWCLItem(CAppSettings* settings, QWidget* parent = nullptr);

    QString text;
    bool keepOnDrag = false;
    qint32 fieldIndex = 0;  // position in the database's field list
    qint32 spare1 = 0;
    qint32 spare2 = 0;
    qint32 fieldType = 0;   // CDataFile::EntryTypes
    bool arrived = false;

protected:
    const QString& tileText() const override { return text; }
    void reachedTarget() override;
    bool frozen() const override { return arrived; }
};
