#include "reports/ReportOutput.h"

#include "settings/StaticTranslate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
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

PdfPages::PdfPages(QPrinter* printer, const QString& path)
    : m_printer(printer), m_path(path), m_tmp(temporaryNameFor(path)) {}

PdfPages::~PdfPages() {
    abandon();
}

QPainter* PdfPages::begin() {
    QFile::remove(m_tmp);
    m_printer->setOutputFormat(QPrinter::PdfFormat);
    m_printer->setOutputFileName(m_tmp);
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(m_printer)) {
        m_painter.reset();
        QFile::remove(m_tmp);
        return nullptr;
    }
    return m_painter.get();
}

bool PdfPages::newPage() {
    return m_painter && m_printer->newPage() && m_printer->printerState() != QPrinter::Error;
}

bool PdfPages::finish(const std::function<bool()>& stopped) {
    if (!m_painter) {
        return false;
    }
    const bool ended = m_painter->end() && m_printer->printerState() != QPrinter::Error;
    m_painter.reset();
    if (!ended) {
        QFile::remove(m_tmp);
        return false;
    }
    return finishPdf(m_tmp, m_path, stopped);
}

void PdfPages::abandon() {
    if (m_painter) {
        m_painter->end();
        m_painter.reset();
        QFile::remove(m_tmp);
    }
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
