// The main window's part in the online look-ups: keeping the local parser
// files up to date, and the item look-up behind Add (Web).
#include "mainwindow/CDedorazor.h"

#include "online/CAddDlg.h"
#include "online/CParserTools.h"

#include <QDir>

// Runs when the window is built and on a forced update of the add-ons:
// each local parser file is refreshed from the copy shipped with the
// program when that one is not older, the installed item templates are
// listed, and the next add-on source starts once this call has returned.
void CDedorazor::onUpdateAddOns() {
    for (const QString& extension : {QStringLiteral(".prb"), QStringLiteral(".prs"), QStringLiteral(".prh")}) {
        CParserTools::loadParsers(settings, extension);
    }
    knownItemTemplates =
        QDir(templateFolder()).entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    // Queued: the chain never starts inside the handler that ended the last one.
    connect(this, &CDedorazor::itemTemplatesLoaded, this, &CDedorazor::loadNextAddOnSource,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    emit itemTemplatesLoaded();
}

// The look-up dialog runs modally; its record (if any) goes to the caller,
// which shows it in the entry form or frees it, by the result code.
void CDedorazor::installLookupRunner() {
    setLookupRunner([](CDataFile* db, CAppSettings* appSettings, QWidget* parent) {
        CAddDlgWin frame(db, appSettings, parent);
        frame.exec();
        return LookupResult{frame.addDlg->newRecord, frame.addDlg->retCode};
    });
}
