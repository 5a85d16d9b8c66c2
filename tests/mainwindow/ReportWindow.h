/*
 * Builds a CDedorazor content in a temporary folder so that a test can run its reports unattended.
 * The constructor lays out the fields, points the image store at folders below the temporary one
 * and installs hooks that answer from the struct's members. A test then adds records, gives them
 * pictures if needed and calls show() last. Answers such as saveName and printChoice are read when
 * a hook fires, so a test can change them between reports.
 */
#pragma once
// A window content with an open database of named, rated records with an
// Icon field "thumb", the report hooks answered without dialogs, and the
// tools that read what the reports wrote.

#include "database/CDataFile.h"
#include "images/CStorage.h"
#include "mainwindow/CDedorazor.h"
#include "preview/CItemPreview.h"
#include "tests/common/HxTest.h"
#include "tests/common/UrlOpenRecorder.h"
#include "tests/mainwindow/RecordingStatsFace.h"
#include "tests/preview/PreviewFixture.h"
#include "views/CDataGridView.h"
#include "views/CListWidget.h"

#include <QDir>
#include <QImage>
#include <QPair>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

namespace reportwindow {

using C = CDataFile;

// Standard output of a command-line tool ("pdftotext", ...).
inline QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    // A tool that cannot start gives an empty string; one still running after 30 seconds gives
    // what it has written so far.
    process.start(program, arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

struct ReportWindow {
    std::unique_ptr<CDedorazor> content = std::make_unique<CDedorazor>(nullptr);
    // Initialised from content, so it must stay declared after it.
    C* db = content->datafile;
    QTemporaryDir dir;
    QStringList messages;
    QStringList captions;
    QStringList statsLog;
    QString saveName;
    int printChoice = -1;
    int pageAnswer = 0;
    hxtest::UrlOpenRecorder opened;

    // extra: fields after the four, as (type, caption); their ids are the
    // captions in lower case.
    explicit ReportWindow(const QList<QPair<C::EntryTypes, QString>>& extra = {}) {
        db->doc.docType = 22;
        db->doc.forms.append(C::sForm{QStringLiteral("Main"), QIcon()});
        // The order fixes the indexes record() writes to: 0 name, 1 rating, 3 note. The thumb is
        // 2, and extra fields start at 4.
        add(C::etString, "name", "Name");
        add(C::etRating, "rating", "Rating");
        add(C::etIcon, "thumb", "Thumbnail");
        add(C::etString, "note", "Note");
        for (const auto& field : extra) {
            add(field.first, field.second.toLower().toUtf8().constData(), field.second.toUtf8().constData());
        }
        db->construcDataLine(db->doc.defaultLine);
        db->setCFilePath(dir.path());
        db->setCFileName(QStringLiteral("Stamps.hx"));
        db->doc.docName = QStringLiteral("Stamps");
        QDir().mkpath(dir.filePath("Stamps"));
        QDir().mkpath(dir.filePath("cache"));
        // filePath() returns no trailing slash, so it is added here.
        content->m_pStorage->settings.setDocFolder(dir.filePath("Stamps") + "/");
        content->m_pStorage->settings.setCacheFolder(dir.filePath("cache") + "/");
        content->itemPreview->setStatsFace(std::make_unique<RecordingStatsFace>(&statsLog));
        saveName = dir.filePath("out");
        content->setSaveNameFunction([this](const QString& caption, const QString&, const QString&) {
            captions << caption;
            return saveName;
        });
        content->setInfoFunction([this](const QString& text, const QString&) { messages << text; });
        content->setPrintChoiceFunction([this] { return printChoice; });
        content->setPageSettingsFunction([this](QPrinter*) { return pageAnswer; });
    }

    void add(C::EntryTypes type, const char* id, const char* caption) {
        C::sdtype def;
        def.type = type;
        def.fieldId = QString::fromLatin1(id);
        // Extra captions arrive as UTF-8 bytes but are read as Latin-1, so only ASCII ones come
        // through unchanged.
        def.caption = QString::fromLatin1(caption);
        def.page = 1;
        def.inList = 1;
        db->doc.docHeader.append(def);
    }

    C::slinedata* record(const QString& name, int rating, const QString& note = QString()) {
        auto* r = new C::slinedata;
        db->construcDataLine(r);
        r->setStringValue(0, name, C::etString, "name");
        r->setIntValue(1, rating, C::etRating, "rating");
        r->setStringValue(3, note, C::etString, "note");
        // The list keeps the pointer; the caller gets it to set more values and must not delete
        // it.
        db->doc.records.append(r);
        return r;
    }

    // Gives the record at `position` thumbnails of pictures with these sizes.
    void thumbnails(int position, const QList<QSize>& sizes) {
        // Set for the whole store, so the last call decides for all records.
        content->m_pStorage->settings.thumbsPerRecord = sizes.size();
        QList<idNameImg> images;
        for (int i = 0; i < sizes.size(); ++i) {
            // Position 0 gives 100, 101 and so on, position 2 gives 300, 301; ids stay distinct
            // for up to 100 pictures a record.
            const int id = 100 * (position + 1) + i;
            QImage picture(sizes[i], QImage::Format_RGB32);
            // Hues step by 40 and must stay below 360, so nine pictures at most: the ninth has
            // 320.
            picture.fill(QColor::fromHsv(40 * i, 200, 200));
            picture.save(content->m_pStorage->getNamebyID(id, false), "JPG");
            images.append({id, QStringLiteral("p%1").arg(id)});
        }
        content->m_pStorage->loadThumbIcon(position, {}, 0, images, false, false, -1);
    }

    // Call after adding records.
    void show() {
        db->OnChectDBToUStaticID();
        db->genLocalData();
        C::layoutType layout; // a page that shows the name
        layout.name = QStringLiteral("Default");
        layout.fields << previewtest::PreviewFixture::layoutField(0, QStringLiteral("name"));
        // Replaces the whole list, so "Default" is the one layout however often this runs.
        db->layTemplList = {layout};
        content->itemPreview->loadMenuTemplates();
        content->UpdateList(true, false, QString());
    }

    CDataGridView* grid() { return content->listWidget->gridView; }
};

} // namespace reportwindow
