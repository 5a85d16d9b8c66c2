#include "reports/ReportOutput.h"

#include "settings/StaticTranslate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QTextStream>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace hxreports {

bool writeUtf8TextFile(const QString& path, const QString& text) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        return false;
    }
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    stream << text;
    stream.flush();
    return stream.status() == QTextStream::Ok && file.commit();
}

namespace {

// Runs work on a thread of its own while the calling thread's event loop
// turns, and gives its answer.
bool runAside(const std::function<bool()>& work) {
    struct Shared {
        std::mutex mutex;
        bool done = false;
        bool result = false;
    };
    const auto shared = std::make_shared<Shared>();
    QObject waker;
    std::thread worker([&] {
        const bool result = work();
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->result = result;
        shared->done = true;
        QMetaObject::invokeMethod(&waker, [] {}, Qt::QueuedConnection);
    });
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(shared->mutex);
            if (shared->done) {
                break;
            }
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    worker.join();
    return shared->result;
}

} // namespace

// ---- PDF ----

// What the PDF engine writes, gathered into large pieces for the file's
// writer; the end of the file is kept to see that it is whole.
class PdfPages::Sink : public QIODevice {
public:
    explicit Sink(BackgroundFile& file) : m_file(file) {}
    bool isSequential() const override { return true; }
    // Hands what is gathered to the writer; false once a write failed.
    bool hand() {
        if (!m_piece.isEmpty()) {
            m_failed = !m_file.write(m_piece) || m_failed;
            m_piece.clear();
        }
        return !m_failed;
    }
    // Hands what is gathered once it is at least `atLeast` bytes: a disk
    // pays for each write request, so small pages go to it together.
    bool handAtLeast(int atLeast) { return m_piece.size() >= atLeast ? hand() : !m_failed; }
    // Whether the file ends as a whole PDF does (as pdfComplete() checks).
    bool complete() const {
        const int at = m_tail.lastIndexOf("startxref");
        if (at < 0 || at < m_tail.size() - 256) {
            return false;
        }
        const QList<QByteArray> words = m_tail.mid(at + 9).simplified().split(' ');
        bool ok = false;
        const qint64 offset = words.size() == 2 && words.at(1) == "%%EOF" ? words.at(0).toLongLong(&ok) : -1;
        if (!ok || offset < 0 || offset >= m_size) {
            return false;
        }
        // The table is inside the kept end unless it is larger than that.
        const qint64 inTail = offset - (m_size - m_tail.size());
        return inTail < 0 || m_tail.mid(int(inTail), 4) == "xref";
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        m_piece.append(data, int(size));
        m_size += size;
        m_tail.append(data, int(size));
        if (m_tail.size() > 2 * kTailBytes) {
            m_tail.remove(0, m_tail.size() - kTailBytes);
        }
        if (m_piece.size() >= kPieceBytes && !hand()) {
            return -1;
        }
        return size;
    }

private:
    static constexpr int kPieceBytes = 1 << 20;
    static constexpr int kTailBytes = 1 << 20;
    BackgroundFile& m_file;
    QByteArray m_piece;
    QByteArray m_tail;
    qint64 m_size = 0;
    bool m_failed = false;
};

PdfPages::PdfPages(QPrinter* printer, const QString& path) : m_printer(printer), m_path(path) {}

PdfPages::~PdfPages() {
    abandon();
}

QPainter* PdfPages::begin() {
    m_file = std::make_unique<BackgroundFile>(m_path);
    if (!m_file->open()) {
        m_file.reset();
        return nullptr;
    }
    m_sink = std::make_unique<Sink>(*m_file);
    m_sink->open(QIODevice::WriteOnly);
    // The printer's page as the caller set it up, its metrics those the
    // table was fitted to.
    m_writer = std::make_unique<QPdfWriter>(m_sink.get());
    m_writer->setResolution(m_printer->resolution());
    m_writer->setPageLayout(m_printer->pageLayout());
    m_writer->setCreator(m_printer->creator());
    m_writer->setTitle(m_printer->docName());
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(m_writer.get())) {
        abandon();
        return nullptr;
    }
    return m_painter.get();
}

bool PdfPages::newPage() {
    constexpr int kHandBytes = 256 << 10;
    if (!m_painter || !m_writer->newPage() || !m_sink->handAtLeast(kHandBytes)) {
        return false;
    }
    // A disk slower than the pages has at most a few megabytes waiting for it.
    while (m_file->behind()) {
        m_file->turnEvents();
    }
    return true;
}

bool PdfPages::finish(const std::function<bool()>& stopped) {
    if (!m_painter) {
        return false;
    }
    const bool ended = m_painter->end();
    m_painter.reset();
    if (!ended || !m_sink->hand() || !m_sink->complete()) {
        abandon();
        return false;
    }
    // The flush to disk and the rename run on the file's own thread while
    // the window's events run. A Stop seen before the file is being put in
    // place drops it.
    m_file->finish();
    while (!m_file->finished()) {
        m_file->turnEvents();
        if (stopped && stopped() && m_file->drop()) {
            abandon();
            return false;
        }
    }
    const bool placed = m_file->placed();
    abandon();
    return placed;
}

void PdfPages::abandon() {
    if (m_painter) {
        m_painter->end();
        m_painter.reset();
    }
    m_writer.reset();
    m_sink.reset();
    m_file.reset(); // drops the file unless it was put in place
}

bool pdfComplete(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const qint64 size = file.size();
    constexpr qint64 tailBytes = 256;
    if (!file.seek(qMax<qint64>(0, size - tailBytes))) {
        return false;
    }
    const QByteArray tail = file.read(tailBytes);
    const int at = tail.lastIndexOf("startxref");
    if (at < 0) {
        return false;
    }
    const QList<QByteArray> words = tail.mid(at + 9).simplified().split(' ');
    if (words.size() != 2 || words.at(1) != "%%EOF") {
        return false;
    }
    bool ok = false;
    const qint64 offset = words.at(0).toLongLong(&ok);
    if (!ok || offset < 0 || offset >= size || !file.seek(offset)) {
        return false;
    }
    return file.read(4) == "xref";
}

bool finishPdf(const QString& tmp, const QString& target, const std::function<bool()>& stopped) {
    if (!pdfComplete(tmp)) {
        QFile::remove(tmp);
        return false;
    }
    // The flush to disk, and the rename, which frees the blocks of a file
    // it replaces, wait on the disk: the calling thread's events run
    // meanwhile. A Stop seen during the flush drops the file before it
    // takes the target's place.
    const QByteArray name = QFile::encodeName(tmp);
    const bool synced = runAside([&] {
        const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        const bool ok = fd >= 0 && ::fsync(fd) == 0;
        if (fd >= 0) {
            ::close(fd);
        }
        return ok;
    });
    if (!synced || (stopped && stopped())) {
        runAside([&] { return ::unlink(name.constData()) == 0; });
        return false;
    }
    return runAside([&] { return replaceFile(tmp, target); });
}

bool setDesignPaper(QPrinter* printer, const QSizeF& pageUnits) {
    constexpr double unitsPerMm = 4.0;
    const double shortSide = qMin(pageUnits.width(), pageUnits.height()) / unitsPerMm;
    const double longSide = qMax(pageUnits.width(), pageUnits.height()) / unitsPerMm;
    if (!(shortSide > 0)) {
        return false;
    }
    // Sizes typed in inches come back in millimetres with rounding, so a
    // paper within a few points of a standard one is that one.
    const QPageSize paper(QSizeF(shortSide, longSide), QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    if (!paper.isValid()) {
        return false;
    }
    printer->setPageSize(paper);
    printer->setPageOrientation(pageUnits.width() > pageUnits.height() ? QPageLayout::Landscape
                                                                       : QPageLayout::Portrait);
    return true;
}

QString withPdfSuffix(const QString& path) {
    return QFileInfo(path).suffix().isEmpty() ? path + QStringLiteral(".pdf") : path;
}

QString reportNotShownText(const QString& path) {
    return StaticTranslate::t(QStringLiteral("The report was saved as %1, but no program could be started to show it."))
        .arg(QDir::toNativeSeparators(path));
}

} // namespace hxreports
