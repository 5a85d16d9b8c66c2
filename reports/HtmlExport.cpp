/*
 * Turns the records of a grid into a folder of linked HTML pages: an index table of the visible
 * columns, one page per record filled from a layout template, and the pictures they show. The free
 * functions fill a template by replacing the markers between its %%% signs. HtmlExportRun drives
 * the run; prepareFolders() comes before the item pages because it creates the picture copier they
 * use. Writes are queued to a disk writer, and their answers arrive as events that enter new files
 * in m_written. settle() waits for those answers and flushes the folder, while rollback() removes
 * what the run made.
 */
#include "reports/HtmlExport.h"

#include "database/HtmlMarkup.h"
#include "platform/BackgroundFile.h"
#include "platform/DiskWriter.h"
#include "images/CStorage.h"
#include "preview/CItemPreview.h"
#include "preview/ItemHtml.h"
#include "preview/PreviewTemplate.h"
#include "reports/CsvWriter.h"
#include "reports/ReportGrid.h"
#include "reports/ReportOutput.h"
#include "settings/CAppSettings.h"
#include "views/CDataGridView.h"
#include "widgets/LocationUrl.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>

#include <utility>

namespace hxreports {

namespace {

using C = CDataFile;

const QLatin1String crlf("\r\n");

// Characters of index text gathered before they go to the file: the index of
// a large collection is tens of megabytes, written in pieces between rows.
constexpr int kIndexChunk = 1 << 18;

QString esc(const QString& text) { return HtmlMarkup::escape(text); }

// A layout name that may become a folder name inside the export.
bool isPlainFileName(const QString& name) {
    // With a separator, a dot name or no name at all, genExportTemplate() would copy the layout
    // into another folder than one of its own below "items".
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           name != QLatin1String(".") && name != QLatin1String("..");
}

// The field a marker names: the text between "VAR" and the first "," is
// exactly the field's id. -1 when no field has it.
int markerField(const CDataFile* db, const QString& part) {
    if (!part.startsWith(QLatin1String("VAR"))) {
        return -1;
    }
    // For "VAR12,1" the comma is at 5, so the id is the two characters from 3 on: "12". Without a
    // comma the length -1 takes the rest of the text.
    const int comma = part.indexOf(QLatin1Char(','));
    const QStringRef id = part.midRef(3, comma < 0 ? -1 : comma - 3);
    for (int n = 0; n < db->doc.docHeader.size(); ++n) {
        if (db->doc.docHeader.at(n).fieldId == id) {
            return n;
        }
    }
    return -1;
}

// Builds one picture from a marker of eight parts, which the caller has checked. f[3] and f[4]
// bound the thumbnail in pixels, f[5] goes before the div and before the span, f[6] puts the name
// at the "top" or the "bottom" (any other word leaves it out) and f[7] ends the block. The parts
// of f come from the template and are inserted as markup; the name and the file are data and are
// escaped.
QString imageBlock(const QStringList& f, const QString& name, const QString& file) {
    const QString src = QStringLiteral("src=\"images/") + esc(file) + QLatin1Char('"');
    QString out;
    if (f[6] == QLatin1String("top")) {
        out += esc(name) + QStringLiteral("<br>");
    }
    out += f[5] + QStringLiteral("<div class=\"thumbnail\">");
    out += f[5] + QStringLiteral("<span><img style=\"max-width: 550px; max-height: 350px;\" ") + src +
           QStringLiteral(" /></span>");
    out += QStringLiteral("<a target=\"_blank\" href=\"images/") + esc(file) +
           QStringLiteral("\"><img style=\"max-width: ") + f[3] + QStringLiteral("px; max-height: ") + f[4] +
           QStringLiteral("px;\" ") + src + QStringLiteral(" /></a>");
    out += QStringLiteral("</div>");
    if (f[6] == QLatin1String("bottom")) {
        out += esc(name);
    }
    return out + f[7];
}

QString imageListPart(const C::sdtype& def, int n, C::slinedata* ld, const QStringList& f,
                      Csv::ImageCopier& images) {
    // The caption is answered before the count of parts is checked, since its marker needs only
    // two.
    if (f.size() > 1 && f[1] == QLatin1String("0")) {
        return esc(def.caption);
    }
    const QList<idNameImg> list = ld->getListIdNameImg(n, def.fieldId);
    // imageBlock() reads up to f[7] without a check, so a marker of any other length gives
    // nothing, as does a record without images.
    if (list.isEmpty() || f.size() != 8) {
        return QString();
    }
    QString out;
    for (const idNameImg& image : list) {
        // The page must link to the name copy() returns: it differs from the usual one when a file
        // with other bytes already has that name.
        out += imageBlock(f, image.name, images.copy(image.id));
    }
    return out;
}

QString htmlTagsText(const C::sdtype& def, int n, C::slinedata* ld) {
    QString out;
    // A tag is a position in the field's list of values, and one outside the list is skipped. Tags
    // 0 and 2 of the values "a", "b", "c" give "a; c; ", with the separator at the end too.
    for (const int tag : ld->getListIntValue(n, C::etTags, def.fieldId)) {
        if (tag >= 0 && tag < def.values.size()) {
            out += esc(def.values.at(tag)) + QStringLiteral("; ");
        }
    }
    return out;
}

// The value of a "1" marker by the field's type; `unchanged` is set for the
// types that have no rule.
QString valueText(CDataFile* db, int n, C::slinedata* ld, bool* unchanged) {
    const C::sdtype& def = db->doc.docHeader.at(n);
    const QString& id = def.fieldId;
    switch (def.type) {
    case C::etNumber:
    case C::etInteger:
    case C::etFormula:
        return esc(db->fieldToText(ld, n, true, false));
    case C::etDate: {
        const int v = ld->getIntValue(n, C::etDate, id);
        // The packed date is taken apart in steps of 256: 132646161 gives 2024, 5 and 17.
        return esc(CDataFile::dateToString(v / 65536, (v / 256) % 256, v % 256, db->doc.curSettings.dateFormat));
    }
    case C::etString:
    case C::etCategory:
    case C::etFixedCategory:
        return esc(ld->getStringValue(n, C::EntryTypes(def.type), id));
    case C::etText:
        // Escaping comes first, so that the markup linkifyText() adds is not escaped with the
        // text.
        return hxpreview::linkifyText(esc(ld->getStringValue(n, C::etText, id)));
    case C::etTags:
        return htmlTagsText(def, n, ld);
    case C::etRating:
        // A rating of 3 gives "***"; a negative one counts as 0 and gives an empty text.
        return QString(qMax(0, ld->getIntValue(n, C::etRating, id)), QLatin1Char('*'));
    case C::etTime:
        return esc(db->fieldToText(ld, n, false, false));
    case C::etLocation: {
        const C::SDTLocation place = ld->getStdLocation(n, id);
        return QStringLiteral("<a href=\"") + esc(genLocationURL(place.latitude, place.longitude)) +
               QStringLiteral("\">") + esc(db->fieldToText(ld, n, false, false)) + QStringLiteral("</a>");
    }
    // The flag is needed because an empty result is also what a field without a value gives; with
    // it fillPart() knows to keep the marker's text.
    default:
        *unchanged = true;
        return QString();
    }
}

// Returns the replacement for one piece of the template, or the piece itself when no rule fits.
// The plain HTML between two markers comes through here as well and names no field, so handing it
// back unchanged is what carries the layout into the page.
QString fillPart(const QString& part, CDataFile* db, C::slinedata* ld, Csv::ImageCopier& images) {
    const int n = markerField(db, part);
    if (n < 0) {
        return part;
    }
    const C::sdtype& def = db->doc.docHeader.at(n);
    const QStringList f = part.split(QLatin1Char(','));
    // Image lists go first because their markers have a form of their own, checked in
    // imageListPart().
    if (def.type == C::etImageList) {
        return imageListPart(def, n, ld, f, images);
    }
    if (def.type == C::etAuthors && db->doc.docType != 100) {
        return part;
    }
    if (f.size() < 2) {
        return part;
    }
    // The second part chooses what is shown: "0" the field's caption, "1" its value. A marker with
    // anything else there stays as it is.
    if (f[1] == QLatin1String("0")) {
        return esc(def.caption);
    }
    if (f[1] != QLatin1String("1")) {
        return part;
    }
    if (def.type == C::etAuthors) {
        // simplified() turns line breaks and runs of blanks into single spaces, so the authors
        // stand on one line.
        return esc(db->fieldToText(ld, n, false, false).simplified());
    }
    bool unchanged = false;
    const QString value = valueText(db, n, ld, &unchanged);
    return unchanged ? part : value;
}

} // namespace

QString genExportTemplate(const QString& pageTemplate, CDataFile* db, const QString& folder,
                          const QString& localDataPath) {
    // An index outside the list, such as -1, counts as the default layout, whose template is
    // returned without copying a folder.
    const int current = db->doc.curLaySet;
    const QString name = current >= 0 && current < db->layTemplList.size() ? db->layTemplList.at(current).templ
                                                                             : QStringLiteral("default");
    if (name == QLatin1String("default")) {
        return pageTemplate;
    }
    // The layout "Cards.html" has its files in the folder "Cards", which is copied to
    // "items/Cards".
    const QString folderName = QString(name).remove(QStringLiteral(".html"));
    if (!isPlainFileName(folderName)) {
        return pageTemplate;
    }
    const QString prefix = hxpreview::itemTemplateFolder(localDataPath);
    const QString target = folder + QStringLiteral("/items/") + folderName;
    QDir().mkpath(target);
    if (!CDataFile::cpDir(prefix + folderName, target, nullptr, nullptr)) {
        return pageTemplate;
    }
    // Cutting the layout folder's address leaves relative ones: a file in "Cards" is then named
    // "Cards/..." and found from the item pages, which lie in "items" beside the copy. This waits
    // until the copy has succeeded, as the relative addresses would lead nowhere without it.
    return QString(pageTemplate).remove(QStringLiteral("file:///") + prefix);
}

QString genExportTemplate(CItemPreview* preview, CDataFile* db, const QString& folder) {
    // Without a preview the template is empty, and without settings the data path is.
    const QString local = db->settings ? db->settings->getLocalDataPath() : QString();
    return genExportTemplate(preview ? preview->currentTemplate : QString(), db, folder, local);
}

QString genExportItemHTML(const QString& pageTemplate, CDataFile* db, CDataFile::slinedata* ld,
                          Csv::ImageCopier& images) {
    QString page;
    // The text "a%%%VAR3,1%%%b" splits into "a", "VAR3,1" and "b". fillPart() tells markers from
    // text by their content, not by their place in the list. Without a record the parts are joined
    // as they are, so the markers stay and only the %%% signs go.
    for (const QString& part : pageTemplate.split(QStringLiteral("%%%"))) {
        page += ld ? fillPart(part, db, ld, images) : part;
    }
    return page;
}

QString genExportItemHTML(const QString& pageTemplate, CDataFile* db, CDataFile::slinedata* ld,
                          const QString& folder) {
    const QString images = folder + QStringLiteral("/items/images/");
    QDir().mkpath(images);
    // This copier gets no writer, so each picture is copied within copy() itself and nothing is
    // left outstanding when the function returns.
    Csv::ImageCopier copier(db ? db->storage : nullptr, images);
    return genExportItemHTML(pageTemplate, db, ld, copier);
}

// ---- the run ----

HtmlExportRun::HtmlExportRun(CDataGridView* grid, CDataFile* db, CStorage* storage, const QString& folder,
                             hxplatform::DiskWriter* writer)
    : m_grid(grid), m_db(db), m_storage(storage), m_folder(folder),
      m_writer(writer ? writer : hxplatform::DiskWriter::shared()), m_context(std::make_unique<QObject>()) {}

HtmlExportRun::~HtmlExportRun() {
    // The loop runs over a copy of the set, because an answer removes its job from m_outstanding.
    for (const quint64 job : QSet<quint64>(m_outstanding)) {
        m_writer->cancel(job);
    }
}

void HtmlExportRun::writeAside(const QString& path, const QByteArray& bytes) {
    // This has to come before the write is queued: once the new file is in place, an older one of
    // that name can no longer be noticed.
    noteBeforeWrite(path);
    // No flush of its own: settle() puts the whole export on the disk at once.
    auto job = std::make_shared<quint64>(0);
    *job = m_writer->writeFile(path, bytes, hxplatform::DiskWriter::Flush::Later, m_context.get(),
                               [this, job, path](const hxplatform::DiskOutcome& outcome) {
                                   m_outstanding.remove(*job);
                                   if (outcome.ok) {
                                       noteWritten(path);
                                   } else if (!outcome.cancelled) {
                                       // A cancelled write is no failure, since rollback() cancels
                                       // on purpose. A real one sets m_failed, which the next
                                       // writeItemPage() reports as -1.
                                       qWarning() << "HTML export:" << outcome.errorString;
                                       m_failed = true;
                                   }
                               });
    // The number is known only after writeFile() returns, so the answer reads it through the
    // shared pointer. This relies on the answer being a later event: if it came before this
    // insert, the job would stay outstanding for good and awaitWrites() would not end.
    m_outstanding.insert(*job);
}

void HtmlExportRun::awaitWrites() {
    // Each answer is an event: every turn ends with one at the latest.
    while (!m_outstanding.isEmpty() || (m_images && m_images->outstanding() > 0)) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

// Gives 1 when the writes have answered and the folder is flushed, 0 when keepGoing stopped the
// wait, and -1 when the flush failed. keepGoing is asked after each turn of the events and once
// more after the flush, so a stop during the flush still counts.
int HtmlExportRun::settle(const std::function<bool()>& keepGoing) {
    while (!m_outstanding.isEmpty() || (m_images && m_images->outstanding() > 0)) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (keepGoing && !keepGoing()) {
            return 0;
        }
    }
    bool answered = false;
    bool flushed = false;
    m_writer->flushFolder(m_folder, m_context.get(), [&](const hxplatform::DiskOutcome& outcome) {
        answered = true;
        flushed = outcome.ok;
        if (!outcome.ok) {
            qWarning() << "HTML export:" << outcome.errorString;
        }
    });
    // The answer writes into local variables of this call, so the loop must not be left before it
    // has come; that is why keepGoing is not asked here.
    while (!answered) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    if (!flushed) {
        return -1;
    }
    return keepGoing && !keepGoing() ? 0 : 1;
}

bool HtmlExportRun::prepareFolders() {
    // Only the names the run writes are looked at (the chosen folder may be
    // a whole home folder): the pictures folder's own entries, and each page
    // just before it is written.
    const QString images = m_folder + QStringLiteral("/items/images");
    // The list must be taken before the first picture is written: rollback() treats every file in
    // this folder that is not in m_before as one of the run's own.
    for (const QString& name : QDir(images).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        m_before.insert(images + QLatin1Char('/') + name);
    }
    for (const QString& path : {m_folder, m_folder + QStringLiteral("/items"), images}) {
        if (!QFileInfo::exists(path)) {
            if (!QDir().mkpath(path)) {
                return false;
            }
            // Only folders that were missing are noted. Putting each in front turns the order
            // round, so that a folder comes before its parent when they are removed.
            m_madeFolders.prepend(path);
        }
    }
    m_images = std::make_unique<Csv::ImageCopier>(m_storage, m_folder + QStringLiteral("/items/images/"), m_writer);
    return true;
}

void HtmlExportRun::noteBeforeWrite(const QString& path) {
    // A path the run has already written exists because of the run and is not noted as older. The
    // link is asked for separately, as exists() is false for a link whose target is missing.
    if (!m_written.contains(path) && (QFileInfo::exists(path) || QFileInfo(path).isSymLink())) {
        m_before.insert(path);
    }
}

void HtmlExportRun::noteWritten(const QString& path) {
    // A file that was there before the run is kept out of m_written even when the run has replaced
    // it, so rollback() does not remove it.
    if (!m_before.contains(path)) {
        m_written.insert(path);
    }
}

void HtmlExportRun::beginIndex() {
    // The columns are fixed once here, so that the rows added later match the header cells.
    const GridColumns columns = visibleColumns(m_grid, m_db);
    m_columns = columns.logical;
    m_thumbColumn = columns.thumbColumn;
    m_index = QStringLiteral("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
                             "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">") +
              crlf + QStringLiteral("<html xmlns=\"http://www.w3.org/1999/xhtml\">") + crlf +
              QStringLiteral("<head> <meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />") +
              crlf + QStringLiteral("<title>") + esc(m_db->doc.docName) + QStringLiteral("</title>") + crlf +
              QStringLiteral("<style type=\"text/css\">") + crlf + QStringLiteral("td {") + crlf +
              QStringLiteral("padding: 4px 4px 4px 4px; }") + crlf + QStringLiteral("th {") + crlf +
              QStringLiteral("padding: 4px 4px 4px 4px; } </style>") + QStringLiteral("</head>") + crlf +
              QStringLiteral("<body>") + crlf + QStringLiteral("<table rules=\"all\" border=\"1\" align=\"center\"><thead>") +
              crlf + QStringLiteral("<tr>");
    for (const int c : m_columns) {
        m_index += QStringLiteral("<th>") + starsToEntity(esc(headerText(m_grid, c))) + QStringLiteral("</th>");
    }
    m_index += QStringLiteral("</tr></thead>") + crlf + QStringLiteral("<tbody>");

    const QImage scaled = m_db->noImage.scaled(80, 80, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The picture is encoded in memory because writeAside() takes finished bytes. One that cannot
    // be encoded, such as a null image, is not written.
    if (buffer.open(QIODevice::WriteOnly) && scaled.save(&buffer, "PNG")) {
        writeAside(m_folder + QStringLiteral("/items/images/thumb-noimage.png"), bytes);
    }
}

QString HtmlExportRun::thumbCell(int row) {
    const QString noImage = QStringLiteral("<img src=\"items/images/thumb-noimage.png\" hspace=\"1\" vspace=\"1\" />");
    const int position = rowPosition(m_grid, m_db, row);
    // A row without a record gets an empty cell, while a record without thumbnails gets the
    // placeholder picture that beginIndex() writes.
    if (position < 0) {
        return QString();
    }
    const QList<QImage> thumbs = m_storage ? m_storage->getThumbImage(position) : QList<QImage>();
    if (thumbs.isEmpty()) {
        return noImage;
    }
    QString cell;
    for (int n = 0; n < thumbs.size(); ++n) {
        const QString name = QStringLiteral("thumb") + QString::number(position) + QString::number(n) +
                             QStringLiteral(".jpg");
        // The picture is fitted into 80 by 80 with its proportions kept: 400 by 200 becomes 80 by
        // 40.
        const QImage scaled = thumbs.at(n).scaled(80, 80, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        if (buffer.open(QIODevice::WriteOnly) && scaled.save(&buffer, "JPG")) {
            writeAside(m_folder + QStringLiteral("/items/images/") + name, bytes);
        }
        cell += QStringLiteral("<img src=\"items/images/") + name + QStringLiteral("\" hspace=\"1\" vspace=\"1\" />");
    }
    return cell;
}

void HtmlExportRun::addIndexRow(int row) {
    m_index += QStringLiteral("<tr>");
    int key = 0;
    const bool hasKey = rowKey(m_grid, row, &key);
    bool linked = false;
    for (const int c : m_columns) {
        bool valid = false;
        const QString text = cellText(m_grid, row, c, &valid);
        // An invalid cell still gets its empty td, or the cells after it would move under the
        // wrong headings.
        if (!valid) {
            m_index += QStringLiteral("<td></td>");
            continue;
        }
        // A thumbnail cell is markup already and must not be escaped; a plain text must be. An
        // empty text becomes a non-breaking space, so a link put around it has some content.
        QString content = c == m_thumbColumn ? thumbCell(row)
                                             : (text.isEmpty() ? QStringLiteral("&nbsp;") : starsToEntity(esc(text)));
        // Only the first valid cell of the row carries the link. Its number comes from rowKey(),
        // as the file name in writeItemPage() does, and the two must stay the same for the link to
        // work.
        if (!linked) {
            content = QStringLiteral("<a href=\"items/item") + QString::number(hasKey ? key : 0) +
                      QStringLiteral(".html\">") + content + QStringLiteral("</a>");
            linked = true;
        }
        m_index += QStringLiteral("<td>") + content + QStringLiteral("</td>");
    }
    m_index += QStringLiteral("</tr>");
    // Checked after whole rows only, so a piece may exceed the 262144 characters by the rest of
    // the row that crossed the limit.
    if (m_index.size() >= kIndexChunk) {
        flushIndex();
    }
}

void HtmlExportRun::flushIndex() {
    // The file is created by the first flush. m_indexFailed stays set once opening or writing has
    // failed: later pieces are then dropped without another try, and writeIndex() returns false.
    if (!m_indexFile && !m_indexFailed) {
        // Written beside the target, which it replaces only once on disk.
        m_indexFile = std::make_unique<BackgroundFile>(m_folder + QStringLiteral("/index.html"));
        m_indexFailed = !m_indexFile->open();
    }
    if (!m_indexFailed) {
        m_indexFailed = !m_indexFile->write(m_index.toUtf8());
        // A disk slower than the rows has at most a few megabytes waiting for it.
        while (!m_indexFailed && m_indexFile->behind()) {
            m_indexFile->turnEvents();
        }
    }
    // The text is emptied after a failure too, so it does not grow for the rest of the run.
    m_index.truncate(0);
}

bool HtmlExportRun::writeIndex() {
    m_index += crlf + QStringLiteral("</tbody></table>") + crlf + QStringLiteral("</body>") + crlf +
               QStringLiteral("</html>");
    flushIndex();
    const QString path = m_folder + QStringLiteral("/index.html");
    bool written = false;
    if (!m_indexFailed) {
        // An older index is looked for before finish(), which puts the new file in its place.
        noteBeforeWrite(path);
        m_indexFile->finish();
        while (!m_indexFile->finished()) {
            m_indexFile->turnEvents();
        }
        // The result is read before the file object is dropped, and only an index that reached its
        // place is noted as written.
        written = m_indexFile->placed();
    }
    m_indexFile.reset();
    if (written) {
        noteWritten(path);
    }
    return written;
}

void HtmlExportRun::prepareTemplate(CItemPreview* preview) {
    // genExportTemplate() does not tell whether it made a folder, so the folders before and after
    // it are compared. This also catches the folder left by a copy that failed. Each new one goes
    // to the front, ahead of the "items" folder that holds it.
    const QStringList before = QDir(m_folder + QStringLiteral("/items")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    m_template = genExportTemplate(preview, m_db, m_folder);
    for (const QString& name : QDir(m_folder + QStringLiteral("/items")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!before.contains(name)) {
            m_madeFolders.prepend(m_folder + QStringLiteral("/items/") + name);
        }
    }
}

// Gives 1 when the page was handed to the writer, 0 when the row has no record or no key and is
// passed over, and -1 once a write has failed. As writes answer later, -1 may stem from an earlier
// page, and 1 does not mean that this one is on the disk.
int HtmlExportRun::writeItemPage(int row) {
    int key = 0;
    const int position = rowPosition(m_grid, m_db, row);
    if (position < 0 || !rowKey(m_grid, row, &key)) {
        return 0;
    }
    // With more than kAheadBytes waiting, the events get one turn per page, which holds the rows
    // back and lets answers in.
    if (m_writer->pendingBytes() > kAheadBytes) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    const QString page = genExportItemHTML(m_template, m_db, m_db->doc.records.at(position), *m_images);
    writeAside(m_folder + QStringLiteral("/items/item") + QString::number(key) + QStringLiteral(".html"),
               page.toUtf8());
    return m_failed ? -1 : 1;
}

void HtmlExportRun::rollback(const std::function<void(int removed, int total)>& paced) {
    // An index not yet in place: its temporary file goes with its writer.
    m_indexFile.reset();
    // The writes not yet made are dropped; one under way may still be put
    // in place, and its answer notes it for removal.
    for (const quint64 job : QSet<quint64>(m_outstanding)) {
        m_writer->cancel(job);
    }
    if (m_images) {
        m_images->cancel();
    }
    // The removal must not start earlier: a write that was under way adds its file to m_written
    // only when its answer comes.
    awaitWrites();
    // A removal takes from microseconds to milliseconds by the disk and its
    // load, so the caller's turns are spaced by time as well as by count.
    QElapsedTimer sinceTurn;
    sinceTurn.start();
    int sinceCall = 0;
    const auto turn = [&](int removed, int total) {
        // The count goes up at each call and both measures start anew after a turn, so neither
        // many quick removals nor a few slow ones keep the caller waiting long.
        if (paced && (++sinceCall >= kRollbackPace || sinceTurn.elapsed() >= kRollbackPaceMs)) {
            paced(removed, total);
            sinceCall = 0;
            sinceTurn.restart();
        }
    };
    // Pictures the copier placed are new names in the images folder.
    QDirIterator it(m_folder + QStringLiteral("/items/images"), QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        // noteWritten() passes over the files that prepareFolders() found here, so only new ones
        // are added.
        noteWritten(it.next());
        if (paced && sinceTurn.elapsed() >= kRollbackPaceMs) {
            paced(0, m_written.size());
            sinceTurn.restart();
        }
    }
    // The paths move into a local set, so an answer handled while the events turn cannot change
    // what the removal loops run over.
    const QSet<QString> written = std::exchange(m_written, {});
    if (m_remove) {
        removeHere(written, turn);
    } else {
        removeByWriter(written, turn);
    }
    // The last call reports equal numbers even when the pacing left out the final removals.
    if (paced) {
        paced(written.size(), written.size());
    }
}

void HtmlExportRun::removeHere(const QSet<QString>& written, const std::function<void(int, int)>& turn) {
    int removed = 0;
    for (const QString& path : written) {
        m_remove(path);
        turn(++removed, written.size());
    }
    // Deepest first: the layout copy, then "items/images", then "items".
    for (const QString& folder : m_madeFolders) {
        // The folder the export was made in stays, even when the run created it.
        if (folder != m_folder) {
            CDataFile::rmDir(folder);
            turn(removed, written.size());
        }
    }
}

void HtmlExportRun::removeByWriter(const QSet<QString>& written, const std::function<void(int, int)>& turn) {
    int removed = 0;
    int answered = 0;
    for (const QString& path : written) {
        // The outcome is not looked at: a removal that failed must count as answered too, or the
        // wait below would not end.
        m_writer->remove(path, m_context.get(), [&answered](const hxplatform::DiskOutcome&) { ++answered; });
    }
    // Deepest first: the layout copy, then "items/images", then "items";
    // each holds only what the run made, gone by now.
    int folders = 0;
    for (const QString& folder : m_madeFolders) {
        if (folder != m_folder) {
            m_writer->run(
                [folder](hxplatform::DiskWriter::Work&, QString*) { return CDataFile::rmDir(folder); },
                m_context.get(), [&answered](const hxplatform::DiskOutcome&) { ++answered; });
            ++folders;
        }
    }
    const int total = written.size() + folders;
    while (answered < total) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // Several answers may come in one turn, and each file among them is reported by itself.
        // Folders count as answers but not as files, hence the qMin: with three files and two
        // folders the wait ends at five, while the reports end at 3 of 3.
        for (; removed < qMin(answered, written.size()); ++removed) {
            turn(removed + 1, written.size());
        }
    }
    for (; removed < written.size(); ++removed) {
        turn(removed + 1, written.size());
    }
}

} // namespace hxreports
