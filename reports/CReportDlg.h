#pragma once
// The report manager: six buttons in two groups ("Advanced Reporting Tools":
// the custom report manager and the two wizards; "Basic Reporting Tools":
// the PDF list, the full report and the browsable HTML copy). It only
// records the choice in `result`; the caller runs the command after the
// dialog has closed.

#include <QWidget>

class CAppSettings;
class CDataFile;
class QToolButton;

class CReportDlg : public QWidget {
    Q_OBJECT
public:
    // Neither pointer is owned; the database may be null (nothing is marked).
    CReportDlg(CDataFile* dataFile, CAppSettings* settings, QWidget* parent);

    // -1 while nothing was chosen; 1 PDF list, 2 HTML export, 3 custom
    // reports, 4 full report, 5 checklist wizard, 6 cards wizard.
    int result = -1;

    QToolButton* pdfButton = nullptr;
    QToolButton* htmlButton = nullptr;
    QToolButton* advButton = nullptr;
    QToolButton* listButton = nullptr;
    QToolButton* cardsButton = nullptr;
    QToolButton* fullButton = nullptr;

    void initStyle();

public slots:
    void OnPDF();
    void OnHTML();
    void OnAdvReport();
    void OnFullReport();
    void OnContentList();
    void OnCards();
    void OnExit();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Records the code, marks the database changed when asked, and closes.
    void choose(int code, bool marksModified);

    CAppSettings* settings = nullptr;
    CDataFile* dataFile = nullptr;
};
