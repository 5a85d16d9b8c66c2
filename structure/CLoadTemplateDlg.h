#pragma once
// The online template gallery: the maker's page of ready-made databases in a
// web view. A click on a template's link downloads its images and its
// database file into the main window's template buffers and starts the
// creation of a new database from them.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

namespace hxplatform {
class PictureQueue;
}

class CAppSettings;
class CDataFile;
class CProgressDialog;
class QNetworkAccessManager;
class QNetworkReply;
class QWebEngineView;

// The main window's buffers a new database is made from: the whole template
// database file and its images as (file name, content) pairs.
struct TemplateBuffers {
    QByteArray bytes;
    QList<QPair<QString, QByteArray>> images;
    // Pictures of a local template database: copied file by file, never held in memory.
    QStringList imagePaths;
};

class CLoadTemplateDlg : public QWidget {
    Q_OBJECT
public:
    CLoadTemplateDlg(CDataFile* file, QWidget* parent);
    ~CLoadTemplateDlg() override;

    // Where downloads go, and what creates the new database from them.
    void setTemplateTarget(TemplateBuffers* buffers, std::function<void()> createFromTemplate);

    // "https://" + host + "/hxtemplates/"; the gallery page itself. Empty
    // when no host is set.
    static QString baseAddress(const QString& host);
    // Settings key of the gallery's host. Each download is bounded as the
    // add-ons' are (settings/AddOnBounds.h).
    static const QString hostKey;
    // Whether url is an HTTPS address on the gallery's host and port.
    bool onGallery(const QUrl& url) const;
    // True when the address holds ".hx?" (any case).
    static bool isTemplateLink(const QString& address);
    // The image names after the first ".hx?", split at "," (empty parts kept).
    static QStringList imageNames(const QString& address);
    // The file name an image is kept under: the name from its first "/img" on
    // without the slash, then its base name; empty when none is usable.
    static QString imageFileName(const QString& name);

    CAppSettings* settings = nullptr;
    CDataFile* dataFile = nullptr;
    QStringList images; // names of the template being downloaded
    CProgressDialog* progress = nullptr;
    QWebEngineView* view = nullptr;
    QNetworkAccessManager* network = nullptr;
    QString base; // the gallery address, ends with "/"; empty without a host

public slots:
    void loadPage(QUrl url);
    void downloadTeplate(QUrl url);
    void slotLoadFinished(QNetworkReply* reply);
    void slotExit();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showLoadError();
    // The template failed: the error, empty buffers, the gallery closes.
    void failDownload();

    // The template's pictures are decoded side by side while the window goes
    // on; those that decode are kept (in the gallery's order), then the
    // template file itself is fetched from `url`.
    void checkPictures(const QList<QPair<QString, QByteArray>>& pictures, const QUrl& url);
    void fetchTemplate(const QUrl& url);

    TemplateBuffers* m_buffers = nullptr;
    std::function<void()> m_create;
    std::unique_ptr<hxplatform::PictureQueue> m_pictures; // those of the template being downloaded
};
