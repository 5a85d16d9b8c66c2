#pragma once
// The quick cards creator: the user arranges field tiles below and to the
// right of the card's picture, picks a card size, a picture size and a
// background, and watches a preview of the first record; Ok generates the
// card page and opens it in the card designer, whose save appends the
// layout to the database's card layouts.
//
// Two statics serve the item views container too: the card view parameters
// and the placing of one field item on a card page.

#include "views/itemView.h"
#include "widgets/DialogFrame.h"

#include <QPoint>
#include <QSize>
#include <QStringList>
#include <QWidget>

class AweasomeComboBox;
class AweasomeSpinBox;
class CAppSettings;
class CDataFile;
class CTSContainer;
class CTSItem;
class ICardDesigner;
class QLabelPainter;
class QPushButton;

class CThumbnailSetting : public QWidget {
    Q_OBJECT
public:
    CThumbnailSetting(CDataFile* data, CAppSettings* settings, QWidget* parent);

    // Field 0 below the picture, nothing to the right, picture 70, card 200.
    static itemViewParam loadSettings(CDataFile* data);
    // Places field fieldIndex on the designer's current page at viewPoint
    // (the editor's view), size in page units: a data field, an icon item
    // for an Icon field, an Image-List item for an Image List field. An
    // index past the field definitions gives an item without caption or id.
    static void addField(QPoint viewPoint, int fieldIndex, ICardDesigner* designer, CDataFile* data, QSize size,
                         reourtParamSet params);

    // Places the card's items on the designer's current page: the picture
    // field iconField (-1: none), then the fields below and to the right.
    void addFields(ICardDesigner* editor, int iconField);
    // The card page for the current choices: size, background and items.
    void buildCardPage(ICardDesigner* designer);
    void loadField();
    void initStyle();

    CDataFile* data = nullptr;
    CAppSettings* settings = nullptr;
    double gridStep = 7.5;
    QStringList backgrounds; // the "*.png" files of the cards folder
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
    AweasomeSpinBox* cardSizeBox = nullptr;
    AweasomeSpinBox* iconSizeBox = nullptr;
    AweasomeComboBox* backgroundBox = nullptr;
    QLabelPainter* preview = nullptr;
    CTSContainer* fieldsBottom = nullptr;
    CTSContainer* fieldsRight = nullptr;
    CTSContainer* fieldsAvailable = nullptr;
    itemViewParam viewParam;
    CTSItem* markedItem = nullptr;
    int result = 0; // 1 once a card layout was saved from Ok

public slots:
    void OnOk();
    void OnItemSelected(void* item);
    void slotLoadPreview();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CTSContainer* makeList(bool accepting, QRect geometry);
    CTSItem* makeTile(CTSContainer* list, int fieldIndex, bool source);
    // The first Icon field, or -1.
    int iconField() const;
    QString cardsFolder() const;
};

class CThumbnailSettingWin : public DialogFrameWindow {
    Q_OBJECT
public:
    CThumbnailSettingWin(CDataFile* data, CAppSettings* settings, QWidget* parent);

    CThumbnailSetting* content = nullptr;

protected:
    // Escape, Return and Enter do nothing: the creator closes only by its
    // buttons or the close button.
};
