#pragma once
// The frame of the report manager. Escape, Return and Enter do nothing: it
// closes through its buttons or its window's close button only.

#include "widgets/DialogFrame.h"

class CAppSettings;
class CDataFile;
class CReportDlg;

class CReportDlgWin : public DialogFrameWindow {
    Q_OBJECT
public:
    CReportDlgWin(CDataFile* dataFile, CAppSettings* settings, QWidget* parent);

    CReportDlg* content() const { return m_content; }

private:
    CReportDlg* m_content = nullptr;
};
