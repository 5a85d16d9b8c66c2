#pragma once
// The frame of the custom report manager. Escape, Return and Enter do
// nothing: it closes through "Done" or its window's close button only.

#include <QDialog>

class CAppSettings;
class CCustomReport;
class CDataFile;

class CCustomReportWin : public QDialog {
    Q_OBJECT
public:
    CCustomReportWin(CDataFile* dataFile, CAppSettings* settings, QWidget* parent);

    CCustomReport* content() const { return m_content; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    CCustomReport* m_content = nullptr;
};
