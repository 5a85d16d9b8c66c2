#pragma once
// The page dialog of the template editor: a page's title and icon. The
// editor fills the title and the icon list, runs the frame and reads the
// title and the current icon when the result is 0. An empty title is
// refused by flashing the title input red; blanks count as a title.

#include <QWidget>

class AweasomeListWidget;
class CAppSettings;
class CDataFile;
class QLabel;
class QLineEdit;
class QPushButton;

class CTEPageDlg : public QWidget {
    Q_OBJECT
public:
    CTEPageDlg(CDataFile* dataFile, CAppSettings* settings, QWidget* parent);

    static constexpr int kWidth = 250;
    static constexpr int kHeight = 235;

    CDataFile* m_pDataFile = nullptr;
    CAppSettings* m_pSettings = nullptr;
    int m_nResult = -1;
    QPushButton* m_pOkButton = nullptr;
    QPushButton* m_pCancelButton = nullptr;
    QLineEdit* m_pTitleEdit = nullptr;
    AweasomeListWidget* m_pIconList = nullptr;
    QLabel* m_pTitleLabel = nullptr;
    QLabel* m_pIconLabel = nullptr;

public slots:
    void OnOk();
    void OnCancel();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeControls();
};
