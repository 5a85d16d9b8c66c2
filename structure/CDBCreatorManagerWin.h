#pragma once

// The frame of the "Create New" chooser: fixed at 604 x 180, only a close
// button; Escape, Return and Enter do nothing. Closed without a choice, it
// brings the database manager back.

#include <QDialog>

class CAppSettings;
class CDataFile;
class CDBCreatorManager;
class IDatabaseCreator;

class CDBCreatorManagerWin : public QDialog {
    Q_OBJECT
public:
    CDBCreatorManagerWin(CDataFile* file, CAppSettings* settings, IDatabaseCreator* creator, QWidget* parent);

    CDBCreatorManager* m_pContent = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};
