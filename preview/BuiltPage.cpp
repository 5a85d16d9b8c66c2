#include "preview/BuiltPage.h"

#include "database/CDataFile.h"
#include "settings/CAppSettings.h"
#include "settings/Folders.h"

#include <QFileInfo>

namespace hxpreview {
namespace {

bool isHtmlSpace(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r') ||
           c == QLatin1Char('\f');
}

// One past the end of the comment, doctype or other "<!" or "<?" markup at
// p, where the browser's tokenizer ends it; -1 when the text ends first. A
// comment ends at "-->" or "--!>", or at once as "<!-->" or "<!--->"; all
// the others end at the next '>' (a doctype too, even inside a quoted
// identifier).
int markupEnd(const QString& html, int p) {
    if (html.midRef(p, 4) == QLatin1String("<!--")) {
        const int body = p + 4;
        if (html.midRef(body, 1) == QLatin1String(">")) {
            return body + 1;
        }
        if (html.midRef(body, 2) == QLatin1String("->")) {
            return body + 2;
        }
        const int plain = html.indexOf(QLatin1String("-->"), body);
        const int bang = html.indexOf(QLatin1String("--!>"), body);
        if (plain < 0 && bang < 0) {
            return -1;
        }
        return bang < 0 || (plain >= 0 && plain < bang) ? plain + 3 : bang + 4;
    }
    const int close = html.indexOf(QLatin1Char('>'), p + 2);
    return close < 0 ? -1 : close + 1;
}

// Where the first element of the document would begin: past a byte order
// mark and any white space, comments and doctype before it.
int prologEnd(const QString& html) {
    int p = html.startsWith(QChar(0xFEFF)) ? 1 : 0;
    for (;;) {
        while (p < html.size() && isHtmlSpace(html.at(p))) {
            ++p;
        }
        const QStringRef next = html.midRef(p, 2);
        if (next != QLatin1String("<!") && next != QLatin1String("<?")) {
            return p;
        }
        const int end = markupEnd(html, p);
        if (end < 0) {
            return p; // the rest is one comment
        }
        p = end;
    }
}

} // namespace

QString builtPagePolicy() {
    // Scripts may be inline and use eval: templates are written so. Nothing
    // that opens a connection of its own is allowed at all.
    return QStringLiteral("default-src file:; script-src file: 'unsafe-inline' 'unsafe-eval'; "
                          "style-src file: 'unsafe-inline'; img-src file: data:; font-src file: data:; "
                          "connect-src 'none'; worker-src 'none'; child-src 'none'; frame-src 'none'; "
                          "object-src 'none'; form-action 'none'; base-uri file:; manifest-src 'none'");
}

QString withBuiltPagePolicy(const QString& html) {
    QString page = html;
    page.insert(prologEnd(html),
                QStringLiteral("<meta http-equiv=\"Content-Security-Policy\" content=\"") + builtPagePolicy() +
                    QStringLiteral("\">"));
    return page;
}

QStringList bundledScriptFolders() {
    const QFileInfo jquery(hxDataFilePath(QStringLiteral("jquery/jquery-3.1.0.min.js")));
    QStringList folders{jquery.absolutePath()};
    // A file the system package links elsewhere is read from there.
    if (jquery.exists() && jquery.canonicalPath() != jquery.absolutePath()) {
        folders << jquery.canonicalPath();
    }
    return folders;
}

QStringList itemPageFolders(const QUrl& templateBase, const CDataFile* db) {
    QStringList folders;
    if (templateBase.isLocalFile() && !templateBase.toLocalFile().isEmpty()) {
        folders << templateBase.toLocalFile();
    }
    folders << bundledScriptFolders();
    if (db && db->storage) {
        folders << db->storage->getDocFolder() << db->storage->getCacheFolder();
    }
    // The no-picture image stands in for a picture whose file is missing.
    if (db && db->settings) {
        folders << db->settings->imagesPath;
    }
    folders.removeAll(QString());
    return folders;
}

} // namespace hxpreview
