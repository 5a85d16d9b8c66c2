#pragma once
// "PDF List Report": a fixed-size dialog with only Ok and Cancel that
// reports which of the two closed it (m_nResult 1 after Ok).

#include <QWidget>

class CAppSettings;
class CDataFile;
class QPushButton;

class CListReportDlg : public QWidget {
    Q_OBJECT
public:
    CListReportDlg(CDataFile* data, CAppSettings* settings, QWidget* parent);

    void initStyle();

    CDataFile* m_pData = nullptr;       // kept, not used
    CAppSettings* m_pSettings = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;
    int m_nResult = 0;

public slots:
    void OnOk();
    void OnExit();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};
