#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

// Settings of the image store of the open database. The main window fills one
// and hands it by value to CStorage, which keeps its own copy as a public
// member; the database layer and the main window change that copy in place.
struct CStorageSettings {
    QString docFolder;                      // image folder of the open database, ending in "/"
    QString cacheFolder;                    // thumbnail-cache folder, ending in "/"
    QSize maxImageSize = QSize(-1, -1);     // largest stored image; (-1, -1) when not set
    QString tmpFolder;                      // the program's temporary folder; the store does not read it
    QByteArray imageFormat = "JPG";         // writer format of stored images (at most 31 characters)
    int imageQuality = 100;                 // writer quality of stored images
    int thumbsPerRecord = 1;                // thumbnails kept per record for the views, 1 to 3
    int previewQuality = 1;                 // thumbnail size step, 1 to 3
    int titleField = 0;                     // the database's title-field setting; the store does not read it

    QString getDocFolder() const { return docFolder; }
    void setDocFolder(const QString& folder) { docFolder = folder; }
    QString getCacheFolder() const { return cacheFolder; }
    void setCacheFolder(const QString& folder) { cacheFolder = folder; }
};
