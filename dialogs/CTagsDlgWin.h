#pragma once
// The window of the tags filter. Escape, Return and Enter do nothing.

#include "widgets/DialogFrame.h"

class CAppSettings;
class CDataFile;
class CTagsDlg;

class CTagsDlgWin : public DialogFrameWindow {
    Q_OBJECT
public:
    CTagsDlgWin(CDataFile* file, CAppSettings* settings, QWidget* parent);

    CTagsDlg* getContent() const { return content; }

private:
    CTagsDlg* content = nullptr;
};
