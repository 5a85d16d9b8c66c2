#pragma once
// One field tile of the quick cards creator's lists. Tiles of the list of
// available fields carry the source flag: they stay in their list when
// dragged and stop moving once they reached their first place.

#include "widgets/CGlideTile.h"

class CTSItem : public CGlideTile {
    Q_OBJECT
public:
    explicit CTSItem(CAppSettings* settings, QWidget* parent = nullptr);

    QString caption;        // the field's caption, shown on the tile
    bool isSource = false;  // a tile of the available fields
    bool isFrozen = false;  // a source tile that has reached its place
    // Payload carried through drag and drop.
    int fieldIndex = 0;     // position of the field definition
    qint32 second = 0;      // carried and stored; nothing reads it
    qint32 third = 1;       // carried and stored; nothing reads it
    int fieldType = 0;      // CDataFile::EntryTypes; 0 where not known

protected:
    const QString& tileText() const override { return caption; }
    void reachedTarget() override;
    bool frozen() const override { return isFrozen; }
};
