#pragma once
// The small modal dialog that asks for a title and a size: a report's
// paper (from a list of standard papers or typed in inches or millimetres,
// upright or sideways), a page's or block's size and page sequence, or a
// card's size in millimetres. The caller writes the starting values into the
// controls, calls selPaperCombo() (and addSeqCombo() for pages), runs the
// frame and reads the results from the public members.

#include <QString>
#include <QVector>
#include <QWidget>

class AweasomeComboBox;
class CAppSettings;
class QLabel;
class QLineEdit;
class QPushButton;

class CPaperSizeDlg : public QWidget {
    Q_OBJECT
public:
    // One entry of the paper list.
    struct sPaper {
        QString name;
        double width = 0;
        double height = 0;
        int units = 0; // 0 inches, 1 millimetres
        bool noSize = true;
    };

    // block true: page and block properties; type 1: card properties;
    // otherwise report properties.
    CPaperSizeDlg(CAppSettings* settings, QWidget* parent, bool block, int type);

    // Selects the paper entry (and orientation) matching the size fields.
    void selPaperCombo();
    // Turns the size row into the page sequence box ("All", 1 to 10).
    void addSeqCombo();
    void connectUI();
    void disconnectUI();
    void initStyle();

    QString m_strCaption;
    int m_nType = 0;
    bool m_bBlock = false;
    CAppSettings* m_pSettings = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;
    QLineEdit* m_pTitle = nullptr;
    AweasomeComboBox* m_pPaper = nullptr;
    AweasomeComboBox* m_pOrientation = nullptr;
    QLineEdit* m_pWidth = nullptr;
    QLineEdit* m_pHeight = nullptr;
    AweasomeComboBox* m_pUnits = nullptr;
    AweasomeComboBox* m_pPageSeq = nullptr;
    QLabel* m_pTitleLabel = nullptr;
    QLabel* m_pSizeLabel = nullptr;
    QLabel* m_pXLabel = nullptr;
    QVector<sPaper> m_papers;
    int m_nResult = -1;      // 0 after Ok
    int m_nUnits = 0;        // 0 inches, 1 mm
    double m_dWidth = 8.5;   // the confirmed size in inches
    double m_dHeight = 11;
    int m_nPages = 0;        // page sequence: 0 "All"

public slots:
    void OnOk();
    void OnCancel();
    void OnExit();
    void OnPSCombo(int);
    void OnOrientationCombo(int);
    void OnUnitsCombo(int);
    void OnTextChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool cardMode() const { return m_nType == 1; }
    void buildPapers();
    void placeControls();
    void setSizeEditable(bool on);
    void blinkTitle();
};
