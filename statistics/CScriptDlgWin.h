#pragma once
// The frame of the script editor. Escape, Return and Enter neither close nor
// confirm it.

#include <QDialog>

class CAppSettings;
class CDataFile;
class CScriptDlg;
class CSDLItem;

class CScriptDlgWin : public QDialog {
    Q_OBJECT
public:
    CScriptDlgWin(CDataFile* file, CAppSettings* settings, CSDLItem* item, QWidget* parent);

    CScriptDlg* getContent() const { return content; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    CScriptDlg* content = nullptr;
};
