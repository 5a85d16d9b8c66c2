// The main window's part in the online look-ups: keeping the local parser
// files up to date.
#include "mainwindow/CDedorazor.h"

#include "online/CParserTools.h"

// Runs when the window is built and on a forced update of the add-ons:
// each local parser file is refreshed from the copy shipped with the
// program when that one is not older; then the add-on index is fetched.
void CDedorazor::onUpdateAddOns() {
    for (const QString& extension : {QStringLiteral(".prb"), QStringLiteral(".prs"), QStringLiteral(".prh")}) {
        CParserTools::loadParsers(settings, extension);
    }
    connect(this, &CDedorazor::itemTemplatesLoaded, this, &CDedorazor::slotDownloadAddOnIndex, Qt::UniqueConnection);
    emit itemTemplatesLoaded();
}
