// Opens the report designer (or with "--card" the card designer) on a
// database file, by default the coins sample of this build. "--grab FILE"
// saves the window as a picture and quits.
//
// usage: hx_designer [--card] [--grab FILE] [database.hx]
#include "database/CDataFile.h"
#include "images/CStorage.h"
#include "reports/CReportCreator.h"
#include "reports/CReportCreatorWin.h"
#include "reports/CReportPE.h"
#include "settings/CAppSettings.h"

#include <QApplication>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool card = args.removeAll(QStringLiteral("--card")) > 0;
    QString grab;
    const int at = args.indexOf(QStringLiteral("--grab"));
    if (at >= 0 && at + 1 < args.size()) {
        grab = args.at(at + 1);
        args.erase(args.begin() + at, args.begin() + at + 2);
    }
    CAppSettings settings;
    const QString path =
        args.isEmpty() ? settings.resourcesPath + QStringLiteral("samples/Coins.hx") : args.first();
    CStorage storage(nullptr, CStorageSettings());
    CDataFile db(&storage, &settings, false);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "hx_designer: cannot open %s\n", qPrintable(path));
        return 1;
    }
    QDataStream in(&file);
    const QFileInfo info(path);
    if (db.load(in, info.absolutePath() + QLatin1Char('/'), info.fileName(), nullptr) != 0) {
        std::fprintf(stderr, "hx_designer: %s\n", qPrintable(db.errorString()));
        return 1;
    }
    CReportCreatorWin win(&db, &settings, nullptr, card ? 1 : 0);
    win.creator->pageEditor->fileName = QStringLiteral("designer.hxr");
    win.creator->init();
    if (!grab.isEmpty()) {
        win.show();
        QTimer::singleShot(500, &win, [&win, grab] {
            win.grab().save(grab);
            win.creator->unsaved = 0;
            win.done(0);
        });
    }
    win.exec();
    return 0;
}
