#pragma once
// The window of the Authors Manager. Escape, Return and Enter do nothing.

#include <QDialog>

class CAppSettings;
class CDataFile;
class CPersonsDlg;
class CStorage;

class CPersonsDlgWin : public QDialog {
    Q_OBJECT
public:
    CPersonsDlgWin(QWidget* parent, CStorage* storage, CAppSettings* settings, CDataFile* database);

    CPersonsDlg* getContent() const { return content; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    CPersonsDlg* content = nullptr;
};
