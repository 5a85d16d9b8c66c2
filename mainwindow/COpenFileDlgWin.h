#pragma once
// The database manager's frame: a dialog around COpenFileDlg. Escape does
// not close it and Return or Enter press no default button.

#include "widgets/DialogFrame.h"

class CAppSettings;
class CDataFile;
class COpenFileDlg;

class COpenFileDlgWin : public DialogFrameWindow {
    Q_OBJECT
public:
    // dataFile and settings are the main window's; neither is owned.
    COpenFileDlgWin(CDataFile* dataFile, CAppSettings* settings, QWidget* parent);
    ~COpenFileDlgWin() override;

    COpenFileDlg* getContent() const { return content; }
    void resize(const QSize& size);
    void resize(int w, int h);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    COpenFileDlg* content = nullptr; // child
};
