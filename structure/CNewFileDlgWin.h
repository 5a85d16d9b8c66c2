#pragma once

// The frame of the new-collection wizard: fixed at the content's size, only
// a close button in its title bar; Escape, Return and Enter do nothing, so
// the wizard ends through "Create", "Cancel" or the close button.

#include <QDialog>

class CAppSettings;
class CDataFile;
class CNewFileDlg;

class CNewFileDlgWin : public QDialog {
    Q_OBJECT
public:
    CNewFileDlgWin(CDataFile* file, CAppSettings* settings, QWidget* parent, int mode, QByteArray* templateBytes);

    CNewFileDlg* m_pNewFileDlg = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
