#pragma once
// The window of the tags filter. Escape, Return and Enter do nothing.

#include <QDialog>

class CAppSettings;
class CDataFile;
class CTagsDlg;

class CTagsDlgWin : public QDialog {
    Q_OBJECT
public:
    CTagsDlgWin(CDataFile* file, CAppSettings* settings, QWidget* parent);

    CTagsDlg* getContent() const { return content; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    CTagsDlg* content = nullptr;
};
