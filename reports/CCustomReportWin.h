#pragma once
// The frame of the custom report manager. Escape, Return and Enter do
// nothing: it closes through "Done" or its window's close button only.

#include "widgets/DialogFrame.h"

class CAppSettings;
class CCustomReport;
class CDataFile;

class CCustomReportWin : public DialogFrameWindow {
    Q_OBJECT
public:
    CCustomReportWin(CDataFile* dataFile, CAppSettings* settings, QWidget* parent);

    CCustomReport* content() const { return m_content; }

private:
    CCustomReport* m_content = nullptr;
};
