#pragma once
// The modal frame of the list report dialog.

#include <QDialog>

class CAppSettings;
class CDataFile;
class CListReportDlg;

class CListReportDlgWin : public QDialog {
    Q_OBJECT
public:
    CListReportDlgWin(CDataFile* data, CAppSettings* settings, QWidget* parent);

    CListReportDlg* content = nullptr; // a child of the frame
};
