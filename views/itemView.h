#pragma once
// The card descriptor of one record (item-data role 260) and the card view
// parameters. A descriptor carries the record's identity and a few texts and
// points at the card state the item views container keeps once for all
// cards, so every descriptor follows a change of card size or scale.

#include "database/CDataFile.h"

#include <QImage>
#include <QList>
#include <QMetaType>
#include <QStringList>

class ICardDesigner;
class QListView;

// Which fields a descriptor carries as texts, and the picture and card
// sizes. Never stored in the database.
struct itemViewParam {
    QList<int> fieldsBottom; // shown below the card's picture
    QList<int> fieldsRight;  // shown to the right of the picture
    int iconSize = 0;
    int cardSize = 0;
};

// Two numbers handed to CThumbnailSetting::addField: the picture slot of an
// Image-List item and the content's alignment flags.
struct reourtParamSet {
    int imageSlot = -1;
    int alignment = 1;
};

struct itemView {
    QListView* listView = nullptr;
    QStringList fieldTexts;   // texts of itemViewParam::fieldsBottom
    QStringList fieldTexts2;  // texts of itemViewParam::fieldsRight
    QImage image;
    int viewParam = 0;        // itemViewParam::iconSize
    bool hideRow = false;
    const int* cardHeight = nullptr; // the container's card size in pixels at scale 1
    const int* cardWidth = nullptr;
    const double* cardScale = nullptr; // the container's card scale (1.0 = 100 %)
    int row = 0;              // record position in the database
    int key = 0;              // record run-time key
    CDataFile* dataFile = nullptr; // null: nothing is drawn
    ICardDesigner* cardDesigner = nullptr;
    CDataFile::sFormulaElement* searchCondition = nullptr;

    // Registers the type under "itemView" (and itemView*) once.
    static void registerType();
    // The descriptor a role-260 value holds; a default one for any other value.
    static itemView fromVariant(const QVariant& value);
};

Q_DECLARE_METATYPE(itemView)
Q_DECLARE_METATYPE(itemView*)
