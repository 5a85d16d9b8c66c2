#pragma once
// The left pane of the report designer: the pages strip and the blocks
// strip, each with add, delete and properties buttons. The panel polls both
// strips every 30 ms; the designer connects the buttons and the strips'
// signals.

#include <QWidget>

class CAppSettings;
class CDataFile;
class CIconList;
class QPushButton;

class CReportPEPages : public QWidget {
    Q_OBJECT
public:
    // Floating tiles are shown in the parent of the parent's parent, so the
    // panel must sit at least three levels deep.
    CReportPEPages(CDataFile* dataFile, CAppSettings* settings, QWidget* parent);
    ~CReportPEPages() override;

    void updateLists() {}

    CDataFile* dataFile = nullptr;
    CAppSettings* settings = nullptr;
    QPushButton* addBlockButton = nullptr;
    QPushButton* deleteBlockButton = nullptr;
    QPushButton* blockPropertiesButton = nullptr;
    QPushButton* addPagesButton = nullptr;
    QPushButton* deletePagesButton = nullptr;
    QPushButton* pagesPropertiesButton = nullptr;
    CIconList* pagesList = nullptr;
    CIconList* blocksList = nullptr;
    QWidget* dragLayer = nullptr;
    int pollTimerId = -1;

protected:
    void timerEvent(QTimerEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
