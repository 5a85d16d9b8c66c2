#pragma once
// The Statistic Manager: edits the named settings of the statistics pane.
// "Field order" holds the tiles of the current setting, "Available fields"
// one template tile per kind the pane offers, "Trash" the removed tiles.
// Every edit rebuilds the current setting in the pane and recomputes it at
// once; Ok stores every setting into the database and marks it modified,
// while Cancel and the close box read the stored settings back. Destroying
// the content always leaves the pane showing what the database holds.

#include <QList>
#include <QString>
#include <QWidget>

class AweasomeComboBox;
class AweasomeListWidget;
class AweasomeSpinBox;
class CAppSettings;
class CDataFile;
class CSDLContainer;
class CSDLItem;
class CStats;
class QLineEdit;
class QPushButton;
struct itemStats;

class CStatsDlg : public QWidget {
    Q_OBJECT
public:
    CStatsDlg(CDataFile* file, CAppSettings* settings, CStats* stats, QWidget* parent);
    ~CStatsDlg() override;

    // Fills "Field order" with one tile per item of the current setting.
    void loadField();
    // Shows the current tile's values and the controls its kind uses.
    void updateFields();
    void initStyle();

    enum ListIndex { FieldOrder = 0, AvailableFields = 1, Trash = 2 };

    QString title;
    QPushButton* newButton = nullptr;
    QPushButton* deleteButton = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
    AweasomeComboBox* colorList = nullptr;
    AweasomeComboBox* styleList = nullptr;
    QLineEdit* nameEdit = nullptr;
    AweasomeComboBox* groupList = nullptr;
    AweasomeComboBox* valueList = nullptr;
    AweasomeComboBox* quantityList = nullptr;
    AweasomeComboBox* formatList = nullptr;
    AweasomeComboBox* sortList = nullptr;
    AweasomeSpinBox* widthBox = nullptr;
    QLineEdit* scriptLine = nullptr;
    QPushButton* scriptEditButton = nullptr;
    AweasomeListWidget* settingsList = nullptr;
    QList<CSDLContainer*> lists;
    CSDLItem* currentItem = nullptr;
    CAppSettings* settings = nullptr;
    CDataFile* database = nullptr;
    bool dragging = false;
    int pressX = 0;
    int pressY = 0;
    CStats* stats = nullptr;

public slots:
    void OnExit();
    void OnOk();
    void OnItemSelected(void* item);
    void OnCurrentIndex1Changed(int index);
    void slotEnterTxt(QString text);
    void slotPress();
    void slotOnComboSet1(int index);
    void slotOnComboSet2(int index);
    void slotOnComboSet3(int index);
    void slotOnComboSet4(int index);
    void slotSetSpinBox(int value);
    void slotOnScriptEdit();
    void slotChangedStyle(int index);
    void slotOnSort(int index);
    void slotAddSetting();
    void slotDelSetting();
    void slotSelectSetting(int row);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildButtons();
    void buildSettingsList();
    void buildTileLists();
    void buildFieldLists();
    void buildValueControls();
    void fillTemplates();
    CSDLItem* newTile(int list, const itemStats& item);
    void connectFieldLists(bool on);
    void connectStyleList(bool on);
    void fillStyleList(int kind, int diagram);
    void showForKind(int kind);
    void closeFrame();
    QString firstValueField() const;

    QString m_defaultQuantity;
};
