#pragma once

// The frame of the new-collection wizard: fixed at the content's size, only
// a close button in its title bar; Escape, Return and Enter do nothing, so
// the wizard ends through "Create", "Cancel" or the close button.

#include "widgets/DialogFrame.h"

class CAppSettings;
class CDataFile;
class CNewFileDlg;

class CNewFileDlgWin : public DialogFrameWindow {
    Q_OBJECT
public:
    CNewFileDlgWin(CDataFile* file, CAppSettings* settings, QWidget* parent, int mode, QByteArray* templateBytes);

    // Names the local file of a database package the cloud sync downloads
    // (mode 2): folder starts at the default documents folder, name at the
    // package's file name (made free), and the package's collection name is
    // shown disabled. On "Create" folder and name hold the wizard's folder
    // and file-name fields; false when the wizard was cancelled or closed.
    static bool choosePackagePlace(CDataFile* file, CAppSettings* settings, QWidget* parent, const QString& dbName,
                                   QString& folder, QString& name);

    CNewFileDlg* m_pNewFileDlg = nullptr;
};
