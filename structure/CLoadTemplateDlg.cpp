// The online template gallery's content: the web view, the template links
// and the downloads of a template's images and database file.
#include "structure/CLoadTemplateDlg.h"

#include "structure/CLoadTemplateDlgWin.h"

#include "database/CDataFile.h"
#include "platform/BoundedReply.h"
#include "platform/LocalAddress.h"
#include "platform/NetworkAccess.h"
#include "platform/PictureBudget.h"
#include "platform/PictureQueue.h"
#include "preview/CWebPage.h"
#include "preview/WebRequestGuard.h"
#include "settings/AddOnBounds.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/StaticTranslate.h"
#include "widgets/CInfoDlgWin.h"
#include "widgets/CProgressDialog.h"

#include <QImage>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QResizeEvent>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include "settings/ProgramText.h"

namespace {

// Splits a template address in two: up to and including ".hx" it names the database file, after
// the marker come the image names. In "a.hx?p/img1.jpg,p/img2.jpg" the file is a.hx and has two
// images.
const QString kMarker = QStringLiteral(".hx?");
// Applies to each picture on its own; the template file keeps the limit from addOnReplyBounds().
constexpr int kImageTimeoutMs = 10000;

// True when the reply finished without a network or HTTP error.
bool replyOk(QNetworkReply* reply) {
    if (!reply || !reply->isFinished() || reply->error() != QNetworkReply::NoError) {
        return false;
    }
    // A reply that carries no HTTP status passes on the error check alone. With a status, 200 to
    // 299 passes, so a 302 that was not followed counts as failed.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return !status.isValid() || (status.toInt() >= 200 && status.toInt() < 300);
}

} // namespace

CLoadTemplateDlg::CLoadTemplateDlg(CDataFile* file, QWidget* parent)
    : QWidget(parent), settings(file ? file->settings : nullptr), dataFile(file) {
    progress = new CProgressDialog(t("Loading Template..."), QString(), 0, 101, this,
                                   Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    progress->setWindowModality(Qt::ApplicationModal);
    progress->hideCancelButton();
    connect(progress, &CProgressDialog::canceled, this, &CLoadTemplateDlg::slotExit);
    if (settings && settings->style) {
        progress->setStyleSheet(progress->styleSheet() + settings->style->progressBarSheet);
    }
    progress->setFixedSize(250, 110);
    auto* cancel = new QPushButton(t("Cancel"), progress);
    if (settings && settings->style) {
        settings->style->setWidgetStyle(cancel, DialogsID(5), WidgetType(24));
    }
    cancel->setFixedSize(80, 23);
    cancel->move(160, 60);
    connect(cancel, &QPushButton::clicked, progress, &CProgressDialog::cancel);
    connect(cancel, &QPushButton::clicked, this, &CLoadTemplateDlg::slotExit);
    progress->hide();

    // Without settings the host is empty, which leaves base empty; onGallery() then refuses every
    // address, so no download starts.
    const QString host = settings ? settings->valueMap.value(hostKey) : QString();
    base = baseAddress(host);

    view = new QWebEngineView(this);
    auto* page = new LinkWebEnginePage(view);
    // The gallery's own host may be one the user runs on their network.
    page->requestGuard()->setListedHosts(settings, {hxplatform::hostEntry(QUrl(base))});
    view->setPage(page);
    QWebEngineSettings* web = view->settings();
    web->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    web->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    web->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    web->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    if (base.isEmpty()) {
        // Nothing to ask for: a notice instead of the engine's error page.
        view->setHtml(t("No template gallery is set up.").toHtmlEscaped(), QUrl());
    } else {
        view->setHtml(t("Loading Page..."), QUrl());
        view->load(QUrl(base));
    }
    connect(page, &LinkWebEnginePage::linkClicked, this, &CLoadTemplateDlg::loadPage);

    // Fetches the template file alone: a reply finished on this object lands in
    // slotLoadFinished(), which ends the dialog. The pictures therefore use access objects of
    // their own.
    auto* access = new hxplatform::NetworkAccess(hxplatform::ReplyKind::AddOn, hxplatform::ConnectionGate::Reach::Endpoint, this);
    access->setMaxBytes(addOnReplyBounds(settings).maxBytes);
    network = access;
    connect(network, &QNetworkAccessManager::finished, this, &CLoadTemplateDlg::slotLoadFinished);
}

CLoadTemplateDlg::~CLoadTemplateDlg() = default; // stops a decode of the template's pictures

const QString CLoadTemplateDlg::hostKey = QStringLiteral("templatesHost");

// Compares scheme, host and port and leaves the path open. port(443) fills in the default, so an
// address without a port matches one that names 443, while a gallery host set as "name:8443"
// matches that port alone. Addresses with a user name or password are refused.
bool CLoadTemplateDlg::onGallery(const QUrl& url) const {
    if (base.isEmpty()) {
        return false;
    }
    const QUrl gallery(base);
    return url.isValid() && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
           url.scheme().compare(gallery.scheme(), Qt::CaseInsensitive) == 0 && !url.host().isEmpty() &&
           url.host().compare(gallery.host(), Qt::CaseInsensitive) == 0 && url.port(443) == gallery.port(443) &&
           url.userInfo().isEmpty();
}

// The buffers stay the caller's and must outlive this dialog, since finished downloads write
// through the pointer. Without buffers even a good template ends in the error message.
void CLoadTemplateDlg::setTemplateTarget(TemplateBuffers* buffers, std::function<void()> createFromTemplate) {
    m_buffers = buffers;
    m_create = std::move(createFromTemplate);
}

QString CLoadTemplateDlg::baseAddress(const QString& host) {
    const QString name = host.trimmed();
    return name.isEmpty() ? QString() : QStringLiteral("https://") + name + QStringLiteral("/hxtemplates/");
}

bool CLoadTemplateDlg::isTemplateLink(const QString& address) {
    return address.contains(kMarker, Qt::CaseInsensitive);
}

// A template link gives at least one entry: for "a.hx?" the part behind the marker is empty and
// splits into one empty name. downloadTeplate() relies on that when it takes the last entry.
QStringList CLoadTemplateDlg::imageNames(const QString& address) {
    const int at = address.indexOf(kMarker, 0, Qt::CaseInsensitive);
    if (at < 0) {
        return {};
    }
    return address.mid(at + kMarker.size()).split(QLatin1Char(','));
}

// "p/img/a.jpg" first becomes "img/a.jpg" and then "a.jpg". Backslashes count as separators too,
// so a Windows path loses its folders as well.
QString CLoadTemplateDlg::imageFileName(const QString& name) {
    const int img = name.indexOf(QStringLiteral("/img"), 0, Qt::CaseInsensitive);
    QString file = img >= 0 ? name.mid(img + 1) : name;
    const int slash = qMax(file.lastIndexOf(QLatin1Char('/')), file.lastIndexOf(QLatin1Char('\\')));
    file = file.mid(slash + 1);
    // Only a plain name is written into the new image folder.
    if (file.isEmpty() || file == QLatin1String(".") || file == QLatin1String("..")) {
        return QString();
    }
    return file;
}

void CLoadTemplateDlg::loadPage(QUrl url) {
    if (isTemplateLink(url.toString())) {
        downloadTeplate(url);
    } else {
        view->load(url);
    }
}

void CLoadTemplateDlg::downloadTeplate(QUrl url) {
    const QString address = url.toString();
    if (!isTemplateLink(address)) {
        return;
    }
    // Template files are fetched over HTTPS from the gallery's own host
    // only, whatever page the link was found on.
    if (!onGallery(url)) {
        // Refused before connectOnOpenDoc(false), so the database manager still comes back once
        // the frame is destroyed.
        showLoadError();
        slotExit();
        return;
    }
    if (auto* frame = qobject_cast<CLoadTemplateDlgWin*>(parent())) {
        // From now on closing the gallery does not bring the manager back.
        frame->connectOnOpenDoc(false);
    }
    // Pictures left from an earlier template must not mix with the new ones; the bytes are cleared
    // later, in slotLoadFinished().
    if (m_buffers) {
        m_buffers->images.clear();
    }
    progress->setValue(0);
    images = imageNames(address);
    progress->show();

    // One share is left over for the template file: three pictures move the bar to 25, 50 and 75.
    const double step = 100.0 / (images.size() + 1);
    double value = 0;
    QList<QPair<QString, QByteArray>> fetched;
    for (const QString& name : qAsConst(images)) {
        value += step;
        // An empty name asks for the gallery page itself; that reply is dropped below, because
        // imageFileName() gives no name for it.
        const QUrl imageUrl(base + name);
        // A name that would lead off the gallery's host is not asked for.
        if (!onGallery(imageUrl)) {
            progress->setValue(int(value));
            continue;
        }
        hxplatform::NetworkAccess access(hxplatform::ReplyKind::AddOn, hxplatform::ConnectionGate::Reach::Endpoint);
        hxplatform::ReplyBounds bounds = addOnReplyBounds(settings);
        access.setMaxBytes(bounds.maxBytes);
        bounds.timeLimitMs = kImageTimeoutMs;
        QNetworkReply* reply = access.get(QNetworkRequest(imageUrl));
        const hxplatform::ReplyBody body = hxplatform::waitForReply(reply, bounds);
        // A picture over the bound fails the template; one that fails
        // otherwise, or takes too long, is left out.
        if (hxplatform::stoppedAsTooLarge(reply)) {
            delete reply;
            failDownload();
            return;
        }
        const QString fileName = imageFileName(name);
        if (body.ok() && replyOk(reply) && !body.bytes.isEmpty() && !fileName.isEmpty()) {
            fetched.append({fileName, body.bytes});
        }
        delete reply;
        progress->setValue(int(value));
    }
    if (images.last().contains(QStringLiteral("/img"), Qt::CaseInsensitive)) {
        progress->setValue(50);
    }
    checkPictures(fetched, url);
}

void CLoadTemplateDlg::checkPictures(const QList<QPair<QString, QByteArray>>& pictures, const QUrl& url) {
    if (pictures.isEmpty()) {
        fetchTemplate(url);
        return;
    }
    // Each picture must decode, within one budget for the template's
    // pictures, as pictures from outside do.
    m_pictures = std::make_unique<hxplatform::PictureQueue>(nullptr);
    // Shared by both handlers below, so it lives as long as their connections. A QMap runs through
    // its keys in rising order, so the pictures keep the gallery's order even when a later one
    // decodes first, provided add() hands out rising tickets.
    auto decodedOnes = std::make_shared<QMap<int, QPair<QString, QByteArray>>>();
    QMap<int, QPair<QString, QByteArray>> byTicket;
    for (const QPair<QString, QByteArray>& picture : pictures) {
        // The downloaded bytes are kept with their name under the ticket; the decoded image only
        // proves that they can be read and is not stored.
        byTicket.insert(m_pictures->add(picture.second), picture);
    }
    // Connected after the pictures are added, which works only if the queue reports no result from
    // inside add().
    connect(m_pictures.get(), &hxplatform::PictureQueue::decoded, this,
            [decodedOnes, byTicket](int ticket, const QImage& image, const QString& why) {
                const QPair<QString, QByteArray> picture = byTicket.value(ticket);
                if (image.isNull()) {
                    qWarning().noquote() << "gallery picture" << picture.first << "left out:" << why;
                } else {
                    decodedOnes->insert(ticket, picture);
                }
            });
    // The buffers are filled here, before the template file is requested, so that m_create() later
    // finds pictures and bytes together.
    connect(m_pictures.get(), &hxplatform::PictureQueue::drained, this, [this, decodedOnes, url] {
        if (m_buffers) {
            for (const QPair<QString, QByteArray>& picture : qAsConst(*decodedOnes)) {
                m_buffers->images.append(picture);
            }
        }
        // release() empties m_pictures first, so the queue is not deleted a second time by the
        // unique_ptr.
        m_pictures.release()->deleteLater(); // this runs inside its signal
        fetchTemplate(url);
    });
}

// The request carries the whole address, image names included. Its reply comes back through the
// finished signal of network to slotLoadFinished().
void CLoadTemplateDlg::fetchTemplate(const QUrl& url) {
    hxplatform::boundReply(network->get(QNetworkRequest(url)), addOnReplyBounds(settings));
}

void CLoadTemplateDlg::slotLoadFinished(QNetworkReply* reply) {
    progress->setValue(99);
    progress->hide();
    if (QWidget* frame = window()) {
        frame->hide();
    }
    if (m_buffers) {
        m_buffers->bytes.clear();
    }
    const hxplatform::ReplyBody body = hxplatform::readReply(reply, addOnReplyBounds(settings));
    QByteArray content = body.bytes;
    // The reply is still read below, and deleteLater() allows that: the object goes once control
    // is back in the event loop. Deleting it at once, inside the finished signal, would be too
    // early.
    if (reply) {
        reply->deleteLater();
    }
    CDataFile::sDBFile header;
    // The cheap checks come first, so only a non-empty reply without errors is parsed.
    // loadDBPreview() gets empty paths and the content in memory; the header it fills is not used
    // any further.
    const bool valid = body.ok() && replyOk(reply) && !content.isEmpty() &&
                       CDataFile::loadDBPreview(QString(), header, QString(), &content);
    if (valid && m_buffers) {
        m_buffers->bytes = content;
        if (m_create) {
            m_create();
        }
    } else {
        // The pictures of a template that failed are not kept either.
        if (m_buffers) {
            m_buffers->images.clear();
        }
        showLoadError();
    }
    slotExit();
}

void CLoadTemplateDlg::slotExit() {
    if (QWidget* frame = window()) {
        frame->close();
    }
}

// Reached while pictures are still being fetched, so the template file itself is not requested.
void CLoadTemplateDlg::failDownload() {
    progress->hide();
    if (QWidget* frame = window()) {
        frame->hide();
    }
    if (m_buffers) {
        m_buffers->images.clear();
        m_buffers->bytes.clear();
    }
    showLoadError();
    slotExit();
}

void CLoadTemplateDlg::showLoadError() {
    CInfoDlgWin::showInfoMessageBox(t("Error"), t("Template load ERROR!"), settings, this);
}

void CLoadTemplateDlg::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    view->resize(event->size());
}
