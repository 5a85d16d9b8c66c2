#pragma once
// The "Settings" dialog of one area of a preview layout: the area's width
// (pixels or percent) and background colour, each with an Auto switch. It
// edits the area's entry in the property map the layout manager hands it
// (its working copy); nothing else is written.

#include <QDialog>
#include <QMap>
#include <QString>

class AweasomeCheckBox;
class AweasomeComboBox;
class AweasomeSpinBox;
class CDataFile;
class QLabel;
class QPushButton;

class CTemplatesSubSetting : public QDialog {
    Q_OBJECT
public:
    // map is not owned; reading an area without an entry adds it empty.
    CTemplatesSubSetting(CDataFile* db, QMap<QString, QString>* map, QString area, QString layoutName,
                         QString templateName, QWidget* parent);

    QString area;
    QString layoutName;
    QString templateName;
    QString entry;
    QString color;
    AweasomeCheckBox* colorAuto = nullptr;
    AweasomeCheckBox* widthAuto = nullptr;
    AweasomeComboBox* unitBox = nullptr;
    QPushButton* colorButton = nullptr;
    AweasomeSpinBox* widthBox = nullptr;
    QPushButton* doneButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QLabel* widthLabel = nullptr;
    QLabel* swatch = nullptr;
    CDataFile* db = nullptr;
    QMap<QString, QString>* map = nullptr;

public slots:
    void OnOk();
    void OnCancel();
    void OnColorDialog();
    void OnUpdateGuiState();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void loadEntry();
};
