#include "reports/CsvWriter.h"

#include "database/IImageStore.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTextCodec>

namespace Csv {

QString quoted(const QString& text) {
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        if (c == QLatin1Char('"')) {
            out += QLatin1Char('"');
        }
        out += c;
    }
    out += QLatin1Char('"');
    return out;
}

QString row(const QStringList& cells, const QString& delimiter) {
    QString out;
    for (int i = 0; i < cells.size(); ++i) {
        if (i > 0) {
            out += delimiter;
        }
        out += quoted(cells.at(i));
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
    const QByteArray bytes = m_encoder->fromUnicode(row(cells, m_delimiter));
    if (m_file.write(bytes) != bytes.size()) {
        m_error = m_file.errorString();
        m_failed = true;
        m_file.cancelWriting();
        return false;
    }
    return true;
}

bool Writer::commit() {
    if (m_failed) {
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
    const QVector<CDataFile::slinedata*>& records = m_db->doc.records;
    const int count = indexes ? indexes->size() : records.size();
    for (int i = 0; i < count; ++i) {
        const int index = indexes ? indexes->at(i) : i;
        if (index < 0 || index >= records.size() || !records.at(index)) {
            continue;
        }
        if (!writer.writeRow(recordRow(records.at(index), images))) {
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
