#include "database/HxStreamReader.h"

#include "platform/BoundedInflate.h"
#include "platform/PictureRule.h"
#include "platform/ScaledPng.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>
#include <QLoggingCategory>
#include <QPixmap>
#include <QtEndian>


#include <cstring>
#include <limits>

// Pictures of a file left out because its picture budget was spent.
Q_LOGGING_CATEGORY(lcReaderPictures, "hx.database.pictures")

namespace {

const char kPngSignature[] = "\x89PNG\r\n\x1a\n";
// Julian day of 1970-01-01, the epoch of QDateTime's milliseconds.
constexpr qint64 kJulianDayOfEpoch = 2440588;
constexpr qint64 kMsecsPerDay = 86400000;

bool hasGuiApplication() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace

HxStreamReader::HxStreamReader(QDataStream& stream) : m_stream(stream), m_device(stream.device()) {
    if (m_device && !m_device->isSequential()) {
        m_size = m_device->size();
        m_pictureBudget = pictureBudgetBase + pictureBudgetPerFileByte * qMax<qint64>(0, m_size);
    }
}

HxStreamReader::~HxStreamReader() {
    endReadAhead();
}

void HxStreamReader::beginReadAhead() {
    // The forms read ahead are those of stream versions 2 and later in
    // big-endian order, with doubles of 8 bytes.
    m_readingAhead = m_aheadAllowed && m_device && m_size >= 0 && m_stream.version() >= 2 &&
                     m_stream.byteOrder() == QDataStream::BigEndian &&
                     (m_stream.version() < QDataStream::Qt_4_6 ||
                      m_stream.floatingPointPrecision() == QDataStream::DoublePrecision);
}

void HxStreamReader::endReadAhead() {
    if (!m_readingAhead) {
        return;
    }
    m_readingAhead = false;
    const int back = unread();
    m_ahead.clear();
    m_aheadPos = 0;
    if (back > 0 && !m_device->seek(m_device->pos() - back)) {
        fail();
    }
}

QDataStream& HxStreamReader::stream() {
    endReadAhead();
    m_aheadAllowed = false;
    return m_stream;
}

qint64 HxStreamReader::left() const {
    if (!m_device) {
        return 0;
    }
    if (m_size < 0) {
        return std::numeric_limits<qint32>::max();
    }
    return qMax<qint64>(0, m_size - (m_device->pos() - unread()));
}

bool HxStreamReader::atEnd() const {
    return !m_device || (unread() == 0 && m_device->atEnd());
}

namespace {

// Read-ahead blocks: large enough that the device is asked once for
// thousands of values, small enough to stay in the processor's cache.
constexpr int kAheadBlock = 64 * 1024;

} // namespace

bool HxStreamReader::refill(int n) {
    const int kept = unread();
    if (kept >= n) {
        return true;
    }
    if (m_aheadPos > 0 && kept > 0) {
        std::memmove(m_ahead.data(), m_ahead.constData() + m_aheadPos, size_t(kept));
    }
    m_aheadPos = 0;
    const int want = qMax(n, kAheadBlock);
    m_ahead.resize(want);
    const qint64 got = m_device->read(m_ahead.data() + kept, want - kept);
    m_ahead.resize(kept + int(qMax<qint64>(0, got)));
    return got >= 0 && m_ahead.size() >= n;
}

bool HxStreamReader::take(char* to, qint64 n) {
    const qint64 first = qMin<qint64>(n, unread());
    std::memcpy(to, m_ahead.constData() + m_aheadPos, size_t(first));
    m_aheadPos += int(first);
    n -= first;
    if (n == 0) {
        return true;
    }
    if (n < kAheadBlock) {
        if (!refill(int(n))) {
            return false;
        }
        std::memcpy(to + first, m_ahead.constData() + m_aheadPos, size_t(n));
        m_aheadPos += int(n);
        return true;
    }
    // A long value is read straight into its place.
    return m_device->read(to + first, n) == n;
}

template <typename T>
T HxStreamReader::fixed() {
    if (m_failed) {
        return T(0);
    }
    if (unread() < int(sizeof(T)) && !refill(int(sizeof(T)))) {
        fail();
        return T(0);
    }
    const T v = qFromBigEndian<T>(m_ahead.constData() + m_aheadPos);
    m_aheadPos += int(sizeof(T));
    return v;
}

qint8 HxStreamReader::int8() {
    if (m_readingAhead) {
        return fixed<qint8>();
    }
    qint8 v = 0;
    m_stream >> v;
    return v;
}

bool HxStreamReader::boolean() {
    if (m_readingAhead) {
        return fixed<qint8>() != 0;
    }
    bool v = false;
    m_stream >> v;
    return v;
}

qint32 HxStreamReader::int32() {
    if (m_readingAhead) {
        return fixed<qint32>();
    }
    qint32 v = 0;
    m_stream >> v;
    return v;
}

quint32 HxStreamReader::uint32() {
    if (m_readingAhead) {
        return fixed<quint32>();
    }
    quint32 v = 0;
    m_stream >> v;
    return v;
}

qint64 HxStreamReader::int64() {
    if (m_readingAhead) {
        return fixed<qint64>();
    }
    qint64 v = 0;
    m_stream >> v;
    return v;
}

double HxStreamReader::float64() {
    if (m_readingAhead) {
        const quint64 bits = fixed<quint64>();
        double v = 0.0;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    double v = 0.0;
    m_stream >> v;
    return v;
}

QString HxStreamReader::string() {
    if (!m_readingAhead) {
        // QDataStream reads a string's bytes in bounded steps and fails on a
        // length the stream cannot hold, so no check of our own is needed here.
        QString v;
        m_stream >> v;
        return v;
    }
    // QDataStream's form: a byte count (all ones for a null string), then
    // the UTF-16 code units in big-endian order.
    const quint32 bytes = uint32();
    if (!ok() || bytes == 0xffffffffu) {
        return QString();
    }
    if (bytes == 0) {
        return QString(QLatin1String(""));
    }
    if ((bytes & 1) != 0 || bytes > quint64(left())) {
        fail();
        return QString();
    }
    const int units = int(bytes / 2);
    QString v(units, Qt::Uninitialized);
    if (!take(reinterpret_cast<char*>(v.data()), bytes)) {
        fail();
        return QString();
    }
    qFromBigEndian<quint16>(v.constData(), units, v.data());
    return v;
}

int HxStreamReader::count(int leastBytes) {
    const quint32 n = uint32();
    if (!ok()) {
        return 0;
    }
    if (n > quint32(std::numeric_limits<int>::max()) || qint64(n) * leastBytes > left()) {
        fail();
        return 0;
    }
    return int(n);
}

QStringList HxStreamReader::stringList() {
    QStringList list;
    const int n = count(4);
    list.reserve(n);
    for (int i = 0; i < n && ok(); ++i) {
        list.append(string());
    }
    return list;
}

QMap<QString, QString> HxStreamReader::stringMap() {
    QMap<QString, QString> map;
    const int n = count(8);
    for (int i = 0; i < n && ok(); ++i) {
        const QString key = string();
        map.insert(key, string());
    }
    return map;
}

QList<QByteArray> HxStreamReader::byteArrayList() {
    endReadAhead();
    QList<QByteArray> list;
    const int n = count(4);
    list.reserve(n);
    for (int i = 0; i < n && ok(); ++i) {
        QByteArray bytes;
        m_stream >> bytes;
        list.append(bytes);
    }
    return list;
}

QSize HxStreamReader::size() {
    const int w = int32();
    const int h = int32();
    return QSize(w, h);
}

QDateTime HxStreamReader::dateTime() {
    // Stream versions 7 to 12 hold the UTC date as a Julian day, the time as
    // milliseconds since midnight (all ones for a null time) and a spec byte.
    const quint32 julianDay = uint32();
    const quint32 msecs = uint32();
    int8();
    if (!ok() || julianDay == 0 || msecs >= kMsecsPerDay) {
        return QDateTime();
    }
    return QDateTime::fromMSecsSinceEpoch((qint64(julianDay) - kJulianDayOfEpoch) * kMsecsPerDay + msecs, Qt::UTC);
}

QByteArray HxStreamReader::raw(int n) {
    if (n < 0 || n > left() || !ok()) {
        fail();
        return QByteArray();
    }
    QByteArray bytes(n, Qt::Uninitialized);
    if (m_readingAhead ? !take(bytes.data(), n) : m_stream.readRawData(bytes.data(), n) != n) {
        fail();
        return QByteArray();
    }
    return bytes;
}

// QDataStream stores a picture as the complete PNG file with no length in
// front: walk its chunks up to IEND to find where it ends.
QByteArray HxStreamReader::pngBytes() {
    QByteArray png = raw(8);
    if (!ok() || png != QByteArray::fromRawData(kPngSignature, 8)) {
        fail();
        return QByteArray();
    }
    for (;;) {
        const QByteArray head = raw(8);
        if (!ok()) {
            return QByteArray();
        }
        const quint32 length = qFromBigEndian<quint32>(head.constData());
        if (length > quint32(std::numeric_limits<int>::max() - 4)) {
            fail();
            return QByteArray();
        }
        const QByteArray body = raw(int(length) + 4);
        if (!ok()) {
            return QByteArray();
        }
        // A picture whose header is past the picture rule's limits is left
        // out when it is decoded; the file itself is still aligned.
        const QByteArray type = head.mid(4, 4);
        png += head;
        png += body;
        if (type == "IEND") {
            return png;
        }
    }
}

QImage HxStreamReader::decodeWithinBudget(const QByteArray& png, const QSize& fitInside,
                                          qint64 extraBytesPerPixel) {
    // The rule the pictures from outside are decoded by, within what is left
    // of this file's budget. A file's pictures are all PNG (their chunks were
    // walked), whose decoders allocate what the header says.
    // Each picture has its share of the file's work and time too: an
    // interlaced 16-bit picture of the pixel limit takes seconds even at a
    // small size.
    // The time one picture may take grows with the work its header tells, and
    // so does the file's, whose own budget is for what no header tells: what
    // the rule lets through is decoded on a slow computer as on a quick one.
    // Both are counted in this thread's processor time, which a busy
    // computer does not run out. (The memory budget bounds the work of all
    // the pictures decoded whole.)
    const qint64 told = hxplatform::decodeTimeLimitMs(png, 0);
    m_pictureTimeLeftMs += told;
    hxplatform::PictureLimits limits;
    limits.timeLimitMs = qBound<qint64>(0, m_pictureTimeLeftMs, pictureTimeLimitMs + told);
    limits.maxInflatedBytes = pictureWorkBytes;
    const qint64 start = hxplatform::ScaledPng::threadCpuMs();
    const hxplatform::RuledPicture picture =
        hxplatform::decodeByRule(png, "PNG", fitInside, extraBytesPerPixel, m_pictureBudget, limits);
    m_pictureTimeLeftMs -= hxplatform::ScaledPng::threadCpuMs() - start;
    if (picture.refused) {
        ++m_picturesLeftOut;
        qCWarning(lcReaderPictures).noquote()
            << QStringLiteral("picture of %1 x %2 pixels left out: %3")
                   .arg(picture.cost.full.width())
                   .arg(picture.cost.full.height())
                   .arg(picture.why);
        return QImage();
    }
    if (picture.cost.bytes > 0 && picture.cost.bytes <= m_pictureBudget) {
        m_pictureBudget -= picture.cost.bytes;
    }
    return picture.image;
}

QImage HxStreamReader::image(const QSize& fitInside) {
    if (int32() == 0 || !ok()) {
        return QImage();
    }
    const QByteArray png = pngBytes();
    if (!ok()) {
        return QImage();
    }
    // A picture whose pixels do not decode stays null; the file itself is
    // still aligned, since the chunks were walked.
    return decodeWithinBudget(png, fitInside, 0);
}

QIcon HxStreamReader::icon() {
    endReadAhead();
    const qint64 start = m_device && !m_device->isSequential() ? m_device->pos() : -1;
    const QString key = string();
    if (!ok() || key.isEmpty()) {
        return QIcon();
    }
    // Qt 5 writes "svg" for the scalable icon engine; older files may name
    // the engine's class.
    if (key == QLatin1String("svg") || key == QLatin1String("QSvgIconEngine")) {
        return scalableIcon();
    }
    if (key != QLatin1String("QPixmapIconEngine")) {
        // Other icon engines have forms of their own: let Qt read them.
        if (start < 0 || !m_device->seek(start)) {
            fail();
            return QIcon();
        }
        QIcon icon;
        m_stream >> icon;
        return icon;
    }
    // Each entry is a picture, a file name, a size, a mode and a state.
    const int n = int32();
    if (!ok() || n < 0 || qint64(n) * 24 > left()) {
        fail();
        return QIcon();
    }
    const bool gui = hasGuiApplication();
    QIcon icon;
    for (int i = 0; i < n && ok(); ++i) {
        // The pixmap made of each picture is a second copy of its pixels.
        // Without a GUI no pixmap can be made: the picture is only stepped over.
        QImage picture;
        if (int32() != 0 && ok()) {
            const QByteArray png = pngBytes();
            if (ok() && gui) {
                picture = decodeWithinBudget(png, QSize(), 4);
            }
        }
        string();
        size();
        const quint32 mode = uint32();
        const quint32 state = uint32();
        // An entry without a picture only named a file that could not be
        // read when it was written; there is nothing to restore.
        if (ok() && gui && !picture.isNull() && mode <= QIcon::Selected && state <= QIcon::Off) {
            icon.addPixmap(QPixmap::fromImage(picture), QIcon::Mode(mode), QIcon::State(state));
        }
    }
    return icon;
}

// The scalable icon engine's form: its file names, whether its documents are
// packed, the documents by mode and state, and pixmaps added at fixed sizes.
// The added pixmaps are stepped over (the documents draw every size). Packed
// documents are unpacked here, counting the bytes that come out against the
// picture budget (the size a packed document gives for itself may be false),
// and the engine is then given the unpacked documents alone.
QIcon HxStreamReader::scalableIcon() {
    const int names = count(8);
    for (int i = 0; i < names && ok(); ++i) {
        int32();
        string();
    }
    const qint32 packed = int32();
    const int documentCount = count(8);
    QHash<int, QByteArray> documents;
    for (int i = 0; i < documentCount && ok(); ++i) {
        const qint32 slot = int32();
        QByteArray bytes;
        m_stream >> bytes;
        documents.insert(slot, bytes);
    }
    if (int32() != 0) {
        const int pixmaps = count(8);
        for (int i = 0; i < pixmaps && ok(); ++i) {
            int32();
            if (int32() != 0 && ok()) {
                pngBytes();
            }
        }
    }
    if (!ok() || !hasGuiApplication() || documents.isEmpty()) {
        return QIcon();
    }
    qint64 unpacked = 0;
    for (auto it = documents.begin(); it != documents.end(); ++it) {
        if (packed) {
            QByteArray plain;
            const UnpackResult result = unpackDocument(it.value(), m_pictureBudget - unpacked, &plain);
            if (result == UnpackResult::OverLimit) {
                ++m_picturesLeftOut;
                qCWarning(lcReaderPictures).noquote()
                    << QStringLiteral("scalable icon left out: its documents unpack to more than the %1 bytes left "
                                      "to the file's pictures")
                           .arg(m_pictureBudget);
                return QIcon();
            }
            // A document that does not unpack draws nothing, as in Qt's own reader.
            it.value() = result == UnpackResult::Unpacked ? plain : QByteArray();
        }
        unpacked += it.value().size();
    }
    if (unpacked > m_pictureBudget) {
        ++m_picturesLeftOut;
        qCWarning(lcReaderPictures).noquote()
            << QStringLiteral("scalable icon left out: its %1 bytes of documents exceed the %2 bytes left to the "
                              "file's pictures")
                   .arg(unpacked)
                   .arg(m_pictureBudget);
        return QIcon();
    }
    m_pictureBudget -= unpacked;
    QByteArray form;
    {
        QDataStream out(&form, QIODevice::WriteOnly);
        out.setVersion(m_stream.version());
        out << QStringLiteral("svg") << QHash<int, QString>() << qint32(0) << documents << qint32(0);
    }
    QDataStream in(form);
    in.setVersion(m_stream.version());
    QIcon icon;
    in >> icon;
    return icon;
}

// The packed form is that of qCompress: the unpacked size in four bytes
// (big-endian), then a zlib stream.
HxStreamReader::UnpackResult HxStreamReader::unpackDocument(const QByteArray& packed, qint64 limit,
                                                            QByteArray* plain) {
    if (packed.size() < 4) {
        return UnpackResult::Damaged;
    }
    const hxplatform::Inflated inflated = hxplatform::inflateBounded(packed, 4, 15, limit, false, plain);
    const UnpackResult result = inflated.kind == hxplatform::Inflated::Ended       ? UnpackResult::Unpacked
                                : inflated.kind == hxplatform::Inflated::OverLimit ? UnpackResult::OverLimit
                                                                                   : UnpackResult::Damaged;
    if (result != UnpackResult::Unpacked) {
        plain->clear();
    }
    return result;
}
