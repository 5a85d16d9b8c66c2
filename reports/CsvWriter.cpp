#include "reports/CsvWriter.h"

#include "database/IImageStore.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTextCodec>

namespace Csv {

namespace {

// About a megabyte of text per codec call and file write.
constexpr int chunkChars = 1 << 19;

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
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString timeText(int packed) {
    return QString::asprintf("%02d:%02d:%02d", packed >> 16, (packed >> 8) & 255, packed & 255);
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
        return db.doc.docType == 100 ? db.fieldToText(record, n, false, false) : QString();
    case CDataFile::etFormula:
        return db.fieldToText(record, n, false, false);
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

ImageCopier::ImageCopier(IImageStore* store, QString folder) : m_store(store), m_folder(std::move(folder)) {}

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

QString ImageCopier::copy(int id) {
    const auto known = m_done.constFind(id);
    if (known != m_done.constEnd()) {
        return *known;
    }
    const QString source = m_store ? m_store->getNamebyID(id, false) : QString();
    const QFileInfo info(source);
    QString name = info.fileName();
    if (QFileInfo::exists(source)) {
        // A file of the same name beside the CSV is kept when it is this
        // picture; another picture there is never overwritten.
        for (int n = 1; QFileInfo::exists(m_folder + name) && !sameBytes(source, m_folder + name); ++n) {
            name = info.completeBaseName() + QLatin1Char('-') + QString::number(n) + QLatin1Char('.') +
                   info.suffix();
        }
        if (!QFileInfo::exists(m_folder + name) && !QFile::copy(source, m_folder + name)) {
            qWarning() << "CSV export: could not copy" << source << "to" << m_folder + name;
        }
    }
    m_done.insert(id, name);
    return name;
}

// ---- the file ----

Writer::Writer(const QString& path, const QString& codecName, const QString& delimiter)
    : m_file(path), m_delimiter(delimiter) {
    m_codec = QTextCodec::codecForName(codecName.toLatin1());
    if (!m_codec) {
        m_codec = QTextCodec::codecForName("UTF-8");
    }
    // IgnoreHeader: no byte-order mark; "UTF-16" then writes the machine's order.
    m_encoder.reset(m_codec->makeEncoder(QTextCodec::IgnoreHeader));
    // Reserved, so emptying it after each piece keeps the memory.
    m_pending.reserve(chunkChars + 4096);
}

Writer::~Writer() = default;

bool Writer::open() {
    if (!m_file.open(QIODevice::WriteOnly)) {
        m_error = m_file.errorString();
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
    return m_pending.size() < chunkChars || flush();
}

bool Writer::flush() {
    const QByteArray bytes = m_encoder->fromUnicode(m_pending.constData(), m_pending.size());
    m_pending.resize(0); // keeps the capacity for the next rows
    if (m_file.write(bytes) != bytes.size()) {
        m_error = m_file.errorString();
        m_failed = true;
        m_file.cancelWriting();
        return false;
    }
    return true;
}

bool Writer::commit() {
    if (m_failed || !flush()) {
        return false;
    }
    if (!m_file.commit()) {
        m_error = m_file.errorString();
        m_failed = true;
        return false;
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

// The records, their field lists and their values lie scattered over the
// heap, and each is reached only through the one before: without these
// hints most of an export's time goes to waiting for memory. Each record
// is prepared in three steps, a few records ahead of the row being made.
void prefetchAhead(const CDataFile::slinedata* far, const CDataFile::slinedata* nearer,
                   const CDataFile::slinedata* next) {
    if (far) {
        __builtin_prefetch(far);
    }
    if (nearer) {
        const char* list = reinterpret_cast<const char*>(nearer->fields.constData());
        const int bytes = nearer->fields.size() * int(sizeof(void*));
        for (int at = 0; at < bytes; at += 64) {
            __builtin_prefetch(list + at);
        }
    }
    if (next) {
        for (const CDataFile::SDT_ClassName* holder : next->fields) {
            __builtin_prefetch(holder);
        }
    }
}

} // namespace

// Appends the rows of records straight to the writer's pending text: the
// same cells as cellText(), without a list and a string per cell, and with
// the texts that repeat from record to record (dates, ratings) made once.
class Exporter::RowMaker {
public:
    RowMaker(const CDataFile& db, const CellStyle& style, ImageCopier& images, const QString& delimiter)
        : m_db(db), m_style(style), m_images(images), m_delimiter(delimiter) {
        m_scratch.reserve(256); // reserved, so resize(0) keeps the memory
    }

    void append(QString& out, CDataFile::slinedata* record) {
        const int count = m_db.doc.docHeader.size();
        for (int n = 0; n < count; ++n) {
            if (n > 0) {
                out += m_delimiter;
            }
            appendCell(out, record, n);
        }
        out += QLatin1String("\r\n");
    }

private:
    void appendCell(QString& out, CDataFile::slinedata* record, int n);
    const QString& dateCell(int packed);
    const QString& ratingCell(int stars);

    const CDataFile& m_db;
    const CellStyle& m_style;
    ImageCopier& m_images;
    const QString& m_delimiter;
    QHash<int, QString> m_dates;
    QVector<QString> m_ratings;
    QString m_scratch;
};

const QString& Exporter::RowMaker::dateCell(int packed) {
    auto known = m_dates.find(packed);
    if (known == m_dates.end()) {
        known = m_dates.insert(packed, dateText(m_db, packed));
    }
    return *known;
}

const QString& Exporter::RowMaker::ratingCell(int stars) {
    stars = qMax(0, stars);
    if (stars >= 1000) { // no cache for values past any scale
        m_scratch = m_style.ratingMark.repeated(stars);
        return m_scratch;
    }
    while (m_ratings.size() <= stars) {
        m_ratings.append(m_style.ratingMark.repeated(m_ratings.size()));
    }
    return m_ratings.at(stars);
}

void Exporter::RowMaker::appendCell(QString& out, CDataFile::slinedata* record, int n) {
    const CDataFile::sdtype& def = m_db.doc.docHeader.at(n);
    const auto type = CDataFile::EntryTypes(def.type);
    const QString& id = def.fieldId;
    switch (type) {
    case CDataFile::etString:
    case CDataFile::etText:
    case CDataFile::etCategory:
    case CDataFile::etFixedCategory: {
        const auto* holder = static_cast<const CDataFile::SDTStringBase*>(record->getFieldExt(n, type, id));
        appendQuoted(out, holder ? QStringView(holder->value) : QStringView());
        return;
    }
    case CDataFile::etDate:
        appendQuoted(out, dateCell(record->getIntValue(n, type, id)));
        return;
    case CDataFile::etRating:
        appendQuoted(out, ratingCell(record->getIntValue(n, type, id)));
        return;
    case CDataFile::etTags: {
        const auto* holder = static_cast<const CDataFile::SDTCategorySet*>(record->getFieldExt(n, type, id));
        m_scratch.resize(0);
        for (const int tag : holder ? holder->listInt : QList<int>()) {
            if (tag >= 0 && tag < def.values.size()) {
                m_scratch += def.values.at(tag);
                m_scratch += QLatin1String("; ");
            }
        }
        appendQuoted(out, m_scratch);
        return;
    }
    case CDataFile::etImageList: {
        const auto* holder = static_cast<const CDataFile::SDTImageList*>(record->getFieldExt(n, type, id));
        m_scratch.resize(0);
        for (const idNameImg& image : holder ? holder->listIdNameImg : QList<idNameImg>()) {
            m_scratch += m_images.copy(image.id);
            m_scratch += QLatin1String("\r\n");
        }
        appendQuoted(out, m_scratch);
        return;
    }
    case CDataFile::etLocation: {
        const auto* holder = static_cast<const CDataFile::SDTLocation*>(record->getFieldExt(n, type, id));
        const double latitude = holder ? holder->latitude : 0.0;
        const double longitude = holder ? holder->longitude : 0.0;
        out += QLatin1Char('"');
        out += numberText(latitude);
        out += QLatin1String("; ");
        out += numberText(longitude);
        out += QLatin1Char('"');
        return;
    }
    default:
        // Numbers, integers, times and the rest: texts without quotes, or
        // rare enough to go through cellText.
        appendQuoted(out, cellText(m_db, record, n, m_style, {}));
        return;
    }
}

bool Exporter::write(const QString& path, const QString& codecName, const QString& delimiter,
                     const QVector<int>* indexes) {
    m_error.clear();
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

    ImageCopier images(m_store, QFileInfo(path).absolutePath() + QLatin1Char('/'));
    RowMaker maker(*m_db, m_style, images, delimiter);
    const QVector<CDataFile::slinedata*>& records = m_db->doc.records;
    const int count = indexes ? indexes->size() : records.size();
    const auto recordAt = [&](int i) -> CDataFile::slinedata* {
        const int index = i < count ? (indexes ? indexes->at(i) : i) : -1;
        return index >= 0 && index < records.size() ? records.at(index) : nullptr;
    };
    for (int i = 0; i < count; ++i) {
        prefetchAhead(recordAt(i + 12), recordAt(i + 8), recordAt(i + 4));
        CDataFile::slinedata* record = recordAt(i);
        if (!record) {
            continue;
        }
        maker.append(writer.pending(), record);
        if (!writer.endRow()) {
            break;
        }
        if (m_progress && !m_progress(i + 1)) {
            break;
        }
    }
    if (!writer.commit()) {
        m_error = path + QLatin1String(": ") + writer.errorString();
        return false;
    }
    return true;
}

} // namespace Csv
