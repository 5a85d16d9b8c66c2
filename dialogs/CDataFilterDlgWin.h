#pragma once
// The window of the Filter Editor. Escape, Return and Enter do nothing.

#include <QDialog>

class CAppSettings;
class CDataFile;
class CDataFilterDlg;

class CDataFilterDlgWin : public QDialog {
    Q_OBJECT
public:
    CDataFilterDlgWin(CDataFile* file, CAppSettings* settings, QWidget* parent);

    CDataFilterDlg* getContent() const { return content; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    CDataFilterDlg* content = nullptr;
};
