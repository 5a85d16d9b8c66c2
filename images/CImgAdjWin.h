#pragma once
// The window of "Edit Image". Escape, Return and Enter do nothing, so it
// closes only through Ok, Cancel and the window's close button.

#include "widgets/DialogFrame.h"

class CAppSettings;
class CImgAdj;
class CStorage;

class CImgAdjWin : public DialogFrameWindow {
    Q_OBJECT
public:
    CImgAdjWin(QWidget* parent, CStorage* storage, CAppSettings* settings);

    CImgAdj* m_pImgAdj = nullptr;
};
