#pragma once
// The modal frame of the paper size dialog; made with the same arguments as
// its content, which the caller reaches through `content`.

#include <QDialog>

class CAppSettings;
class CPaperSizeDlg;

class CPaperSizeDlgWin : public QDialog {
    Q_OBJECT
public:
    CPaperSizeDlgWin(CAppSettings* settings, QWidget* parent, bool block, int type);

    CPaperSizeDlg* content = nullptr; // a child of the frame
};
