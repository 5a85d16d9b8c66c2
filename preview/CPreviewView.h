#pragma once
// The web view of the item preview panel. It is as tall as its page (the
// panel's scroll area scrolls it as a whole), keeps marked images in view
// while the panel scrolls and passes image clicks on.

#include <QWebEngineView>

class CDataFile;
class QWebEnginePage;

class CPreviewView : public QWebEngineView {
    Q_OBJECT
public:
    CPreviewView(CDataFile* db, QWidget* parent = nullptr);
    ~CPreviewView() override;

    // Shows the page (which must be a MyQWebEnginePage) in place of the one
    // shown so far, which is deleted. Loads an empty text into it.
    void setPage(QWebEnginePage* page);
    // Shows an HTML text through the page's injection (see MyQWebEnginePage);
    // the item preview passes return mode 2.
    void setHtml(const QString& html, const QUrl& baseUrl, int returnMode);

    void setRemoveLocalhostFromSrc(bool on);
    void setOpenLinkInDefaultBrowser(bool on);
    void setReturnMode(int mode);

    // Fits the view to width x its page's content height, at least
    // minHeight (below 0 counts as 0). A page shorter than minHeight is
    // measured once more a second later. The answer arrives asynchronously.
    void resizeMinHeigh(int width, int minHeight);
    bool getCPreviewViewInited() const { return initMarker == 23445; }

signals:
    void imageClicked(QString hostName, QString src);
    // Asks the panel to fit the view's height; the page emits it after each
    // injected load.
    void pleaseUpdateMySize();

public slots:
    void emitImageClicked(QString hostName, QString src);
    // Ends the page's hover effects: a mouse move far outside the page.
    void leaveEvent();
    // Moves the parents of images marked data-need_top_margin_when_scroll_perview
    // down by the panel's scroll position.
    void previewAbsoluteImagesUpdateMarginTop(int value);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void applyHeight(int width, int minHeight, const QVariant& answer, bool recheck);

    CDataFile* database = nullptr;
    int initMarker = 23445;
    bool m_closing = false; // the destructor runs: script answers are dropped
    QString jQueryText;
    bool jQueryInjected = false;
    QMetaObject::Connection m_clickConnection;
};
