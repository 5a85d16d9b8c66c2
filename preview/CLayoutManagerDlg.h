#pragma once
// The layout manager: the database's preview layouts edited as six columns
// of field tiles (one per page area), a side panel with the settings of the
// selected tile, the template choice, the "Hide Empty Fields" switch, the
// list of named layouts with New and Delete, and a gear button per area for
// its width and colour. Edits work on copies of the layouts and of the
// property map and are sent to the preview at once (previewData); only Ok
// writes them into the database.

#include "database/CDataFile.h"
#include "widgets/DialogFrame.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QWidget>

class AweasomeCheckBox;
class AweasomeComboBox;
class AweasomeListWidget;
class AweasomePushButton;
class CAppSettings;
class CLMContainer;
class CLMItem;
class QLabel;
class QPushButton;

class CLayoutManagerDlg : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAreas = 6;
    // The area names in area-number order, as the area settings keep them.
    static const QStringList areaNames;

    CLayoutManagerDlg(CDataFile* db, CAppSettings* settings, QWidget* parent);
    // Puts the database's hide-empty flag back unless Ok was pressed.
    ~CLayoutManagerDlg() override;

    void initStyle();
    // Opens the area settings of `area` for the selected layout.
    void subSettings(QString area);
    // Side panel (CLayoutManagerDlg_panel.cpp).
    void updateFields();
    void paintViewerFont();
    // The working layout of the selected row; null when none is selected.
    CDataFile::layoutType* currentLayout();

    CDataFile* db = nullptr;
    CAppSettings* settings = nullptr;
    QList<CDataFile::layoutType> layouts;   // working copy
    QMap<QString, QString> properties;      // working copy of the property map
    bool savedHideEmpty = false;
    int accepted = 0;
    CLMItem* currentItem = nullptr;
    CLMContainer* columns[kAreas] = {};
    QLabel* frames[kAreas] = {};
    AweasomePushButton* gears[kAreas] = {};

    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QPushButton* titleFontButton = nullptr;
    QPushButton* titleColorButton = nullptr;
    AweasomeCheckBox* titleHidden = nullptr;
    QPushButton* valueFontButton = nullptr;
    QPushButton* valueColorButton = nullptr;
    AweasomeCheckBox* valueHidden = nullptr;
    AweasomeComboBox* alignBox = nullptr;
    AweasomeComboBox* imageNameBox = nullptr;
    AweasomeComboBox* separatorBox = nullptr;
    AweasomeComboBox* templateBox = nullptr;
    AweasomeListWidget* layoutList = nullptr;
    QPushButton* newButton = nullptr;
    QPushButton* deleteButton = nullptr;
    AweasomeCheckBox* hideEmptyBox = nullptr;
    QLabel* fontPreview = nullptr;

    // The name rule of a new layout: empty when the name may be used, else
    // the message to show ("Wrong name!", the forbidden-characters message
    // or "Name is occupied!"). name is already trimmed and simplified.
    QString nameProblem(const QString& name) const;
    // Adds a copy of the selected layout under that name; false (nothing
    // added) when nameProblem refuses it.
    bool addLayout(const QString& name);

signals:
    void previewData(const CDataFile::layoutType* layout);

public slots:
    void OnOk();
    void OnExit();
    void OnItemSelected(void* item);
    void OnCurrentIndex5Changed(int id);
    void OnCurrentAlignChanged(int id);
    void OnCurrentAlignNameImage(int id);
    void slotAddSetting();
    void slotDelSetting();
    void slotSelectSetting(int row);
    void slotDroped();
    void slotFontTitle();
    void slotFontValue();
    void slotColor();
    void slotColorVal();
    void slotHiddenTitle(bool isChecked);
    void slotHiddenValue(bool isChecked);
    void slotHiddenEF(bool isChecked);
    void OnHeaderSettings();
    void OnHeaderRSettings();
    void OnLeftSettings();
    void OnCenterSettings();
    void OnRightSettings();
    void OnBottomSettings();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildColumns();
    void buildSidePanel();
    void buildGears();
    void fillTemplates();
    void clearColumns();
    void showLayout(int row);
    void editFont(bool title);
    void editColor(bool title);
    QList<CLMItem*> allTiles() const;
};

class CLayoutManagerDlgWin : public DialogFrameWindow {
    Q_OBJECT
public:
    CLayoutManagerDlgWin(CDataFile* db, CAppSettings* settings, QWidget* parent);

    CLayoutManagerDlg* content = nullptr;

protected:
    // Escape, Return and Enter do not close the manager.
};
