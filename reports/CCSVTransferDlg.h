#pragma once
// The content of the CSV options dialog (CCSVTransferDlgWin): the field
// delimiter and the text encoding of a CSV export (mode 0) or import
// (mode 1, which offers "Auto" to detect the delimiter). The caller runs the
// frame and, when `result` is 1, reads the item data of the current entries:
// codecName() and delimiter().

#include <QWidget>

class AweasomeComboBox;
class CAppSettings;
class CDataFile;
class QLabel;
class QPushButton;

class CCSVTransferDlg : public QWidget {
    Q_OBJECT
public:
    // dataFile is kept and not read.
    CCSVTransferDlg(CDataFile* dataFile, CAppSettings* settings, QWidget* parent, int mode);

    // A codec name ("UTF-8", "Windows-1251", ...).
    QString codecName() const;
    // ",", ";", one tab character, or "Auto" (mode 1).
    QString delimiter() const;

    AweasomeComboBox* delimiterList = nullptr;
    AweasomeComboBox* encodingList = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QLabel* delimiterLabel = nullptr;
    QLabel* encodingLabel = nullptr;
    CAppSettings* settings = nullptr;
    CDataFile* dataFile = nullptr;
    const int mode = 0; // 0 export, 1 import
    int result = 0;     // 1 once OK was pressed

    void initStyle();

public slots:
    void OnOk();
    void OnExit();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fillLists();
    void placeControls();
};
