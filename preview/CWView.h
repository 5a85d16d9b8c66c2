#pragma once
// The web view of the entry form's web search: it shows search results and
// shop pages, and turns a clicked image into the picture itself.

#include <QPixmap>
#include <QWebEngineView>

class CDataFile;
class MyQWebEnginePage;
class QNetworkAccessManager;

class CWView : public QWebEngineView {
    Q_OBJECT
public:
    // No page until the first initPage, setHtml or setUrl.
    explicit CWView(CDataFile* db, QWidget* parent = nullptr);
    ~CWView() override;

    // Creates the view's page when it has none; keeps an existing one.
    void initPage();
    // Takes over a page (kept when the entry form is rebuilt); a page held
    // before is neither deleted nor disconnected.
    void initPage(MyQWebEnginePage* page);
    void setHtml(const QString& html);
    // Loads the address; its pictures report clicks as a shown text's do.
    void setUrl(const QUrl& url);
    // Null before initPage.
    MyQWebEnginePage* getMypage() const { return m_page; }

    double baseZoom = 1.0;

    // How long a picture may take to arrive.
    static constexpr int pictureTimeoutMs = 5000;

signals:
    void imageClicked(QPixmap pixmap);

public slots:
    // Fetches the picture at path, resolved against the page's address (or
    // host when the page has none), and emits it; a null pixmap when it
    // could not be fetched or the address is not http, https or data.
    void emitImageClicked(QString host, QString path);

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void adopt(MyQWebEnginePage* page);

    MyQWebEnginePage* m_page = nullptr;
    CDataFile* database = nullptr;
    QNetworkAccessManager* m_network = nullptr;
};
