#pragma once
// Small builders shared by the report tests: items placed as the editor
// places them, documents written to and read from bytes, the Python
// fixtures, and the coins sample opened with its image store.

#include "database/CDataFile.h"
#include "images/CStorage.h"
#include "reports/CREPage.h"
#include "reports/CREPageItem.h"
#include "reports/CReportPE.h"
#include "settings/CAppSettings.h"
#include "tests/common/HxTest.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>

namespace reportfixture {

// A frame with its content of `type` at r, appended to the page, built in
// the creators' order.
inline CREPageItem* place(CREPage* page, int type, const QString& fieldId, const QRectF& r,
                          const QString& text = QString()) {
    auto* frame = new CREPageItem(page->dataFile);
    auto* content = new CREPageItem(page->dataFile);
    frame->type = CREPageItem::ItFrame;
    frame->content = content;
    content->parent = frame;
    content->type = type;
    content->setText(text);
    content->fieldId = fieldId;
    QPainterPath outline;
    outline.addRect(0, 0, r.width(), r.height());
    frame->setShape(outline);
    frame->boundSize = r.size();
    content->boundSize = r.size();
    frame->move(r.x(), r.y());
    frame->contentLocked = true;
    page->moveToPage(frame);
    page->items.append(frame);
    return content;
}

inline QByteArray saveToBytes(CReportPE& doc) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream out(&buffer);
    const int result = doc.save(out);
    return result == 0 ? bytes : QByteArray();
}

// Writes the document as a report file the custom report manager lists and
// prints (stream version 12); false when it cannot.
inline bool saveToFile(CReportPE& doc, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    QDataStream out(&file);
    out.setVersion(12);
    return doc.save(out) == 0;
}

inline int loadFromBytes(CReportPE& doc, const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream in(&buffer);
    return doc.load(in);
}

// The bytes of a fixture case written by hxrfile.py; empty on failure. The
// standard cases are written once per run, in one call.
inline QByteArray pythonFixture(const QString& kase) {
    static QTemporaryDir standard;
    static bool written = hxtest::runPython(QStringLiteral("hxrfile.py"), {QStringLiteral("seeds"), standard.path()}) == 0;
    QFile cached(standard.filePath(QString(kase).replace(QLatin1Char(':'), QLatin1Char('_')) + QStringLiteral(".hxr")));
    if (written && cached.open(QIODevice::ReadOnly)) {
        return cached.readAll();
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("case.hxr"));
    QByteArray err;
    if (hxtest::runPython(QStringLiteral("hxrfile.py"), {QStringLiteral("fixture"), kase, path}, nullptr, &err) != 0) {
        qWarning() << "hxrfile.py fixture" << kase << err;
        return QByteArray();
    }
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// What hxrfile.py reads from the bytes, as JSON.
inline QJsonObject pythonDump(const QByteArray& bytes) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dump.hxr"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    file.close();
    QByteArray out;
    QByteArray err;
    hxtest::runPython(QStringLiteral("hxrfile.py"), {QStringLiteral("dump"), path}, &out, &err);
    return QJsonDocument::fromJson(out).object();
}

// The coins sample of this build opened read-only with its image store.
struct Coins {
    std::unique_ptr<CAppSettings> settings;
    std::unique_ptr<CStorage> storage;
    std::unique_ptr<CDataFile> db;

    bool open() {
        settings = std::make_unique<CAppSettings>();
        storage = std::make_unique<CStorage>(nullptr, CStorageSettings());
        db = std::make_unique<CDataFile>(storage.get(), settings.get(), false);
        const QString folder = hxtest::resourcesFolder() + QStringLiteral("samples/");
        QFile file(folder + QStringLiteral("Coins.hx"));
        if (!file.open(QIODevice::ReadOnly)) {
            return false;
        }
        QDataStream in(&file);
        return db->load(in, folder, QStringLiteral("Coins.hx"), nullptr) == 0;
    }
};

} // namespace reportfixture
