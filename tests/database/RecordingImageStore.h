/*
 * Keeps what it is told and counts what it is asked, with no picture ever decoded or written. The
 * setters fill public fields that a test can also read or set directly, and the name functions
 * build paths from those folders. addImage looks at the disk only to choose between handing out
 * the next id and refusing with -1.
 */
#pragma once
// A stand-in for the image store that records what the database asks of it.

#include "database/IImageStore.h"

#include <QFileInfo>
#include <QStringList>

class RecordingImageStore : public IImageStore {
public:
    void setDocFolder(const QString& folder) override { docFolder = folder; }
    QString getDocFolder() const override { return docFolder; }
    void setCacheFolder(const QString& folder) override { cacheFolder = folder; }
    QString getCacheFolder() const override { return cacheFolder; }
    void setThumbsPerRecord(int count) override { thumbsPerRecord = count; }
    void setPreviewQuality(int step) override { previewQuality = step; }
    void setTitleField(int field) override { titleField = field; }
    void setMaxImageSize(const QSize& size) override { maxImageSize = size; }
    void Clear() override {
        // Only the numbering restarts; the added paths, loaded thumbs and folders stay.
        ++clearCount;
        nextId = 1;
    }
    void clearThumbImage() override { ++clearThumbCount; }
    void syncThumbsFolderImage(CProgressDialog*) override { ++syncCount; }
    void loadThumbIcon(int recordIndex, QList<QImage>, qint64, QList<idNameImg>, bool, bool, int) override {
        loadedThumbs.append(recordIndex);
    }
    QString getNamebyID(int id, bool folderOnly) override {
        // Ids are written as eight hex digits: id 26 gives /images/img0000001a.jpg with the
        // default folder.
        return folderOnly ? docFolder : docFolder + QStringLiteral("img%1.jpg").arg(id, 8, 16, QLatin1Char('0'));
    }
    // Files that do not exist, or whose name holds "broken", cannot be read.
    idNameImg addImage(const QString& path) override {
        // Noted before the check, so refused paths are listed too; they use up no id.
        added.append(path);
        const QFileInfo info(path);
        if (!info.isFile() || info.fileName().contains(QLatin1String("broken"))) {
            return idNameImg{-1, info.fileName()};
        }
        return idNameImg{nextId++, info.fileName()};
    }
    QString getNamePreviewbyID(int id, bool folderOnly) override {
        return folderOnly ? cacheFolder
                          : cacheFolder + QStringLiteral("ij0123456789abcdef0123456789abcdef%1")
                                              .arg(id, 16, 16, QLatin1Char('0'));
    }
    QString getNamebyPreview(const QString& previewPath) override {
        bool ok = false;
        // Undoes getNamePreviewbyID: the last 16 characters are the id in hex, the 32 before them
        // are filler. A name that does not parse gives id 0.
        const int id = int(QFileInfo(previewPath).baseName().right(16).toLongLong(&ok, 16));
        return docFolder + QStringLiteral("img%1.jpg").arg(ok ? id : 0, 8, 16, QLatin1Char('0'));
    }

    QString docFolder = QStringLiteral("/images/");
    QString cacheFolder = QStringLiteral("/cache/");
    int thumbsPerRecord = 1;
    int previewQuality = 1;
    int titleField = 0;
    QSize maxImageSize{-1, -1};
    int nextId = 1;
    int clearCount = 0;
    int clearThumbCount = 0;
    int syncCount = 0;
    QStringList added;
    QList<int> loadedThumbs;
};
