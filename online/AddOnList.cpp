/*
 * Turns the replies of the add-on server into plain structs, and tests whether a path lies below a
 * folder. Both readers first pass the raw bytes through listText and then cut the text at its
 * markers. A head with too few fields makes its reader return false, while a bad template record
 * is dropped and the others still come through.
 */
#include "online/AddOnList.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace addons {

bool isSafeName(const QString& name) {
    static const QRegularExpression rule(QStringLiteral("^[A-Za-z0-9 _.-]+$"));
    return name != QLatin1String(".") && name != QLatin1String("..") && rule.match(name).hasMatch();
}

bool liesInside(const QString& folder, const QString& path) {
    const QString base = QDir::cleanPath(QDir(folder).absolutePath());
    const QString target = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // The closing slash keeps "/a/bc" from counting as inside "/a/b".
    const QString prefix = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
    return target.size() > prefix.size() && target.startsWith(prefix);
}

QString listText(QByteArray bytes) {
    bytes.replace(QByteArray(1, '\0'), QByteArray());
    return QString::fromLatin1(bytes);
}

bool readParserListHead(const QByteArray& body, ParserListHead* head) {
    const QString text = listText(body);
    // Without "[n]" indexOf gives -1, and left(-1) keeps the whole text.
    const QString first = text.left(text.indexOf(QStringLiteral("[n]")));
    const QStringList fields = first.split(QStringLiteral("[,]"));
    if (fields.size() < 4) {
        return false;
    }
    *head = {fields.at(1), fields.at(2), fields.at(3)};
    return true;
}

QList<TemplateEntry> readTemplateList(const QByteArray& body) {
    // "...html" would make the folder "..", "..html" the folder ".".
    QList<TemplateEntry> entries;
    for (const QString& text : listText(body).split(QStringLiteral("[#]"))) {
        const QStringList fields = text.split(QStringLiteral("[,]"));
        TemplateEntry entry{fields.first(), {}};
        // ".html" alone leaves an empty folder name, which the "+" in the rule refuses.
        if (!isSafeName(entry.fileName) || !entry.fileName.endsWith(QLatin1String(".html")) ||
            !isSafeName(entry.folderName())) {
            continue;
        }
        if (fields.size() >= 2) {
            entry.assets = fields.at(1).split(QStringLiteral("[|]"));
        }
        entries.append(entry);
    }
    return entries;
}

} // namespace addons
