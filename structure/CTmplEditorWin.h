#pragma once
// The template editor's frame: holds the editor as its only child, at its
// own size.

#include <QDialog>

class CAppSettings;
class CDataFile;
class CTmplEditor;

class CTmplEditorWin : public QDialog {
    Q_OBJECT
public:
    CTmplEditorWin(CDataFile* dataFile, CAppSettings* settings, QWidget* parent);

    CTmplEditor* m_pTmplEditor = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
};
