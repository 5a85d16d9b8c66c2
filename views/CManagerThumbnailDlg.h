#pragma once
// The cards manager: the card layouts of the open database by name, a
// preview of the chosen one drawn with the first record, and New (the quick
// cards creator), Edit (the card designer) and Delete. Its statics list the
// layouts' headers and render one record's card as an image.

#include "database/CDataFile.h"
#include "widgets/DialogFrame.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QWidget>

class AweasomeListWidget;
class CAppSettings;
class ICardDesigner;
class QLabelPainter;
class QPushButton;
class QToolButton;

// The header of one card layout as the list shows it.
struct sDBFile {
    QString name;
    QImage image; // the stored thumbnail, or "noimage.png" when none is stored
};

class CManagerThumbnailDlg : public QWidget {
    Q_OBJECT
public:
    CManagerThumbnailDlg(CDataFile* data, CAppSettings* settings, QWidget* parent);

    // The headers of every card layout that reads, in stored order.
    static QList<sDBFile> getThimbSet(CDataFile* data);
    // Reads a layout header: the magic, a version up to 262, the name and the
    // thumbnail. False for a wrong magic, a newer version or cut-short bytes.
    static bool loadDBPreview(QByteArray bytes, sDBFile& out, CAppSettings* settings);
    // The stored layout position of each row (layouts that do not read have
    // no row).
    const QList<int>& rowPositions() const { return positions; }

    bool changed = false; // set after every New that added a layout, every Edit and Delete
    CDataFile* data = nullptr;
    CAppSettings* settings = nullptr;
    AweasomeListWidget* list = nullptr;
    QLabelPainter* preview = nullptr;
    QPushButton* doneButton = nullptr;
    QToolButton* newButton = nullptr;
    QToolButton* editButton = nullptr;
    QToolButton* deleteButton = nullptr;
    QList<sDBFile> headers;

public slots:
    // The card of record id drawn from the designer's current card page; a
    // 10 x 10 white image when there is no such record or page. Without
    // renderBigFont the scale is doubled first.
    static QImage slotPrintReport(int id, CDataFile* dat, ICardDesigner* dlg, double scale = 1.0,
                                  bool isSelField = false, bool renderBigFont = false);
    void OnOk();
    void OnNew();
    void OnEdit();
    void OnDelete();
    void OnItemChanged();
    void OnUpdateSettingList();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The stored position of the current row; -1 when no row is current.
    int currentPosition() const;
    void makeCurrent(int row);
    void markChanged();

    QList<int> positions;
};

class CCManagerThumbnailDlgWin : public DialogFrameWindow {
    Q_OBJECT
public:
    CCManagerThumbnailDlgWin(CDataFile* data, CAppSettings* settings, QWidget* parent);

    CManagerThumbnailDlg* content = nullptr;
};
