#pragma once
// The card views' designer (ICardDesigner) over the report designer window
// in cards mode: its page editor holds the card layout, its pages draw the
// cards, and its modal run edits and saves the layout.

#include "views/ICardDesigner.h"

#include <QPointer>

class CREPage;
class CReportCreatorWin;

class CCardDesigner : public ICardDesigner {
public:
    CCardDesigner(CDataFile* file, CAppSettings* settings, QWidget* parent, int mode);
    ~CCardDesigner() override;

    // The factory the main window installs with ICardDesigner::setFactory.
    static std::unique_ptr<ICardDesigner> make(CDataFile* file, CAppSettings* settings, QWidget* parent, int mode);

    int exec() override;
    void setCardIndex(int position) override;
    int unsavedMarker() const override;
    void init() override;

    bool load(const QByteArray& bytes) override;
    void setFileName(const QString& name) override;
    void setReportName(const QString& name) override;
    QString reportName() const override;
    QPointF docViewTranslate() const override;

    bool hasCurrentPage() const override;
    QSizeF pageSize() const override;
    void setPageSize(QSizeF size) override;
    void setPageBackground(const QImage& picture) override;
    void setDefaultCard(bool on) override;
    void addField(const CardFieldItem& item) override;

    int pageCount() const override;
    void setPageSearch(int page, CDataFile::sFormulaElement* search) override;
    void setPageThumbs(int page, const QList<QImage>& thumbs) override;
    int repeatCount(int page) const override;
    void prefillPage(int page, int record, int pageNumber) override;
    bool pageIsRecordBound(int page) const override;
    void bindFreeBlocks(int page, int record, int pageNumber) override;
    void drawPage(int page, QPainter* painter, QRectF rect, double scale, bool highlight,
                  bool renderBigFont) override;

    // The designer window (null once its parent deleted it).
    CReportCreatorWin* window() const;

private:
    CREPage* pageAt(int page) const;
    CREPage* current() const;

    QPointer<CReportCreatorWin> m_window;
    CDataFile* m_file = nullptr;
};
