#pragma once
// The window of the formula builder. Escape, Return and Enter do nothing, so
// it closes only through its buttons and the window's close button.

#include "widgets/DialogFrame.h"

class CAppSettings;
class CDataFile;
class CFormulaDlg;

class CFormulaDlgWin : public DialogFrameWindow {
    Q_OBJECT
public:
    CFormulaDlgWin(CDataFile* dataFile, CAppSettings* settings, int fieldIndex, QWidget* parent);

    CFormulaDlg* m_pFormulaDlg = nullptr;
};
