#pragma once

// The frame of the database settings dialog: fixed at 700 x 620, only a
// close button in its title bar; Escape, Return and Enter do nothing, so it
// ends through Finish, Cancel or the close button.

#include "widgets/DialogFrame.h"

class CAppSettings;
class CDataFile;
class CDBStructureDlg;

class CDBStructureDlgWin : public DialogFrameWindow {
    Q_OBJECT
public:
    CDBStructureDlgWin(CDataFile* file, CAppSettings* settings, QWidget* parent);
    ~CDBStructureDlgWin() override;

    // The content, owned by this frame.
    CDBStructureDlg* getContent() const { return m_pDBStructureDlg; }
    // The item data of the title-field list's current entry; 0 without a
    // current entry.
    int getTitleFieldName() const;

    CDBStructureDlg* m_pDBStructureDlg = nullptr;
};
