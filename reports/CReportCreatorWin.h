#pragma once
// The designer's modal frame. Escape, Return and Enter neither accept nor
// close it; closing it asks to save what was not saved yet.

#include "widgets/DialogFrame.h"

class CAppSettings;
class CDataFile;
class CReportCreator;

class CReportCreatorWin : public DialogFrameWindow {
    Q_OBJECT
public:
    // owner may be null (a frame that only holds a document to draw).
    CReportCreatorWin(CDataFile* dataFile, CAppSettings* settings, QWidget* owner, int mode);
    ~CReportCreatorWin() override;

    CReportCreator* creator = nullptr; // the content, a child of the frame

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};
