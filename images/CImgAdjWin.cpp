/*
 * Prepares the window through ASCreateWindow, then builds its CImgAdj from the given storage and
 * settings.
 */
#include "images/CImgAdjWin.h"

#include "images/CImgAdj.h"
#include "settings/StyleHooks.h"

CImgAdjWin::CImgAdjWin(QWidget* parent, CStorage* storage, CAppSettings* settings) : DialogFrameWindow(parent) {
    ASCreateWindow(this);
    m_pImgAdj = new CImgAdj(this, storage, settings);
}
