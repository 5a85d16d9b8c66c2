// Saving the open database through a temporary file, the restore copies
// ".000" to ".005" beside it, "Save As" and "Save Template", and the question
// at exit.
#include "mainwindow/CDedorazor.h"

#include "images/CStorage.h"
#include "platform/DiskWriter.h"
#include "mainwindow/CStatusWidget.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/StaticTranslate.h"
#include "structure/CLoadTemplateDlgWin.h"
#include "views/CCategoryList.h"
#include "views/CCustomHeaderView.h"
#include "views/CDataGridView.h"
#include "views/CListWidget.h"
#include "widgets/CInfoDlgWin.h"
#include "widgets/CProgressDialog.h"

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSplitter>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include "settings/ProgramText.h"
#include "widgets/FileChoosers.h"
#include "widgets/InertText.h"

namespace {

// Minimum age of the version a slot receives, in ms, by slot.
constexpr qint64 kSlotAges[6] = {0, 60000, 900000, 3600000, 10800000, 86400000};
const QString kSideSuffix = QStringLiteral(".tmphx");

QString restorePath(const QString& dbPath, int slot) {
    return dbPath + QStringLiteral(".%1").arg(slot, 3, 10, QLatin1Char('0'));
}

// Runs a function when the scope ends, however it is left.
class ScopeExit {
public:
    explicit ScopeExit(std::function<void()> f) : m_f(std::move(f)) {}
    ~ScopeExit() {
        if (m_f) {
            m_f();
        }
    }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;
    void dismiss() { m_f = nullptr; }

private:
    std::function<void()> m_f;
};

// Copies source to target (which must not exist) and gives the copy the
// source's modification time: the ages of the restore copies and the
// duplicate test work on the times the versions were saved.
void copyFileKeepTime(const QString& source, const QString& target) {
    const QFileInfo info(source);
    if (!info.exists()) {
        return;
    }
    const QDateTime time = info.lastModified();
    if (!QFile::copy(source, target)) {
        qDebug() << "copyFileKeepTime: cannot copy" << source << "to" << target;
        return;
    }
    QFile copy(target);
    if (!copy.open(QIODevice::ReadWrite) || !copy.setFileTime(time, QFileDevice::FileModificationTime)) {
        qDebug() << "copyFileKeepTime: cannot set the time of" << target << copy.errorString();
    }
}

// Puts the version held in source under the name target as well (target
// must not exist). Where the file system allows it the version gets a second
// name instead of a copy: a save never writes a version in place, it renames
// a new file over the old name, so a version kept under two names cannot
// change under either, and keeping it costs no copy of the whole database.
// The second name has the source's modification time by nature. Elsewhere,
// and for anything but a regular file, the version is copied.
void keepVersion(const QString& source, const QString& target) {
    const QByteArray from = QFile::encodeName(source);
    struct stat info {};
    if (::lstat(from.constData(), &info) == 0 && S_ISREG(info.st_mode) &&
        ::link(from.constData(), QFile::encodeName(target).constData()) == 0) {
        return;
    }
    copyFileKeepTime(source, target);
}

bool sameVersion(const QString& a, const QString& b) {
    const QFileInfo x(a);
    const QFileInfo y(b);
    return x.exists() && y.exists() && x.size() == y.size() &&
           x.lastModified().toMSecsSinceEpoch() == y.lastModified().toMSecsSinceEpoch();
}

// Makes a finished rename durable: the folder entry is on disk as well.
void syncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The canonical form of a path that may not exist yet: its nearest existing
// folder resolved, the rest appended.
QString plannedCanonicalPath(const QString& path) {
    QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList rest;
    while (!QFileInfo::exists(existing)) {
        const QFileInfo info(existing);
        if (info.absolutePath() == existing) {
            break;
        }
        rest.prepend(info.fileName());
        existing = info.absolutePath();
    }
    QString canonical = QFileInfo(existing).canonicalFilePath();
    if (canonical.isEmpty()) {
        canonical = existing;
    }
    for (const QString& part : rest) {
        canonical += QLatin1Char('/') + part;
    }
    return canonical;
}

bool sameOrInside(const QString& path, const QString& folder) {
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

// The rotation of the restore copies and the rename of the temporary over
// the database (CDedorazor::createRestoreDBFiles); on the writer's thread
// during a save, so it touches nothing but files.
bool rotateAndReplace(const QString& dbPath, const QString& tmpPath, qint64 dbTime, const QString& noImage,
                      QString* error) {
    const auto oldEnough = [dbTime](const QString& path, int slot) {
        const QFileInfo info(path);
        return info.exists() && dbTime - info.lastModified().toMSecsSinceEpoch() >= kSlotAges[slot];
    };
    QString cur = dbPath;
    QString prev = dbPath;
    for (int slot = 0; slot < 6; ++slot) {
        const QString copy = restorePath(dbPath, slot);
        if (!oldEnough(cur, slot) && !oldEnough(prev, slot)) {
            prev = copy + kSideSuffix;
            cur = copy;
            continue;
        }
        // `prev` is the version that moves up into this slot: the database
        // itself at slot 0, else the side copy of the slot below.
        const QString moving = prev;
        cur = prev;
        prev = copy + kSideSuffix;
        CDataFile::sDBFile header;
        if (QFileInfo::exists(cur) && !CDataFile::loadDBPreview(cur, header, noImage, nullptr)) {
            qDebug() << "createRestoreDBFiles: unreadable version dropped:" << cur;
            // The database file itself is replaced by the rename below.
            if (cur != dbPath) {
                QFile::remove(cur);
            }
            break;
        }
        if (slot != 5 && !QFileInfo::exists(prev)) {
            keepVersion(cur, prev);
        }
        QFile::remove(copy);
        keepVersion(cur, copy);
        // The database is never removed before the rename: it stays the last
        // good version until the new one replaces it in one step.
        if (moving != dbPath) {
            QFile::remove(moving);
            if (moving.endsWith(kSideSuffix)) {
                keepVersion(moving.left(moving.size() - kSideSuffix.size()), moving);
            }
        }
        cur = copy;
    }

    // One version in several slots: only the highest slot keeps it.
    for (int upper = 5; upper >= 2; --upper) {
        const QString kept = restorePath(dbPath, upper);
        for (int lower = upper - 1; lower >= 1; --lower) {
            const QString copy = restorePath(dbPath, lower);
            if (!sameVersion(kept, copy)) {
                break;
            }
            QFile::remove(copy);
            if (sameVersion(kept, copy + kSideSuffix)) {
                QFile::remove(copy + kSideSuffix);
            }
        }
    }

    // rename(2) replaces the database atomically; QFile::rename would refuse
    // an existing target.
    if (std::rename(QFile::encodeName(tmpPath).constData(), QFile::encodeName(dbPath).constData()) != 0) {
        *error = dbPath + QStringLiteral(": ") + systemError();
        return false;
    }
    syncFolder(QFileInfo(dbPath).absolutePath());
    return true;
}


// The pieces the saved bytes are written in.
constexpr qint64 kSaveWriteBytes = qint64(4) << 20;

// Writes the saved bytes to tmpPath, flushes them to disk, rotates the
// restore copies and renames the temporary over the database; on the
// writer's thread. On failure the temporary is gone and the database is as
// it was.
bool writeSaved(const QByteArray& bytes, const QString& dbPath, const QString& tmpPath, const QString& noImage,
                hxplatform::DiskWriter::Work& work, QString* error) {
    // The age of the version being replaced is read here, in the job's
    // turn: a save queued behind another replaces what that one wrote.
    const QFileInfo dbInfo(dbPath);
    const qint64 dbTime = dbInfo.exists() ? dbInfo.lastModified().toMSecsSinceEpoch() : 0;
    QFile file(tmpPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        *error = tmpPath + QStringLiteral(": ") + file.errorString();
        return false;
    }
    bool written = true;
    for (qint64 at = 0; written && at < bytes.size(); at += kSaveWriteBytes) {
        const qint64 size = qMin(kSaveWriteBytes, bytes.size() - at);
        written = file.write(bytes.constData() + at, size) == size;
        work.progress(at + size, bytes.size());
    }
    QString reason = written ? QString() : file.errorString();
    if (written && ::fsync(file.handle()) != 0) {
        written = false;
        reason = systemError();
    }
    file.close();
    if (written && file.error() != QFileDevice::NoError) {
        written = false;
        reason = file.errorString();
    }
    if (!written) {
        QFile::remove(tmpPath);
        *error = tmpPath + QStringLiteral(": ") + reason;
        return false;
    }
    if (!rotateAndReplace(dbPath, tmpPath, dbTime, noImage, error)) {
        QFile::remove(tmpPath);
        return false;
    }
    return true;
}

} // namespace

void CDedorazor::OnSaveDoc() {
    qDebug() << "void CDedorazor::OnSaveDoc()";
    if (datafile->isDocEmpty()) {
        return;
    }
    const QString text = t("Saving database...");
    pStatusWidget->addStatus(text);
    const bool saved = saveDocument(false);
    // A failed save must not read as done.
    pStatusWidget->updateLastStatus(text + (saved ? t("done") : t("failed")));
}

int CDedorazor::askChoice(const QString& text, const QString& title) {
    if (m_choice) {
        return m_choice(text, title);
    }
    return CInfoDlgWin::showAskMessageBoxYesNoCancel(title, text, settings, this);
}

void CDedorazor::reportSaveFailure(const QString& reason) {
    m_error = reason;
    qDebug() << "CDedorazor: save failed:" << reason;
    if (m_info) {
        m_info(t("Can't save DB!"), t("Error"));
    } else {
        CInfoDlgWin::showInfoMessageBox(t("Error"), t("Can't save DB!"), settings, this);
    }
}

void CDedorazor::storeViewState() {
    QMap<QString, QString>& properties = datafile->doc.docProperties;
    if (pMainSplitter && pRightSplitter && pMainSplitter->sizes().size() >= 2 &&
        pRightSplitter->sizes().size() >= 2) {
        const QList<int> outer = pMainSplitter->sizes();
        const QList<int> inner = pRightSplitter->sizes();
        properties.insert(QStringLiteral("Geometry"), QStringLiteral("%1#%2#%3#%4")
                                                          .arg(outer.at(0))
                                                          .arg(outer.at(1))
                                                          .arg(inner.at(0))
                                                          .arg(inner.at(1)));
    }
    properties.insert(QStringLiteral("StyleID"), QString::number(settings->style->currentTheme));
    datafile->doc.viewScale = gridRowHeight & 0xFF;
    if (catList) {
        datafile->doc.catFieldIndex = qMax(0, catList->catIndex);
    }
    // Without columns the grid has no sort of its own: the stored one stays.
    if (listWidget && listWidget->gridView->header->count() > 0) {
        const CCustomHeaderView* header = listWidget->gridView->header;
        int word = header->sortIndicatorSection() & 0xFFFF;
        if (header->sortIndicatorOrder() == Qt::DescendingOrder) {
            word |= 0x10000;
        }
        datafile->doc.sortState = word;
    }
}

// The collection's bytes, made a slice of records at a time with the
// window's events turning between slices (user input held). The records
// written so far must not change before the rest follow: a change meanwhile
// (the collection marked modified, a record or value released, records or
// definitions added or removed) makes the bytes again, at once, from the
// collection as it is then, so the file is always one state of it.
struct CDedorazor::SaveMaking {
    CDataFile* data = nullptr;
    QString folder;
    QString fileName;
    QString identity; // folder and name of the file the bytes are for
    bool structureOnly = false;
    QByteArray bytes;
    std::unique_ptr<QBuffer> buffer;
    std::unique_ptr<QDataStream> out;
    QVector<CDataFile::slinedata*> records;
    int total = 0;
    int next = 0;
    int definitions = 0;
    quint64 released = 0;
    bool done = false;
    bool ok = false;
    QString error;
    std::function<void(int done, int total)> progress;
    std::function<void()> made; // told once, when done

    void open() {
        bytes.clear();
        buffer = std::make_unique<QBuffer>(&bytes);
        buffer->open(QIODevice::WriteOnly);
        out = std::make_unique<QDataStream>(buffer.get());
        out->setVersion(QDataStream::Qt_4_6); // version 12
    }
    QString identityNow() const { return data->getCFilePath() + QLatin1Char('/') + data->getCFileName(); }
    void head() {
        open();
        total = data->saveHead(*out, folder, fileName, structureOnly);
        records = data->doc.records;
        definitions = data->doc.docHeader.size();
        released = CDataFile::recordsReleased();
    }
    bool changed() const {
        return data->localData.modified || CDataFile::recordsReleased() != released ||
               data->doc.records.size() != records.size() || data->doc.docHeader.size() != definitions;
    }
    void end(bool written) {
        ok = written;
        if (!ok && error.isEmpty()) {
            error = data->errorString();
        }
        done = true;
        records.clear();
        if (made) {
            made();
        }
    }
    // Makes the bytes again, whole, from the collection as it is now.
    void remake() {
        if (data->isDocEmpty() || identityNow() != identity) {
            error = QStringLiteral("the collection was closed or replaced while it was being saved");
            end(false);
            return;
        }
        data->localData.modified = false;
        open();
        end(data->save(*out, folder, fileName, structureOnly, false));
    }
    // Makes records until `ms` have passed (and at most `most` records when
    // positive), and the tail after the last.
    void slice(qint64 ms, int most) {
        if (done) {
            return;
        }
        if (changed()) {
            remake();
            return;
        }
        QElapsedTimer clock;
        clock.start();
        const int stop = most > 0 ? qMin(total, next + most) : total;
        constexpr int kRecordsBetweenLooks = 64;
        while (next < stop) {
            const int to = qMin(stop, next + kRecordsBetweenLooks);
            data->saveRecords(*out, records, next, to);
            next = to;
            if (clock.elapsed() >= ms) {
                break;
            }
        }
        if (progress) {
            progress(next, total);
        }
        if (next == total) {
            end(data->saveTail(*out, false));
        }
    }
    void finishNow() {
        while (!done) {
            slice(std::numeric_limits<qint64>::max(), 0);
        }
    }
};

bool CDedorazor::saveDocument(bool isTemplate) {
    // A save whose bytes are still being made (this call came from within
    // its turns) is finished first: saves reach the disk in the order made.
    if (m_making) {
        m_making->finishNow();
    }
    m_error.clear();
    // A template write hands the open database its identity back on every way out.
    ScopeExit identity([this, isTemplate] {
        if (isTemplate) {
            datafile->setCFileName(savedFileName);
            datafile->setCFilePath(savedFilePath);
            datafile->doc.cfuid = savedDbId;
            datafile->doc.docName = savedDbName;
        }
    });
    if (datafile->isDocEmpty()) {
        m_error = t("No database is open");
        return false;
    }
    const QString fileName = datafile->getCFileName();
    const QString dbPath = datafile->getCFilePath() + QLatin1Char('/') + fileName;
    const QString tmpPath = dbPath + QStringLiteral(".tmp");
    const QString tmpFolder = QFileInfo(tmpPath).absolutePath();
    QDir().mkpath(tmpFolder);

    storeViewState();
    // Cleared while the bytes are made, so that a change meanwhile shows;
    // a change made while the file is written marks the collection again.
    const bool wasModified = datafile->localData.modified;
    datafile->localData.modified = false;
    const QPointer<CProgressDialog> box = m_saveBox;
    const auto show = [box](double percent) {
        if (box) {
            box->setValue(percent);
        }
    };

    struct Answer {
        bool done = false;
        bool ok = false;
        QString error;
    };
    const auto answer = std::make_shared<Answer>();
    const QString noImage = settings->imagesPath + QStringLiteral("noimage.png");
    SaveMaking making;
    making.data = datafile;
    making.folder = tmpFolder + QLatin1Char('/');
    making.fileName = fileName;
    making.identity = making.identityNow();
    making.structureOnly = isTemplate;
    making.progress = [show](int done, int total) { show(total > 0 ? 50.0 * done / total : 50.0); };
    // Once made the bytes go to the writer at once, from whichever turn
    // finished them.
    making.made = [&making, answer, dbPath, tmpPath, noImage, show, this] {
        m_making = nullptr;
        if (!making.ok) {
            answer->error = tmpPath + QStringLiteral(": ") + making.error;
            answer->done = true;
            --m_savesPending;
            return;
        }
        const QByteArray bytes = std::move(making.bytes);
        making.bytes = QByteArray();
        hxplatform::DiskWriter::shared()->run(
            [bytes, dbPath, tmpPath, noImage](hxplatform::DiskWriter::Work& work, QString* error) {
                return writeSaved(bytes, dbPath, tmpPath, noImage, work, error);
            },
            this,
            [this, answer](const hxplatform::DiskOutcome& outcome) {
                answer->ok = outcome.ok;
                answer->error = outcome.errorString;
                answer->done = true;
                --m_savesPending;
            },
            [show](qint64 done, qint64 total) { show(total > 0 ? 50.0 + 50.0 * double(done) / double(total) : 50.0); });
    };
    ++m_savesPending;
    m_making = &making;
    {
        // The window draws and shows the save; what the user does meanwhile
        // waits until the file is in place.
        QApplication::setOverrideCursor(Qt::BusyCursor);
        ScopeExit cursor([] { QApplication::restoreOverrideCursor(); });
        // About a fifth of the longest time the window may stand still.
        constexpr qint64 kSliceMs = 20;
        making.head();
        making.slice(kSliceMs, m_saveSliceRecords);
        while (!making.done) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            making.slice(kSliceMs, m_saveSliceRecords);
        }
        if (isTemplate) {
            datafile->localData.modified = datafile->localData.modified || wasModified;
        }
        while (!answer->done) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
        }
    }
    if (m_savesPending == 0 && m_autoSaveDue) {
        m_autoSaveDue = false;
        QTimer::singleShot(0, this, [this] { OnAutoSave(); });
    }
    if (!answer->ok) {
        datafile->localData.modified = datafile->localData.modified || wasModified;
        reportSaveFailure(answer->error);
        return false;
    }
    // The manager's tile of this file shows its item count and size: it
    // reads the headers again when it is next shown.
    previewsStale = true;
    updateControlStatus(false, false);
    return true;
}

void CDedorazor::awaitSaves() {
    if (m_making) {
        m_making->finishNow();
    }
    while (m_savesPending > 0) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
    }
}

bool CDedorazor::createRestoreDBFiles(const QString& dbPath, const QString& tmpPath, qint64 dbTime) {
    return rotateAndReplace(dbPath, tmpPath, dbTime, settings->imagesPath + QStringLiteral("noimage.png"), &m_error);
}

void CDedorazor::OnSaveCopy(bool isTemplate) {
    if (datafile->isDocEmpty()) {
        return;
    }
    AutoSaveSuspension suspended(this);
    const QString caption = isTemplate ? t("Save Template") : t("Save as");
    QString start = CAppSettings::getDefaultDocFolder();
    if (start.endsWith(QLatin1Char('/'))) {
        start.chop(1);
    }
    const QString filter = t("Hoardex Files") + QStringLiteral(" (*") + QStringLiteral(".hx") + QStringLiteral(")");
    const QString answer =
        m_saveName ? m_saveName(caption, start, filter) : hxchooser::saveFile(this, caption, start, filter);
    qDebug() << "sfileName" << answer;
    if (answer.size() < 3) {
        return;
    }

    const QFileInfo chosen(answer);
    const QString packageFolder = chosen.absolutePath() + QLatin1Char('/') + chosen.fileName();
    QString target = packageFolder + QLatin1Char('/') + chosen.fileName();
    if (!target.endsWith(QLatin1String(".hx"))) {
        target += QStringLiteral(".hx");
    }
    const QFileInfo targetInfo(target);
    QString imageFolder = CDataFile::imageFolderOf(targetInfo.absolutePath() + QLatin1Char('/'), targetInfo.fileName());
    imageFolder.chop(1);
    QString sourceImages = CDataFile::imageFolderOf(datafile->getCFilePath() + QLatin1Char('/'), datafile->getCFileName());
    sourceImages.chop(1);
    // A copy over the open database would replace it (a template with an
    // empty one), and the image copy empties its target first.
    const QString plannedTarget = plannedCanonicalPath(target);
    const QString plannedImages = plannedCanonicalPath(imageFolder);
    const QString plannedSource = plannedCanonicalPath(sourceImages);
    const bool overSource =
        plannedTarget == plannedCanonicalPath(datafile->getCFilePath() + QLatin1Char('/') + datafile->getCFileName());
    const bool overImages = !isTemplate && (sameOrInside(plannedImages, plannedSource) ||
                                            sameOrInside(plannedSource, plannedImages));
    if (overSource || overImages) {
        inform(t("The copy can't replace the open database or its images!"), t("Error"));
        return;
    }
    if (!QDir().mkpath(packageFolder)) {
        pStatusWidget->addStatus(t("Saving database...") + t("failed"));
        inform(InertText::asTyped(t("Can't create folder!") + QStringLiteral("\r\n") + packageFolder), t("Error"));
        return;
    }

    const QString oldPath = datafile->getCFilePath();
    const QString oldName = datafile->getCFileName();
    const QString oldId = datafile->doc.cfuid;
    const QString oldDocName = datafile->doc.docName;
    const QString oldBaseName = datafile->doc.fileName;
    const QString oldDocFolder = datafile->localData.docFolder;
    const QString oldImageFolder = m_pStorage ? m_pStorage->getDocFolder() : QString();
    const QString oldCacheFolder = m_pStorage ? m_pStorage->getCacheFolder() : QString();
    if (isTemplate) {
        savedFilePath = oldPath;
        savedFileName = oldName;
        savedDbId = oldId;
        savedDbName = oldDocName;
    }
    // A template, and a copy that could not be written, leave the open
    // database as it was, whichever way this command ends.
    ScopeExit restore([=] {
        datafile->setCFilePath(oldPath);
        datafile->setCFileName(oldName);
        datafile->doc.cfuid = oldId;
        datafile->doc.docName = oldDocName;
        datafile->doc.fileName = oldBaseName;
        datafile->localData.docFolder = oldDocFolder;
        if (m_pStorage) {
            m_pStorage->setDocFolder(oldImageFolder);
            m_pStorage->setCacheFolder(oldCacheFolder);
        }
    });

    datafile->setCFileName(targetInfo.fileName());
    datafile->setCFilePath(targetInfo.absolutePath());
    QString id;
    do {
        id = QString::number(QRandomGenerator::global()->generate() & 0x7FFFFFFF, 16);
    } while (id == oldId || id == QLatin1String("0"));
    datafile->doc.cfuid = id;
    datafile->doc.docName += QLatin1Char(' ') + (isTemplate ? t("Template") : t("New"));

    const QString text = t("Saving database...");
    pStatusWidget->addStatus(text);
    // The image folders follow the rule loading and saving use (base name up
    // to the first dot), so a copy's pictures are where the copy looks.
    // A copy without its pictures is not written: the open database stays.
    bool imagesReady = true;
    if (!isTemplate && QFileInfo(sourceImages).isDir()) {
        // The pictures are copied aside, with the box moving by the bytes,
        // under a name the program never opens; they take the copy's name
        // only once whole, and a failed copy leaves nothing behind.
        imagesReady = CDataFile::runAside(
            [&](hxplatform::DiskWriter::Work& work, QString*) {
                QString temp;
                do {
                    temp = imageFolder + QStringLiteral(".copying-") +
                           QString::number(QRandomGenerator::global()->generate(), 36);
                } while (QFileInfo::exists(temp) || QFileInfo(temp).isSymLink());
                if (!CDataFile::copyTreeHere(sourceImages, temp, work)) {
                    CDataFile::removeDir(temp, nullptr, nullptr);
                    return false;
                }
                if (!CDataFile::removeDir(imageFolder, nullptr, nullptr) || !QDir().rename(temp, imageFolder)) {
                    CDataFile::removeDir(temp, nullptr, nullptr);
                    return false;
                }
                return true;
            },
            settings, this, t("Copying") + QStringLiteral("..."));
    } else {
        imagesReady = QDir().mkpath(imageFolder);
    }
    if (!imagesReady) {
        pStatusWidget->updateLastStatus(text + t("failed"));
        inform(InertText::asTyped(t("Can't copy images!") + QStringLiteral("\r\n") + imageFolder), t("Error"));
        return;
    }
    // The save shows in a box of its own, moving as the bytes are made and
    // written.
    m_saveBox = CDataFile::showAsideBox(settings, this, text);
    const bool saved = saveDocument(isTemplate);
    if (m_saveBox) {
        m_saveBox->close();
    }
    m_saveBox = nullptr;
    pStatusWidget->updateLastStatus(text + (saved ? t("done") : t("failed")));
    update();
    if (saved && !isTemplate) {
        // The copy is the open database from now on.
        restore.dismiss();
        settings->addDatabase(target, true);
    }
}

void CDedorazor::OnSaveTemplate() {
    OnSaveCopy(true);
}

bool CDedorazor::OnExit() {
    // A save still being written (the window closed meanwhile) is waited
    // for: one that failed leaves the changes to be asked about.
    awaitSaves();
    if (!datafile->isDocEmpty() && datafile->localData.modified) {
        const int answer = askChoice(t("Save changes?"), t("Warning"));
        if (answer < 0) {
            return false;
        }
        if (answer == 0) {
            OnSaveDoc();
            // A save that failed keeps the program open with the changes.
            if (datafile->localData.modified) {
                return false;
            }
        }
    }
    awaitThumbTasks();
    if (m_quit) {
        m_quit();
    } else {
        QCoreApplication::exit(0);
    }
    return true;
}

void CDedorazor::OnLoadTemplate() {
    if (!datafile->isDocEmpty() && datafile->localData.modified && !saveDeclined &&
        ask(t("Would you like to save changes?"), t("Warning")) == 0) {
        OnSaveDoc();
        // The gallery may replace the database: not over changes a failed
        // save still holds.
        if (datafile->localData.modified) {
            return;
        }
    }
    AutoSaveSuspension suspended(this);
    auto* gallery = new CLoadTemplateDlgWin(datafile, this);
    gallery->getContent()->setTemplateTarget(&templateBuffers, [this] { OnNewDoc(true); });
    if (m_galleryRunner) {
        m_galleryRunner(gallery);
    } else {
        gallery->exec();
    }
    // Unless a download started, this brings the database manager back.
    delete gallery;
}
