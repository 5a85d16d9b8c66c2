#include "reports/CsvWriter.h"

#include "database/IImageStore.h"
#include "platform/BackgroundFile.h"
#include "platform/DiskWriter.h"

#include <QCoreApplication>

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTextCodec>
#include <QTime>

#include <charconv>
#ifdef Q_OS_LINUX
#endif
#include <cmath>
#include <cstring>
#include <utility>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace Csv {

namespace {

// About a megabyte of text per codec call and file write.
constexpr int chunkChars = 1 << 19;
constexpr qsizetype chunkBytes = 1 << 20;

// Room for any number text below: a sign, 17 digits, a point, "e-308" and
// more zeros than the forms ever add.
constexpr int numberRoom = 40;

char* putText(char* at, const char* text, int size) {
    std::memcpy(at, text, size_t(size));
    return at + size;
}

// Zero (of either sign), NaN and infinities as Qt writes them.
char* putSpecial(char* at, double value) {
    if (std::isnan(value)) {
        return putText(at, "nan", 3);
    }
    if (std::isinf(value)) {
        return value < 0 ? putText(at, "-inf", 4) : putText(at, "inf", 3);
    }
    *at = '0';
    return at + 1;
}

// The shortest digits that read back exactly (the same digits Qt's
// shortest form chooses), as a plain decimal from 0.000001 up to below
// 1e21, the range of any price, count or measure a person types; the
// exponent form "d.ddde+XX" only outside it, where plain digits would run
// to hundreds of zeros.
char* putShortest(char* at, double value) {
    if (value == 0 || !std::isfinite(value)) {
        return putSpecial(at, value);
    }
    char scientific[numberRoom];
    const char* end = std::to_chars(scientific, scientific + numberRoom, value, std::chars_format::scientific).ptr;
    const char* mark = static_cast<const char*>(std::memchr(scientific, 'e', size_t(end - scientific)));
    const bool negative = scientific[0] == '-';
    char digits[24];
    int count = 0;
    for (const char* p = scientific + (negative ? 1 : 0); p < mark; ++p) {
        if (*p != '.') {
            digits[count++] = *p;
        }
    }
    int exponent = 0;
    std::from_chars(mark + (mark[1] == '+' ? 2 : 1), end, exponent);
    const int point = exponent + 1; // digits before the decimal point
    if (point <= -6 || point > 21) {
        return putText(at, scientific, int(end - scientific));
    }
    if (negative) {
        *at++ = '-';
    }
    if (point <= 0) {
        *at++ = '0';
        *at++ = '.';
        std::memset(at, '0', size_t(-point));
        return putText(at - point, digits, count);
    }
    if (point < count) {
        at = putText(at, digits, point);
        *at++ = '.';
        return putText(at, digits + point, count - point);
    }
    at = putText(at, digits, count);
    std::memset(at, '0', size_t(point - count));
    return at + (point - count);
}

// Six significant digits in the 'g' layout, as QString::number(value, 'g',
// 6) writes them. The standard formatter rounds a value that lies exactly
// halfway to the even digit, Qt away from zero; such a value has seven
// digits ending in 5 and goes to Qt, as does one that may only seem so.
char* putSixDigits(char* at, double value) {
    if (value == 0 || !std::isfinite(value)) {
        return putSpecial(at, value);
    }
    char scientific[numberRoom];
    const char* end = std::to_chars(scientific, scientific + numberRoom, value, std::chars_format::scientific).ptr;
    const char* mark = static_cast<const char*>(std::memchr(scientific, 'e', size_t(end - scientific)));
    const qsizetype mantissa = (mark - scientific) - (scientific[0] == '-' ? 1 : 0); // "d" or "d.ddd"
    const qsizetype digits = mantissa > 1 ? mantissa - 1 : 1;
    if (digits == 7 && mark[-1] == '5') {
        const QByteArray text = QString::number(value, 'g', 6).toLatin1();
        return putText(at, text.constData(), text.size());
    }
    return std::to_chars(at, at + numberRoom, value, std::chars_format::general, 6).ptr;
}

char* putInteger(char* at, int value) {
    return std::to_chars(at, at + numberRoom, value).ptr;
}

// The most bytes putDoubledUtf8 writes for `chars` UTF-16 units, with the
// two quotes around them.
constexpr qsizetype quotedUtf8Room(qsizetype chars) {
    return 3 * chars + 2;
}

// One unit (or a surrogate pair) at `u` as UTF-8, a quote doubled; returns
// the number of units taken. A surrogate without its partner becomes '?', as the UTF-8
// codec writes it.
int putUtf8Unit(char*& at, const char16_t* u, const char16_t* end) {
    const char16_t c = *u;
    if (c < 0x80) {
        *at++ = char(c);
        if (c == u'"') {
            *at++ = '"';
        }
    } else if (c < 0x800) {
        *at++ = char(0xc0 | (c >> 6));
        *at++ = char(0x80 | (c & 0x3f));
    } else if (c < 0xd800 || c > 0xdfff) {
        *at++ = char(0xe0 | (c >> 12));
        *at++ = char(0x80 | ((c >> 6) & 0x3f));
        *at++ = char(0x80 | (c & 0x3f));
    } else if (c < 0xdc00 && u + 1 < end && u[1] >= 0xdc00 && u[1] <= 0xdfff) {
        const char32_t code = 0x10000 + ((char32_t(c) - 0xd800) << 10) + (char32_t(u[1]) - 0xdc00);
        *at++ = char(0xf0 | (code >> 18));
        *at++ = char(0x80 | ((code >> 12) & 0x3f));
        *at++ = char(0x80 | ((code >> 6) & 0x3f));
        *at++ = char(0x80 | (code & 0x3f));
        return 2;
    } else {
        *at++ = '?';
    }
    return 1;
}

// `text` as UTF-8 with each double quote doubled: the bytes the UTF-8 codec
// gives for the quoted text, without its outer quotes. Runs of plain ASCII
// without quotes go eight units at a time.
char* putDoubledUtf8(char* at, QStringView text) {
    const auto* u = reinterpret_cast<const char16_t*>(text.data());
    const char16_t* end = u + text.size();
#ifdef __SSE2__
    const __m128i quote = _mm_set1_epi16('"');
    const __m128i high = _mm_set1_epi16(short(0xff80));
    const __m128i zero = _mm_setzero_si128();
    while (end - u >= 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u));
        const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(units, high), zero);
        const __m128i plain = _mm_andnot_si128(_mm_cmpeq_epi16(units, quote), ascii);
        const unsigned mask = unsigned(_mm_movemask_epi8(plain));
        // Eight bytes stored even when fewer are plain: the room counts
        // three bytes per unit.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(at), _mm_packus_epi16(units, units));
        if (mask == 0xffff) {
            u += 8;
            at += 8;
            continue;
        }
        const int run = __builtin_ctz(~mask) / 2;
        u += run;
        at += run;
        u += putUtf8Unit(at, u, end);
    }
#endif
    while (u < end) {
        if (*u < 0x80 && *u != u'"') {
            *at++ = char(*u++);
        } else {
            u += putUtf8Unit(at, u, end);
        }
    }
    return at;
}

} // namespace

void appendQuoted(QString& out, QStringView text) {
    out += QLatin1Char('"');
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(QLatin1Char('"')); at >= 0; at = text.indexOf(QLatin1Char('"'), at + 1)) {
        out.append(text.data() + from, int(at + 1 - from));
        out += QLatin1Char('"');
        from = at + 1;
    }
    out.append(text.data() + from, int(text.size() - from));
    out += QLatin1Char('"');
}

QString quoted(const QString& text) {
    QString out;
    out.reserve(text.size() + 2);
    appendQuoted(out, text);
    return out;
}

QString row(const QStringList& cells, const QString& delimiter) {
    QString out;
    for (int i = 0; i < cells.size(); ++i) {
        if (i > 0) {
            out += delimiter;
        }
        appendQuoted(out, cells.at(i));
    }
    out += QLatin1String("\r\n");
    return out;
}

QString numberText(double value) {
    char text[numberRoom];
    return QString::fromLatin1(text, int(putShortest(text, value) - text));
}

QString sixDigitText(double value) {
    char text[numberRoom];
    return QString::fromLatin1(text, int(putSixDigits(text, value) - text));
}

QString timeText(int packed) {
    const int hour = packed >> 16;
    const int minute = (packed >> 8) & 255;
    const int second = packed & 255;
    if (!QTime::isValid(hour, minute, second)) {
        return QString();
    }
    return QString::asprintf("%02d:%02d:%02d", hour, minute, second);
}

namespace {

QString tagsText(const CDataFile::sdtype& def, const QList<int>& ids) {
    QString text;
    for (int id : ids) {
        if (id >= 0 && id < def.values.size()) {
            text += def.values.at(id) + QLatin1String("; ");
        }
    }
    return text;
}

QString dateText(const CDataFile& db, int packed) {
    return CDataFile::dateToString(packed >> 16, (packed >> 8) & 255, packed & 255, db.doc.curSettings.dateFormat);
}

} // namespace

QString cellText(const CDataFile& db, CDataFile::slinedata* record, int n, const CellStyle& style,
                 const std::function<QString(int id)>& imageName) {
    const CDataFile::sdtype& def = db.doc.docHeader.at(n);
    const auto type = CDataFile::EntryTypes(def.type);
    const QString& id = def.fieldId;
    switch (type) {
    case CDataFile::etNumber:
        return numberText(record->getDoubleValue(n, type, id));
    case CDataFile::etInteger:
        return QString::number(record->getIntValue(n, type, id));
    case CDataFile::etDate:
        return dateText(db, record->getIntValue(n, type, id));
    case CDataFile::etString:
    case CDataFile::etText:
    case CDataFile::etCategory:
    case CDataFile::etFixedCategory:
        return record->getStringValue(n, type, id);
    case CDataFile::etImageList: {
        QString text;
        for (const idNameImg& image : record->getListIdNameImg(n, id)) {
            text += (imageName ? imageName(image.id) : QString()) + QLatin1String("\r\n");
        }
        return text;
    }
    case CDataFile::etTags:
        return tagsText(def, record->getListIntValue(n, type, id));
    case CDataFile::etRating:
        return style.ratingMark.repeated(qMax(0, record->getIntValue(n, type, id)));
    case CDataFile::etAuthors:
        return db.fieldToText(record, n, false, false);
    case CDataFile::etIcon: {
        // The icon is a stored picture (0 for none), written as its file name.
        const int picture = record->getIntValue(n, type, id);
        return picture > 0 && imageName ? imageName(picture) : QString();
    }
    case CDataFile::etFormula: {
        const QString result = record->getFormulaStringValue(n, id);
        return result.isEmpty() ? numberText(record->getSdtFormula(n, id).value) : result;
    }
    case CDataFile::etLocation: {
        const CDataFile::SDTLocation loc = record->getStdLocation(n, id);
        return numberText(loc.latitude) + QLatin1String("; ") + numberText(loc.longitude);
    }
    case CDataFile::etTime: {
        const int packed = record->getIntValue(n, type, id);
        return style.packedTime ? QString::number(packed) : timeText(packed);
    }
    default:
        return QString();
    }
}

// ---- images ----

ImageCopier::ImageCopier(IImageStore* store, QString folder, hxplatform::DiskWriter* writer)
    : m_store(store), m_folder(std::move(folder)), m_writer(writer), m_context(std::make_unique<QObject>()) {}

ImageCopier::~ImageCopier() {
    cancel();
}

namespace {

bool sameBytes(const QString& a, const QString& b) {
    QFile fa(a);
    QFile fb(b);
    if (fa.size() != fb.size() || !fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly)) {
        return false;
    }
    while (!fa.atEnd()) {
        if (fa.read(1 << 16) != fb.read(1 << 16)) {
            return false;
        }
    }
    return true;
}

} // namespace

void ImageCopier::failed(const QString& source, const QString& target) {
    qWarning() << "CSV export: could not copy" << source << "to" << target;
    m_notCopied.append(source.isEmpty() ? QFileInfo(target).fileName() : source);
}

QString ImageCopier::copy(int id) {
    const auto known = m_done.constFind(id);
    if (known != m_done.constEnd()) {
        return *known;
    }
    const QString source = m_store ? m_store->getNamebyID(id, false) : QString();
    const QFileInfo info(source);
    QString name = info.fileName();
    m_done.insert(id, name);
    if (!info.isFile()) {
        failed(source, m_folder + name);
        return name;
    }
    // A file of the same name beside the CSV is kept when it is this
    // picture; another picture there, or one this export names already
    // (its copy may be on the way), is never overwritten.
    for (int n = 1; m_given.contains(name) ||
                    (QFileInfo::exists(m_folder + name) && !sameBytes(source, m_folder + name));
         ++n) {
        name = info.completeBaseName() + QLatin1Char('-') + QString::number(n) + QLatin1Char('.') + info.suffix();
    }
    m_done.insert(id, name);
    m_given.insert(name);
    const QString target = m_folder + name;
    if (QFileInfo::exists(target)) {
        return name;
    }
    if (!m_writer) {
        if (QFile::copy(source, target)) {
            m_copies.append(target);
        } else {
            failed(source, target);
        }
        return name;
    }
    // The bytes reach the disk with the rest of the folder's files; the
    // export flushes none of them on its own.
    auto job = std::make_shared<quint64>(0);
    *job = m_writer->copyFile(source, target, hxplatform::DiskWriter::Flush::Later, m_context.get(),
                              [this, job, source, target](const hxplatform::DiskOutcome& outcome) {
                                  m_outstanding.remove(*job);
                                  if (outcome.ok) {
                                      m_copies.append(target);
                                  } else if (!outcome.cancelled) {
                                      qWarning() << "CSV export:" << outcome.errorString;
                                      failed(source, target);
                                  }
                              });
    m_outstanding.insert(*job);
    return name;
}

void ImageCopier::turnEvents() {
    if (!m_outstanding.isEmpty()) {
        // The writer's answer is an event: this returns with it at the latest.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

void ImageCopier::cancel() {
    if (!m_writer) {
        return;
    }
    for (const quint64 job : QSet<quint64>(m_outstanding)) {
        m_writer->cancel(job);
    }
}

void ImageCopier::removeCopies(const std::function<void(int removed, int total)>& paced) {
    cancel();
    // A copy under way when cancelled may have been put in place just
    // before: its answer says so, and it is removed with the others.
    while (!m_outstanding.isEmpty()) {
        turnEvents();
    }
    const QStringList copies = std::exchange(m_copies, {});
    m_done.clear();
    m_given.clear();
    if (m_writer) {
        removeByWriter(copies, paced);
    } else {
        removeHere(copies, paced);
    }
    if (paced) {
        paced(copies.size(), copies.size());
    }
}

void ImageCopier::removeHere(const QStringList& copies, const std::function<void(int removed, int total)>& paced) {
    // A removal takes from microseconds to milliseconds by the disk and its
    // load, so the caller's turns are spaced by time as well as by count.
    QElapsedTimer sinceTurn;
    sinceTurn.start();
    int sinceCall = 0;
    for (int i = 0; i < copies.size(); ++i) {
        if (m_remove) {
            m_remove(copies.at(i));
        } else {
            QFile::remove(copies.at(i));
        }
        if (paced && (++sinceCall >= kRemovePace || sinceTurn.elapsed() >= kRemovePaceMs)) {
            paced(i + 1, copies.size());
            sinceCall = 0;
            sinceTurn.restart();
        }
    }
}

void ImageCopier::removeByWriter(const QStringList& copies,
                                 const std::function<void(int removed, int total)>& paced) {
    int removed = 0;
    for (const QString& path : copies) {
        m_writer->remove(path, m_context.get(), [&removed](const hxplatform::DiskOutcome&) { ++removed; });
    }
    QElapsedTimer sinceTurn;
    sinceTurn.start();
    int calledAt = 0;
    while (removed < copies.size()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (paced && (removed - calledAt >= kRemovePace || sinceTurn.elapsed() >= kRemovePaceMs)) {
            paced(removed, copies.size());
            calledAt = removed;
            sinceTurn.restart();
        }
    }
}

// ---- the file ----

Writer::Writer(const QString& path, const QString& codecName, const QString& delimiter)
    : m_path(path), m_delimiter(delimiter) {
    m_codec = QTextCodec::codecForName(codecName.toLatin1());
    if (!m_codec) {
        m_codec = QTextCodec::codecForName("UTF-8");
    }
    m_utf8 = m_codec->mibEnum() == 106;
    // IgnoreHeader: no byte-order mark; "UTF-16" then writes the machine's order.
    m_encoder.reset(m_codec->makeEncoder(QTextCodec::IgnoreHeader));
    // Reserved, so emptying it after each piece keeps the memory.
    m_pending.reserve(chunkChars + 4096);
    m_bytes.resize(int(chunkBytes + 64 * 1024));
    m_bytesAt = m_bytes.data();
    m_bytesEnd = m_bytesAt + m_bytes.size();
}

Writer::~Writer() = default;

bool Writer::open() {
    m_file = std::make_unique<hxplatform::BackgroundFile>(m_path);
    if (!m_file->open()) {
        m_error = m_file->errorString();
        m_failed = true;
        return false;
    }
    return true;
}

bool Writer::writeRow(const QStringList& cells) {
    if (m_failed) {
        return false;
    }
    for (int i = 0; i < cells.size(); ++i) {
        if (i > 0) {
            m_pending += m_delimiter;
        }
        appendQuoted(m_pending, cells.at(i));
    }
    m_pending += QLatin1String("\r\n");
    return endRow();
}

bool Writer::endRow() {
    if (m_failed) {
        return false;
    }
    return (m_pending.size() < chunkChars && m_bytesAt - m_bytes.constData() < chunkBytes) || flush();
}

void Writer::reserveBytes(qsizetype bytes) {
    if (m_bytesEnd - m_bytesAt >= bytes) {
        return;
    }
    writeBytes();
    if (m_bytes.size() < bytes) {
        m_bytes.resize(int(qMax(bytes, chunkBytes + 64 * 1024)));
    }
    m_bytesAt = m_bytes.data();
    m_bytesEnd = m_bytesAt + m_bytes.size();
}

void Writer::encodePending() {
    if (m_pending.isEmpty()) {
        return;
    }
    const QByteArray bytes = m_encoder->fromUnicode(m_pending.constData(), m_pending.size());
    m_pending.resize(0); // keeps the capacity for the next rows
    reserveBytes(bytes.size());
    m_bytesAt = putText(m_bytesAt, bytes.constData(), bytes.size());
}

char* Writer::makeRoom(qsizetype bytes) {
    encodePending();
    reserveBytes(bytes);
    return m_bytesAt;
}

bool Writer::writeBytes() {
    const qint64 size = m_bytesAt - m_bytes.constData();
    m_bytesAt = m_bytes.data();
    if (size == 0 || m_failed) {
        return !m_failed;
    }
    // A copy: the buffer is filled again while the writer writes this one.
    if (!m_file || !m_file->write(QByteArray(m_bytes.constData(), int(size)))) {
        return fail();
    }
    // A disk slower than the rows has at most a few megabytes waiting for it.
    while (m_file->behind()) {
        m_file->turnEvents();
    }
    return true;
}

bool Writer::fail() {
    m_error = m_file ? m_file->errorString() : QString();
    m_failed = true;
    m_file.reset(); // its temporary goes with it
    return false;
}

bool Writer::flush() {
    encodePending();
    return writeBytes();
}

bool Writer::commit() {
    if (m_failed || !flush()) {
        return false;
    }
    m_file->finish();
    while (!m_file->finished()) {
        m_file->turnEvents();
    }
    if (!m_file->placed()) {
        return fail();
    }
    return true;
}

// ---- the export ----

Exporter::Exporter(CDataFile* db, IImageStore* store) : m_db(db), m_store(store) {}

QStringList Exporter::idRow() const {
    QStringList cells;
    for (int i = 0; i < m_db->doc.docHeader.size(); ++i) {
        cells << m_db->doc.getFieldName(i);
    }
    return cells;
}

QStringList Exporter::captionRow() const {
    QStringList cells;
    for (const CDataFile::sdtype& def : m_db->doc.docHeader) {
        cells << def.caption;
    }
    return cells;
}

QStringList Exporter::recordRow(CDataFile::slinedata* record, ImageCopier& images) const {
    QStringList cells;
    const int n = m_db->doc.docHeader.size();
    cells.reserve(n);
    const auto imageName = [&images](int id) { return images.copy(id); };
    for (int j = 0; j < n; ++j) {
        cells << cellText(*m_db, record, j, m_style, imageName);
    }
    return cells;
}

namespace {

bool isStringBase(int type) {
    return type == CDataFile::etString || type == CDataFile::etText || type == CDataFile::etCategory ||
           type == CDataFile::etFixedCategory;
}

// The records, their field lists and their values lie scattered over the
// heap, and each is reached only through the one before: without these
// hints most of an export's time goes to waiting for memory. Each record
// is prepared in steps, some records ahead of the row being made: its
// place in the record list, the record, its field list, its holders, then
// the blocks its holders point to (texts, tag and picture lists).
class Prefetcher {
public:
    Prefetcher(const CDataFile& db, const QVector<int>* indexes) : m_records(db.doc.records), m_indexes(indexes) {
        m_count = indexes ? indexes->size() : m_records.size();
        const QVector<CDataFile::sdtype>& header = db.doc.docHeader;
        for (int n = 0; n < header.size(); ++n) {
            const int type = header.at(n).type;
            if (isStringBase(type) || type == CDataFile::etTags || type == CDataFile::etImageList ||
                type == CDataFile::etFormula) {
                m_blocks.append({n, type});
            }
        }
    }

    int count() const { return m_count; }

    CDataFile::slinedata* recordAt(int i) const {
        const int index = i < m_count ? (m_indexes ? m_indexes->at(i) : i) : -1;
        return index >= 0 && index < m_records.size() ? m_records.at(index) : nullptr;
    }

    // Called before row i is made.
    void ahead(int i) const {
        if (i + slotAhead < m_count) {
            const int slot = m_indexes ? m_indexes->at(i + slotAhead) : i + slotAhead;
            if (slot >= 0 && slot < m_records.size()) {
                __builtin_prefetch(m_records.constData() + slot);
            }
        }
        // Records lie on pages of their own: the page-table look-ups of a
        // few records asked together run at the same time.
        if (i % recordBatch == 0) {
            for (int k = 0; k < recordBatch; ++k) {
                if (const CDataFile::slinedata* record = recordAt(i + recordAhead + k)) {
                    __builtin_prefetch(record);
                }
            }
        }
        if (const CDataFile::slinedata* record = recordAt(i + listAhead)) {
            const char* list = reinterpret_cast<const char*>(record->fields.constData());
            const int bytes = record->fields.size() * int(sizeof(void*));
            for (int at = 0; at < bytes; at += 64) {
                __builtin_prefetch(list + at);
            }
        }
        if (const CDataFile::slinedata* record = recordAt(i + holdersAhead)) {
            for (const CDataFile::SDT_ClassName* holder : record->fields) {
                __builtin_prefetch(holder);
            }
        }
        if (const CDataFile::slinedata* record = recordAt(i + blocksAhead)) {
            for (const Block& block : m_blocks) {
                const auto* holder = block.n < record->fields.size() ? record->fields.at(block.n) : nullptr;
                if (holder && holder->type == block.type) {
                    prefetchBlock(holder);
                }
            }
        }
    }

private:
    static constexpr int slotAhead = 32;
    static constexpr int recordAhead = 16;
    static constexpr int recordBatch = 8;
    static constexpr int listAhead = 12;
    static constexpr int holdersAhead = 8;
    static constexpr int blocksAhead = 4;

    struct Block {
        int n;
        int type;
    };

    static void prefetchLines(const void* block) {
        __builtin_prefetch(block);
        __builtin_prefetch(static_cast<const char*>(block) + 64);
    }
    // The address of a text's or a list's shared block, read without
    // touching the block: a QString holds its block through data_ptr(), a
    // QList is nothing but the pointer to its block.
    static void prefetchShared(const QString& text) { prefetchLines(const_cast<QString&>(text).data_ptr()); }
    template <class T>
    static void prefetchShared(const QList<T>& list) {
        static_assert(sizeof(list) == sizeof(void*), "a QList is one pointer");
        const void* block = nullptr;
        std::memcpy(&block, static_cast<const void*>(&list), sizeof(block));
        prefetchLines(block);
    }

    static void prefetchBlock(const CDataFile::SDT_ClassName* holder) {
        switch (holder->type) {
        case CDataFile::etTags:
            prefetchShared(static_cast<const CDataFile::SDTCategorySet*>(holder)->listInt);
            return;
        case CDataFile::etImageList:
            prefetchShared(static_cast<const CDataFile::SDTImageList*>(holder)->listIdNameImg);
            return;
        case CDataFile::etFormula:
            prefetchShared(static_cast<const CDataFile::SDTFormula*>(holder)->stringValue);
            return;
        default:
            prefetchShared(static_cast<const CDataFile::SDTStringBase*>(holder)->value);
            return;
        }
    }

    const QVector<CDataFile::slinedata*>& m_records;
    const QVector<int>* m_indexes;
    int m_count = 0;
    QVector<Block> m_blocks;
};

// Record rows appended as text to the writer's pending text, which the
// writer encodes with its codec: every codec.
class TextOut {
public:
    // A ready text: the delimiter, or a cell's text with its quotes doubled.
    using Piece = QString;
    explicit TextOut(Writer& writer) : m_text(writer.pending()) {}
    Piece piece(QStringView text) const { return text.toString(); }
    // The text with its quotes doubled, without the outer quotes.
    Piece doubled(QStringView text) const {
        QString piece;
        appendQuoted(piece, text);
        return piece.mid(1, piece.size() - 2);
    }
    void put(const Piece& piece) { m_text += piece; }
    void quoted(QStringView text) { appendQuoted(m_text, text); }
    void mark() { m_text += QLatin1Char('"'); }
    void number(double value) { putNumber(value, putShortest); }
    void integer(int value) {
        char text[numberRoom];
        m_text += QLatin1String(text, int(putInteger(text, value) - text));
    }
    void endLine() { m_text += QLatin1String("\r\n"); }

private:
    void putNumber(double value, char* (*put)(char*, double)) {
        char text[numberRoom];
        m_text += QLatin1String(text, int(put(text, value) - text));
    }
    QString& m_text;
};

// Record rows written as UTF-8 straight into the writer's bytes: the same
// bytes the UTF-8 codec gives for the rows' text, without a text between.
class Utf8Out {
public:
    // A ready text's place in the pool of encoded pieces.
    struct Piece {
        int offset = 0;
        int size = 0;
    };
    explicit Utf8Out(Writer& writer) : m_writer(writer) { m_pool.fill('\0', slack); }
    Piece piece(QStringView text) { return add(text.toUtf8()); }
    Piece doubled(QStringView text) {
        QByteArray bytes(int(quotedUtf8Room(text.size())), Qt::Uninitialized);
        bytes.truncate(int(putDoubledUtf8(bytes.data(), text) - bytes.constData()));
        return add(bytes);
    }
    // Short pieces are copied as one block of `slack` bytes (the pool and
    // the room asked for reach that far), without a call per piece.
    void put(const Piece& piece) {
        char* at = m_writer.room(piece.size + slack);
        const char* from = m_pool.constData() + piece.offset;
        if (piece.size <= slack) {
            std::memcpy(at, from, slack);
        } else {
            std::memcpy(at, from, size_t(piece.size));
        }
        m_writer.wrote(at + piece.size);
    }
    void quoted(QStringView text) {
        char* at = m_writer.room(quotedUtf8Room(text.size()));
        *at++ = '"';
        at = putDoubledUtf8(at, text);
        *at++ = '"';
        m_writer.wrote(at);
    }
    void mark() {
        char* at = m_writer.room(1);
        *at = '"';
        m_writer.wrote(at + 1);
    }
    void number(double value) { m_writer.wrote(putShortest(m_writer.room(numberRoom), value)); }
    void integer(int value) { m_writer.wrote(putInteger(m_writer.room(numberRoom), value)); }
    void endLine() {
        char* at = m_writer.room(2);
        at[0] = '\r';
        at[1] = '\n';
        m_writer.wrote(at + 2);
    }

private:
    static constexpr int slack = 32;

    Piece add(const QByteArray& bytes) {
        const Piece piece{m_pool.size() - slack, bytes.size()};
        m_pool.resize(piece.offset);
        m_pool += bytes;
        m_pool.append(slack, '\0');
        return piece;
    }

    Writer& m_writer;
    QByteArray m_pool; // the pieces one after the other, then `slack` zeros
};

// Ready pieces by an int key (a packed date, an image id): an open table
// without a node per entry, since it is asked once or twice per row.
template <class Piece>
class PieceCache {
public:
    PieceCache() : m_slots(256) {}

    // The piece of `key`, made by make() the first time.
    template <class Make>
    const Piece& get(int key, Make make) {
        for (int at = slotOf(key);; at = (at + 1) & (m_slots.size() - 1)) {
            Slot& slot = m_slots[at];
            if (slot.used && slot.key == key) {
                return slot.piece;
            }
            if (!slot.used) {
                if (2 * (m_count + 1) > m_slots.size()) {
                    grow();
                    return get(key, make);
                }
                slot = Slot{key, true, make()};
                ++m_count;
                return slot.piece;
            }
        }
    }

private:
    struct Slot {
        int key = 0;
        bool used = false;
        Piece piece;
    };

    int slotOf(int key) const { return int((quint32(key) * 2654435761u) >> 8) & (m_slots.size() - 1); }

    void grow() {
        QVector<Slot> old(m_slots.size() * 2);
        old.swap(m_slots);
        for (const Slot& slot : qAsConst(old)) {
            if (slot.used) {
                int at = slotOf(slot.key);
                while (m_slots.at(at).used) {
                    at = (at + 1) & (m_slots.size() - 1);
                }
                m_slots[at] = slot;
            }
        }
    }

    QVector<Slot> m_slots; // a power of two long, at most half used
    int m_count = 0;
};

} // namespace

// Appends the rows of records to the file: the same cells as cellText(),
// without a list and a string per cell. A holder found at its own position
// is read directly; the texts that repeat from record to record (dates,
// ratings, tags, image names) are made once, and numbers are never
// scanned for quotes. A record laid out otherwise goes through cellText().
template <class Out>
class Exporter::RowMaker {
public:
    using Piece = typename Out::Piece;

    RowMaker(const CDataFile& db, const CellStyle& style, ImageCopier& images, const QString& delimiter, Out& out)
        : m_db(db), m_style(style), m_images(images), m_out(out), m_delimiter(out.piece(delimiter)),
          m_separator(out.piece(QStringLiteral("; "))) {
        const QVector<CDataFile::sdtype>& header = db.doc.docHeader;
        m_columns.reserve(header.size());
        for (int n = 0; n < header.size(); ++n) {
            const auto type = CDataFile::EntryTypes(header.at(n).type);
            // Code 12 has empty cells whatever the record holds.
            const bool empty = type == CDataFile::etType12;
            Column column{n, type, &header.at(n).fieldId, empty, {}};
            if (type == CDataFile::etTags) {
                for (const QString& value : header.at(n).values) {
                    column.tags.append(out.doubled(value + QLatin1String("; ")));
                }
            }
            m_columns.append(std::move(column));
        }
    }

    void append(CDataFile::slinedata* record) {
        for (int n = 0; n < m_columns.size(); ++n) {
            if (n > 0) {
                m_out.put(m_delimiter);
            }
            appendCell(record, m_columns.at(n));
        }
        m_out.endLine();
    }

private:
    struct Column {
        int n;
        CDataFile::EntryTypes type;
        const QString* id;
        bool empty;
        QVector<Piece> tags; // each tag's text and separator, quotes doubled
    };

    // The holder at the field's own position when it is the field's.
    static const CDataFile::SDT_ClassName* holderAt(const CDataFile::slinedata* record, const Column& column) {
        if (column.n >= record->fields.size()) {
            return nullptr;
        }
        const CDataFile::SDT_ClassName* holder = record->fields.at(column.n);
        if (!holder || holder->type != column.type) {
            return nullptr;
        }
        const QString& id = *column.id;
        return id.isEmpty() || holder->fieldName.constData() == id.constData() || holder->fieldName == id ? holder
                                                                                                          : nullptr;
    }

    void appendCell(CDataFile::slinedata* record, const Column& column);
    void appendTags(const Column& column, const QList<int>& tags);
    void appendImages(const QList<idNameImg>& images);
    void appendRating(int stars);
    void appendDate(int packed);
    void appendOther(CDataFile::slinedata* record, const Column& column);

    const CDataFile& m_db;
    const CellStyle& m_style;
    ImageCopier& m_images;
    Out& m_out;
    const Piece m_delimiter;
    const Piece m_separator;
    QVector<Column> m_columns;
    PieceCache<Piece> m_dates;
    PieceCache<Piece> m_imageNames;
    QVector<Piece> m_ratings;
};

template <class Out>
void Exporter::RowMaker<Out>::appendCell(CDataFile::slinedata* record, const Column& column) {
    if (column.empty) {
        m_out.mark();
        m_out.mark();
        return;
    }
    const CDataFile::SDT_ClassName* holder = holderAt(record, column);
    if (!holder) {
        appendOther(record, column);
        return;
    }
    switch (column.type) {
    case CDataFile::etString:
    case CDataFile::etText:
    case CDataFile::etCategory:
    case CDataFile::etFixedCategory:
        m_out.quoted(static_cast<const CDataFile::SDTStringBase*>(holder)->value);
        return;
    case CDataFile::etNumber:
        m_out.mark();
        m_out.number(static_cast<const CDataFile::SDTNumber*>(holder)->value);
        m_out.mark();
        return;
    case CDataFile::etInteger:
        m_out.mark();
        m_out.integer(static_cast<const CDataFile::SDTInteger*>(holder)->value);
        m_out.mark();
        return;
    case CDataFile::etDate:
        appendDate(static_cast<const CDataFile::SDTInteger*>(holder)->value);
        return;
    case CDataFile::etRating:
        appendRating(static_cast<const CDataFile::SDTInteger*>(holder)->value);
        return;
    case CDataFile::etTime:
        if (!m_style.packedTime) {
            break;
        }
        m_out.mark();
        m_out.integer(static_cast<const CDataFile::SDTInteger*>(holder)->value);
        m_out.mark();
        return;
    case CDataFile::etTags:
        appendTags(column, static_cast<const CDataFile::SDTCategorySet*>(holder)->listInt);
        return;
    case CDataFile::etImageList:
        appendImages(static_cast<const CDataFile::SDTImageList*>(holder)->listIdNameImg);
        return;
    case CDataFile::etLocation: {
        const auto* location = static_cast<const CDataFile::SDTLocation*>(holder);
        m_out.mark();
        m_out.number(location->latitude);
        m_out.put(m_separator);
        m_out.number(location->longitude);
        m_out.mark();
        return;
    }
    case CDataFile::etFormula: {
        // The text result when there is one, else the number read back exactly.
        const auto* formula = static_cast<const CDataFile::SDTFormula*>(holder);
        if (!formula->stringValue.isEmpty()) {
            m_out.quoted(formula->stringValue);
            return;
        }
        m_out.mark();
        m_out.number(formula->value);
        m_out.mark();
        return;
    }
    default:
        break;
    }
    appendOther(record, column);
}

template <class Out>
void Exporter::RowMaker<Out>::appendOther(CDataFile::slinedata* record, const Column& column) {
    const auto imageName = [this](int id) { return m_images.copy(id); };
    m_out.quoted(cellText(m_db, record, column.n, m_style, imageName));
}

template <class Out>
void Exporter::RowMaker<Out>::appendDate(int packed) {
    const Piece& date = m_dates.get(packed, [&] { return m_out.doubled(dateText(m_db, packed)); });
    m_out.mark();
    m_out.put(date);
    m_out.mark();
}

template <class Out>
void Exporter::RowMaker<Out>::appendRating(int stars) {
    stars = qMax(0, stars);
    if (stars >= 1000) { // no cache for values past any scale
        m_out.quoted(m_style.ratingMark.repeated(stars));
        return;
    }
    while (m_ratings.size() <= stars) {
        m_ratings.append(m_out.doubled(m_style.ratingMark.repeated(m_ratings.size())));
    }
    m_out.mark();
    m_out.put(m_ratings.at(stars));
    m_out.mark();
}

template <class Out>
void Exporter::RowMaker<Out>::appendTags(const Column& column, const QList<int>& tags) {
    m_out.mark();
    for (const int tag : tags) {
        if (tag >= 0 && tag < column.tags.size()) {
            m_out.put(column.tags.at(tag));
        }
    }
    m_out.mark();
}

template <class Out>
void Exporter::RowMaker<Out>::appendImages(const QList<idNameImg>& images) {
    m_out.mark();
    for (const idNameImg& image : images) {
        m_out.put(m_imageNames.get(image.id, [&] {
            return m_out.doubled(m_images.copy(image.id) + QLatin1String("\r\n"));
        }));
    }
    m_out.mark();
}

template <class Out>
bool Exporter::writeRecords(Out& out, Writer& writer, ImageCopier& images, const QString& delimiter,
                            const QVector<int>* indexes) {
    RowMaker<Out> maker(*m_db, m_style, images, delimiter, out);
    const Prefetcher prefetcher(*m_db, indexes);
    for (int i = 0; i < prefetcher.count(); ++i) {
        prefetcher.ahead(i);
        CDataFile::slinedata* record = prefetcher.recordAt(i);
        if (!record) {
            continue;
        }
        maker.append(record);
        if (!writer.endRow()) {
            break;
        }
        if (m_progress && !m_progress(i + 1)) {
            return false;
        }
        if (images.outstanding() > kCopiesAhead && !awaitCopies(images, kCopiesAhead, i + 1)) {
            return false;
        }
    }
    return awaitCopies(images, 0, prefetcher.count());
}

bool Exporter::awaitCopies(ImageCopier& images, int ahead, int written) {
    while (images.outstanding() > ahead) {
        images.turnEvents();
        if (m_progress && !m_progress(written)) {
            return false;
        }
    }
    return true;
}

bool Exporter::write(const QString& path, const QString& codecName, const QString& delimiter,
                     const QVector<int>* indexes) {
    m_error.clear();
    m_notCopied.clear();
    m_stopped = false;
    Writer writer(path, codecName, delimiter);
    if (!writer.open()) {
        m_error = path + QLatin1String(": ") + writer.errorString();
        return false;
    }
    const QStringList ids = idRow();
    for (const QString& id : ids) {
        qDebug() << "Export" << id;
    }
    writer.writeRow(ids);
    writer.writeRow(captionRow());

    ImageCopier images(m_store, QFileInfo(path).absolutePath() + QLatin1Char('/'), m_writer);
    if (writer.writesUtf8()) {
        Utf8Out out(writer);
        m_stopped = !writeRecords(out, writer, images, delimiter, indexes);
    } else {
        TextOut out(writer);
        m_stopped = !writeRecords(out, writer, images, delimiter, indexes);
    }
    if (m_stopped) {
        // The writer's temporary file goes with it, uncommitted.
        images.removeCopies(m_undo);
        return true;
    }
    m_notCopied = images.notCopied();
    if (!writer.commit()) {
        m_error = path + QLatin1String(": ") + writer.errorString();
        return false;
    }
    return true;
}

} // namespace Csv
