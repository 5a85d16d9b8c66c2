#pragma once

// The frame of the "Create New" chooser: fixed at 604 x 180, only a close
// button; Escape, Return and Enter do nothing. Closed without a choice, it
// brings the database manager back.

#include "widgets/DialogFrame.h"

class CAppSettings;
class CDataFile;
class CDBCreatorManager;
class IDatabaseCreator;

class CDBCreatorManagerWin : public DialogFrameWindow {
    Q_OBJECT
public:
    CDBCreatorManagerWin(CDataFile* file, CAppSettings* settings, IDatabaseCreator* creator, QWidget* parent);

    CDBCreatorManager* m_pContent = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
};
