#include "reports/ReportOutput.h"

#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QSaveFile>
#include <QTextDocument>
#include <QTextStream>
#include <cstdio>

namespace hxreports {

QString temporaryNameFor(const QString& target) {
    const QFileInfo info(target);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".hxtmp");
}

bool replaceFile(const QString& tmp, const QString& target) {
    // QFile::rename does not replace an existing file; rename(2) does, in one step.
    if (std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(tmp);
        return false;
    }
    return true;
}

bool writeUtf8TextFile(const QString& path, const QString& text) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        return false;
    }
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    stream << text;
    stream.flush();
    return stream.status() == QTextStream::Ok && file.commit();
}

bool printDocumentToPdf(QTextDocument* document, QPrinter* printer, const QString& path) {
    const QString tmp = temporaryNameFor(path);
    QFile::remove(tmp);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(tmp);
    document->print(printer);
    // The PDF engine writes nothing when it cannot open its file.
    if (QFileInfo(tmp).size() <= 0) {
        QFile::remove(tmp);
        return false;
    }
    return replaceFile(tmp, path);
}

QString withPdfSuffix(const QString& path) {
    return QFileInfo(path).suffix().isEmpty() ? path + QStringLiteral(".pdf") : path;
}

} // namespace hxreports
