#pragma once
// The frame of the online template gallery. Its destruction brings the
// database manager back (the parent's OnOpenDoc()) unless a template
// download has started.

#include <QDialog>

class CDataFile;
class CLoadTemplateDlg;

class CLoadTemplateDlgWin : public QDialog {
    Q_OBJECT
public:
    // `parent` is the main window's content, which has the slot OnOpenDoc().
    CLoadTemplateDlgWin(CDataFile* file, QWidget* parent);

    // Makes (true) or removes (false) the connection of destroyed() to the
    // parent's OnOpenDoc().
    void connectOnOpenDoc(bool on);
    CLoadTemplateDlg* getContent() const { return content; }

signals:
    void closeDlgWin(bool);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    CLoadTemplateDlg* content = nullptr;
};
