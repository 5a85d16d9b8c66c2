#pragma once
// The frame of the checklist and cards wizard. Escape, Return and Enter do
// nothing: it closes through its buttons or its window's close button only.

#include "widgets/DialogFrame.h"

class CAppSettings;
class CDataFile;
class CWizardContentList;

class CWizardContentListWin : public DialogFrameWindow {
    Q_OBJECT
public:
    // mode 0 checklist, 1 cards.
    CWizardContentListWin(CDataFile* dataFile, CAppSettings* settings, int mode, QWidget* parent);

    CWizardContentList* content() const { return m_content; }

private:
    CWizardContentList* m_content = nullptr;
};
