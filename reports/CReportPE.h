#pragma once
// A report or card layout document and its page editor in one widget. The
// document holds page groups (each an ordered list of pages) and one list of
// blocks; it owns all of them. The editor shows one current page or block.
//
// The document is kept as a ".hxr" report file or, for cards, as a byte
// array inside the database, both written by save and read by load.

#include <QAbstractScrollArea>
#include <QSizeF>
#include <QString>
#include <QVector>

#include <memory>

class CAppSettings;
class CDataFile;
class CREPage;
class HxStreamReader;
class QDataStream;
struct CDrawMode;
struct CStyle;

class CReportPE : public QAbstractScrollArea {
    Q_OBJECT
public:
    // The format version written; files up to it are read.
    static constexpr int kVersion = 262;

    // Starts with a new report (newReport). Neither argument is owned; both
    // may be null (no pictures of the style, no database).
    CReportPE(CDataFile* dataFile, CAppSettings* settings, QWidget* parent = nullptr);
    ~CReportPE() override;

    // Replaces the document by one page "Untitled" named "New report", with
    // grid, snap and boundaries on and grid steps of 10.
    void newReport();
    // Destroys every page, group and block; the settings stay.
    void clear();
    // A new block (or page of the first group) of that size and name, owned
    // by the document.
    CREPage* addBlock(QSizeF size, const QString& name);
    CREPage* addPage(QSizeF size, const QString& name);

    // Writes the document. 0 on success; -1 when there is no first page
    // (nothing written) or the stream failed (errorString() says why).
    int save(QDataStream& stream);
    // Replaces the document by the one read. 0 on success. -1 with a reason
    // in errorString() for a wrong magic or a damaged or cut-short file (the
    // document is then as it was) and for a newer version (the document is
    // then a new report).
    int load(QDataStream& stream);
    QString errorString() const { return m_error; }

    // The run-time key of a block that its block items carry in fieldId;
    // empty for a page that is no block of this document.
    QString blockKey(const CREPage* block) const;

    // Re-lays out the view after the document or the zoom changed, and
    // repaints it.
    void relayout();

    // ---- document ----
    CDataFile* dataFile = nullptr;     // not owned
    CAppSettings* settings = nullptr;  // not owned
    QString name;
    QString fileName;                  // inside the database's documents folder; not stored
    std::unique_ptr<CStyle> style;
    std::unique_ptr<CDrawMode> drawMode; // the editor's drawing mode
    int gridOn = 1;
    int snapOn = 1;
    double gridStepX = 10;
    double gridStepY = 10;
    // ---- view ----
    int margin = 10;
    double zoom = 0.6;
    // ---- document ----
    CREPage* currentPage = nullptr;    // one of the group pages or blocks; not owned here
    QVector<QVector<CREPage*>*> groups;
    QVector<CREPage*> blocks;

private:
    struct Document;
    // Reads everything after the version into `doc`; false when damaged.
    bool readDocument(HxStreamReader& r, int version, Document& doc);
    // Links every block item of the group pages to its block.
    void linkBlocks();
    CREPage* newPage(QSizeF size, const QString& name);

    QString m_error;
    int m_nextBlockKey = 1;
};
