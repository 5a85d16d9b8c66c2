#pragma once
// Network replies read within bounds. Every reply from outside has a byte
// limit for its kind and an overall time limit counted from its request
// (arriving bytes do not extend it). A reply that announces more bytes than
// its limit, or brings more, is aborted at once, so it never occupies more
// than about its limit in memory; one that runs out of time is aborted too.
// The reader of such a reply gets an error text that names the bound.
//
// The byte limit holds for what the reply holds after decoding too, as long
// as its request came from a hxplatform::NetworkAccess: the peer is then
// asked for an uncompressed answer, and one that comes compressed all the
// same is inflated by readReply, which stops at the limit.
//
// Main thread (or the reply's thread) only.

#include <QByteArray>
#include <QString>

class QNetworkReply;

namespace hxplatform {

// The kinds of replies, each with its own bounds (the defaults in brackets).
enum class ReplyKind {
    Page,     // pages and replies of the online look-ups and parser scripts (16 MB, 60 s)
    Picture,  // pictures: item images, pictures for the web views (64 MB, 60 s)
    CloudApi, // the cloud service's API answers (16 MB, 300 s)
    CloudFile, // a cloud file read whole into memory (256 MB, 6,000 s)
    CloudPackage, // a sync package, handed on as it arrives (no byte limit, 6,000 s)
    Notice,   // the update and banner notices (1 MB, 60 s)
    AddOn,    // add-on lists, parser files, templates and the gallery's downloads (16 MB, 60 s)
    Upload,   // the answer to a log or crash report upload, the upload included (1 MB, 300 s)
};

struct ReplyBounds {
    qint64 maxBytes = 0; // the most a reply may bring; 0: no limit
    int timeLimitMs = 0; // from the request to the end of the reply; 0: none
};

ReplyBounds replyBounds(ReplyKind kind);
// Replaces the bounds of a kind for the whole program (tests shorten them);
// returns the bounds it replaced.
ReplyBounds setReplyBounds(ReplyKind kind, const ReplyBounds& bounds);

// Watches reply from now on: aborts it as soon as its Content-Length or the
// bytes received pass the byte limit, or once the time limit has passed. The
// aborted reply finishes as any aborted reply does, and boundError() then
// names the bound. A reply that is bound again keeps the first bounds.
// A reply with a byte limit is read as its bytes arrive: its body is then
// had from readReply, not from the reply itself. What Qt's network thread
// holds of it is bounded by the connection gate for a reply of a
// hxplatform::NetworkAccess, and by a small read buffer for any other.
void boundReply(QNetworkReply* reply, const ReplyBounds& bounds);
void boundReply(QNetworkReply* reply, ReplyKind kind);

// Why the bounds stopped the reply ("The answer is larger than 16 MB."), or
// empty when they did not.
QString boundError(const QNetworkReply* reply);
// Whether it was the byte limit that stopped the reply, or that readReply
// refused it for (not the time limit, not another error).
bool stoppedAsTooLarge(const QNetworkReply* reply);

// What a finished reply brought: its body, or the reason there is none.
struct ReplyBody {
    QByteArray bytes;
    QString error; // empty: the reply finished without error within its bounds
    bool ok() const { return error.isEmpty(); }
};

// Reads a finished reply. `bytes` is what it brought (an HTTP error page
// too), unless its bounds stopped it or it holds more than the byte limit:
// then it is empty and `error` names the bound. Otherwise `error` is the
// reply's own error text when it failed. A null reply reads as an error.
// A gzip or deflate body that Qt left compressed (the request named its
// encoding) is inflated, within the byte limit as well; one that does not
// inflate is an error. With no byte limit it is handed on as it came.
ReplyBody readReply(QNetworkReply* reply, const ReplyBounds& bounds);
ReplyBody readReply(QNetworkReply* reply, ReplyKind kind);

// Bounds the reply and waits for it in a local event loop (other events go
// on), then reads it. The time limit ends the wait.
ReplyBody waitForReply(QNetworkReply* reply, const ReplyBounds& bounds);

// "16 MB", "64 MB", "512 bytes": a byte limit as the error texts give it.
QString byteLimitText(qint64 bytes);

} // namespace hxplatform
