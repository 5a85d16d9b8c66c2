#pragma once
// The frame of the Statistic Manager. Escape, Return and Enter neither close
// nor confirm it; it closes through Ok, Cancel or its close box.

#include "widgets/DialogFrame.h"

class CAppSettings;
class CDataFile;
class CStats;
class CStatsDlg;

class CStatsDlgWin : public DialogFrameWindow {
    Q_OBJECT
public:
    CStatsDlgWin(CDataFile* file, CAppSettings* settings, CStats* stats, QWidget* parent);
    ~CStatsDlgWin() override;

    CStatsDlg* getContent() const { return content; }

private:
    CStatsDlg* content = nullptr;
};
