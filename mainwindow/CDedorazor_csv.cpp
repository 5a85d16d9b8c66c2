// CSV export of every record or of the grid's selected or visible rows,
// and CSV import of records into the open database. The file format, the cell texts and the row conversion live in
// the report library (reports/Csv*); here are the dialogs, the progress and
// the refresh of the window afterwards.
#include "mainwindow/CDedorazor.h"

#include "entry/CEntryDlg.h"
#include "entry/CEntryDlgWin.h"
#include "entry/EditItemCommand.h"
#include "images/CStorage.h"
#include "platform/DiskWriter.h"
#include "platform/PictureQueue.h"
#include "reports/CCSVTransferDlg.h"
#include "reports/CCSVTransferDlgWin.h"
#include "reports/CsvReader.h"
#include "reports/CsvRowConverter.h"
#include "reports/CsvWriter.h"
#include "settings/CAppSettings.h"
#include "settings/CAppStyle.h"
#include "settings/FileFunctions.h"
#include "settings/StaticTranslate.h"
#include "views/CCategoryList.h"
#include "views/CDataGridView.h"
#include "views/CListView.h"
#include "views/CListWidget.h"
#include "views/CTableWidgetItem.h"
#include "views/GridRoles.h"
#include "widgets/CInfoDlgWin.h"
#include "widgets/CProgressDialog.h"
#include "widgets/InertText.h"

#include "settings/ProgramText.h"
#include "widgets/FileChoosers.h"
#include <QAbstractProxyModel>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPushButton>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <memory>

namespace {

QString csvFilter() {
    return QStringLiteral("CSV ") + t("Files") + QStringLiteral(" (*.csv);;") + t("Text files") +
           QStringLiteral("(*.txt)");
}

// Progress repaints and event runs are spaced by at least this: a call per
// cell or per row would cost more than the work on a large collection.
constexpr int progressIntervalMs = 50;

// What one import run shares between its rows: the converter (which asks
// about pictures outside the CSV's folder once per import, and keeps the
// pictures the rows name for the decoders) and the clock that spaces the
// progress updates.
struct CsvImportRun {
    CsvImportRun(CDataFile* db, IImageStore* store, const QString& folder) : converter(db, store, folder) {
        converter.setDeferPictures(true);
        sincePaint.start();
    }
    Csv::RowConverter converter;
    QElapsedTimer sincePaint;
};

CsvImportRun* activeImport = nullptr;

} // namespace

bool CDedorazor::runCsvOptions(int mode, QString* codecName, QString* delimiter) {
    if (m_csvOptions) {
        return m_csvOptions(mode, codecName, delimiter);
    }
    auto* frame = new CCSVTransferDlgWin(datafile, settings, this, mode);
    frame->exec();
    const bool ok = frame->content()->result == 1;
    if (ok) {
        *codecName = frame->content()->codecName();
        *delimiter = frame->content()->delimiter();
    }
    delete frame;
    return ok;
}

// ---- export ----

CProgressDialog* CDedorazor::makeCsvExportProgress(QPoint cancelAt) {
    const QString label = t("Export") + QStringLiteral("...");
    auto* progress = new CProgressDialog(label, t("Cancel"), 0, 100, this);
    progress->setWindowModality(Qt::ApplicationModal);
    if (settings && settings->style) {
        progress->setStyleSheet(progress->styleSheet() + settings->style->progressBarSheet);
    }
    addCsvCancelButton(progress, cancelAt);
    progress->setFixedSize(250, 110);
    return progress;
}

// The box's own cancel button stays hidden; a themed one stops the command
// through the report stop flag.
void CDedorazor::addCsvCancelButton(CProgressDialog* progress, QPoint at) {
    progress->hideCancelButton();
    auto* cancel = new QPushButton(t("Cancel"), progress);
    if (settings && settings->style) {
        settings->style->setWidgetStyle(cancel, DLG_TOOL, WT_CANCEL_BUTTON);
    }
    cancel->setFixedSize(80, 23);
    cancel->move(at);
    connect(cancel, &QPushButton::clicked, progress, &CProgressDialog::cancel);
    connect(cancel, &QPushButton::clicked, this, &CDedorazor::onStopReport);
    connect(progress, &CProgressDialog::canceled, this, &CDedorazor::onStopReport);
}

std::function<bool(int)> CDedorazor::csvExportProgress(CProgressDialog* progress, int count) {
    auto sincePaint = std::make_shared<QElapsedTimer>();
    sincePaint->start();
    return [this, progress, count, sincePaint](int written) {
        if (sincePaint->elapsed() >= progressIntervalMs || written == count) {
            progress->setValue(100.0 * written / qMax(1, count));
            QCoreApplication::processEvents();
            sincePaint->restart();
        }
        return !reportStopped;
    };
}

std::function<void(int, int)> CDedorazor::undoProgress(CProgressDialog* progress) {
    auto from = std::make_shared<double>(-1.0);
    return [progress, from](int removed, int total) {
        if (*from < 0) {
            *from = progress->value();
        }
        progress->setValue(total > 0 ? *from * (total - removed) / total : 0.0);
        QCoreApplication::processEvents();
    };
}

void CDedorazor::informCsv(const QString& text, const QString& title) {
    if (m_info) {
        m_info(text, title);
    } else {
        CInfoDlgWin::showInfoMessageBox(title, text, settings, this);
    }
}

void CDedorazor::reportCsvExportFailure(const QString& reason, CProgressDialog* progress) {
    qWarning() << "CSV export:" << reason;
    progress->hide();
    informCsv(t("Can't create file!"), t("Error"));
}

void CDedorazor::reportCsvPicturesNotCopied(const QStringList& pictures) {
    if (pictures.isEmpty()) {
        return;
    }
    // A long list is cut: the box has to fit on the screen.
    constexpr int shown = 20;
    QString text = t("These pictures could not be copied beside the CSV file:");
    for (int i = 0; i < pictures.size() && i < shown; ++i) {
        text += QLatin1Char('\n') + pictures.at(i);
    }
    if (pictures.size() > shown) {
        text += QLatin1Char('\n') + t("and %1 more").arg(pictures.size() - shown);
    }
    informCsv(text, t("Export"));
}

void CDedorazor::OnExportCSV() {
    if (!datafile) {
        return;
    }
    QString codecName;
    QString delimiter;
    if (!runCsvOptions(0, &codecName, &delimiter)) {
        return;
    }
    const QString caption = t("Export to file");
    const QString start = CAppSettings::getDefaultDocFolder(QString());
    QString path = m_saveName ? m_saveName(caption, start, csvFilter())
                              : hxchooser::saveFile(this, caption, start, csvFilter());
    if (path.isEmpty()) {
        return;
    }
    std::unique_ptr<CProgressDialog> progress(makeCsvExportProgress(QPoint(160, 82)));
    progress->show();
    progress->setValue(0);
    reportStopped = false;
    if (QFileInfo(path).suffix().isEmpty()) {
        path += QStringLiteral(".csv");
    }
    Csv::Exporter exporter(datafile, m_pStorage);
    exporter.setWriter(hxplatform::DiskWriter::shared());
    exporter.setProgress(csvExportProgress(progress.get(), datafile->doc.records.size()));
    exporter.setUndo(undoProgress(progress.get()));
    if (!exporter.write(path, codecName, delimiter)) {
        reportCsvExportFailure(exporter.errorString(), progress.get());
        return;
    }
    progress->hide();
    reportCsvPicturesNotCopied(exporter.picturesNotCopied());
}

// ---- export of the grid's selected or visible rows ----

void CDedorazor::OnExportCSVSel() {
    OnExportCSVSel(false);
}

void CDedorazor::OnExportCSVVisible() {
    OnExportCSVSel(true);
}

QVector<int> CDedorazor::gridRecordIndexes(bool all) {
    QVector<int> indexes;
    CDataGridView* grid = listWidget ? listWidget->gridView : nullptr;
    if (!grid || !grid->model() || !grid->getGridModel()) {
        return indexes;
    }
    // Grid source row r is record r (the row whose key the grid shows), so
    // the proxy's mapping names the record without a search or a cell read.
    QAbstractItemModel* model = grid->model();
    auto* proxy = qobject_cast<QAbstractProxyModel*>(model);
    const int recordCount = datafile->doc.records.size();
    const auto recordOfRow = [&](int row) {
        const int source = proxy ? proxy->mapToSource(proxy->index(row, 0)).row() : row;
        return source >= 0 && source < recordCount ? source : -1;
    };
    if (all) {
        const int count = model->rowCount();
        indexes.reserve(count);
        for (int row = 0; row < count; ++row) {
            indexes.append(recordOfRow(row));
        }
    } else {
        for (const int row : selectedGridRows()) {
            indexes.append(recordOfRow(row));
        }
    }
    return indexes;
}

void CDedorazor::OnExportCSVSel(bool isVisible) {
    if (!datafile) {
        return;
    }
    QString codecName;
    QString delimiter;
    if (!runCsvOptions(0, &codecName, &delimiter)) {
        return;
    }
    const QString caption = t("Export to") + QStringLiteral(" .CSV");
    const QString start = CAppSettings::getDefaultDocFolder(QString());
    const QString filter = QStringLiteral("CSV ") + t("Files") + QStringLiteral(" (*.csv)");
    QString path = m_saveName ? m_saveName(caption, start, filter)
                              : hxchooser::saveFile(this, caption, start, filter);
    if (path.isEmpty()) {
        return;
    }
    if (QFileInfo(path).suffix().isEmpty()) {
        path += QStringLiteral(".csv");
    }
    const QVector<int> indexes = gridRecordIndexes(isVisible);
    std::unique_ptr<CProgressDialog> progress(makeCsvExportProgress(QPoint(165, 60)));
    progress->show();
    progress->setValue(0);
    reportStopped = false;

    Csv::Exporter exporter(datafile, m_pStorage);
    exporter.setWriter(hxplatform::DiskWriter::shared());
    Csv::CellStyle style;
    style.ratingMark = QString(QChar(0x2605));
    style.packedTime = true;
    exporter.setCellStyle(style);
    exporter.setProgress(csvExportProgress(progress.get(), indexes.size()));
    exporter.setUndo(undoProgress(progress.get()));
    if (!exporter.write(path, codecName, delimiter, &indexes)) {
        reportCsvExportFailure(exporter.errorString(), progress.get());
        return;
    }
    progress->hide();
    reportCsvPicturesNotCopied(exporter.picturesNotCopied());
}

// ---- import ----

void CDedorazor::installCsvImportQuestions(Csv::RowConverter& converter) {
    converter.setAskOutside([this](const QString& picture) {
        const QString text = t("The CSV file names pictures outside its folder, for example %1. Import them?")
                                 .arg(picture);
        return ask(InertText::asTyped(text), t("Import")) == 0;
    });
}

CDataFile::slinedata* CDedorazor::importCSVLine(QStringList row, QList<int> columnMap, QString& folder,
                                                double progress, double step, CProgressDialog* dialog,
                                                CDataFile::slinedata* record) {
    // Called on its own, one row is one import of its own, with the same
    // questions and messages as a whole file's.
    std::unique_ptr<CsvImportRun> own;
    CsvImportRun* run = activeImport;
    if (!run) {
        own = std::make_unique<CsvImportRun>(datafile, m_pStorage, folder);
        installCsvImportQuestions(own->converter);
        run = own.get();
    }
    const double cellStep = row.isEmpty() ? 0.0 : step / row.size();
    run->converter.setCellRead([run, dialog, progress, cellStep](int cells) {
        if (dialog && run->sincePaint.elapsed() >= progressIntervalMs) {
            dialog->setValueWait(progress + cellStep * cells, 1);
            run->sincePaint.restart();
        }
    });
    CDataFile::slinedata* made = run->converter.convert(row, columnMap);
    if (own) {
        storeCsvPictures(own->converter, dialog);
        // The pictures the row left out, in one box as at the end of a file.
        const Csv::Leftovers& left = own->converter.leftovers();
        if (left.missingPictures + left.refusedPictures > 0) {
            informCsv(InertText::asTyped(csvPicturesLeftOut(left).join(QLatin1Char('\n'))), t("Import"));
        }
    }
    return made ? made : record;
}

int CDedorazor::csvPictureBudgetMs(int pictures) {
    // An ordinary photo takes a decoder well under a quarter of a second, so
    // an import of a collection's own pictures gets every one of them, while
    // pictures that each take a decoder seconds cannot hold the import for
    // longer than this.
    constexpr int baseMs = 20000;
    constexpr int perPictureMs = 250;
    return int(qMin<qint64>(INT_MAX, baseMs + qint64(perPictureMs) * qMax(0, pictures)));
}

bool CDedorazor::storeCsvPictures(Csv::RowConverter& converter, CProgressDialog* progress) {
    const QVector<Csv::PendingPicture> pictures = converter.takePendingPictures();
    const auto cancelled = [progress] { return progress && progress->wasCanceled(); };
    if (!pictures.isEmpty() && m_pStorage) {
        hxplatform::PictureQueue::Limits limits;
        limits.ownFiles = true;
        limits.returnsCharge = true; // each picture is stored and let go as it comes
        limits.action = QStringLiteral("import");
        limits.timeMs = csvPictureBudgetMs(pictures.size());
        hxplatform::PictureQueue queue(limits, nullptr);
        QHash<int, int> pictureOfTicket;
        for (int i = 0; i < pictures.size(); ++i) {
            pictureOfTicket.insert(queue.addFile(pictures.at(i).path, m_pStorage->storedSizeLimit()), i);
        }
        int answered = 0;
        QEventLoop loop;
        // The encodes of pictures in the stored format run in the pool; each
        // one's bytes wait for the pictures of the rows before it, and the
        // disk writer stores them in the rows' order, the window turning
        // meanwhile.
        QObject encodes;
        QHash<int, QFuture<QByteArray>> running; // by ticket
        const auto answer = [&](const Csv::PendingPicture& picture, const idNameImg& added, const QString& why) {
            if (added.id >= 0) {
                converter.pictureStored(picture.key, added.id);
            } else {
                converter.pictureLeftOut(picture.key, picture.path, why);
            }
            ++answered;
            if (progress) {
                progress->setValue(100.0 * answered / pictures.size());
            }
            if (answered == pictures.size()) {
                loop.quit();
            }
        };
        CStorage* store = m_pStorage;
        struct Turn {
            bool ready = false;
            bool leftOut = false;
            QByteArray bytes;
            QString refusal; // why it was left out
        };
        QVector<Turn> turns(pictures.size());
        // Each picture is handed to the disk writer as soon as those of the
        // rows before it are: its id is taken then, so the ids follow the
        // rows, and the writer stores them in that order.
        int nextStore = 0;
        const auto storeNext = [&] {
            while (nextStore < turns.size() && turns.at(nextStore).ready) {
                const int i = nextStore++;
                const Csv::PendingPicture& picture = pictures.at(i);
                const QByteArray bytes = std::move(turns[i].bytes);
                turns[i].bytes = QByteArray();
                if (turns.at(i).leftOut) {
                    answer(picture, idNameImg{-1, QString()}, turns.at(i).refusal);
                } else if (!store->startStoredForm(picture.path, bytes, &encodes, [&, i](const idNameImg& added) {
                               answer(pictures.at(i), added, store->addImageRefusal());
                           })) {
                    answer(picture, idNameImg{-1, QString()}, store->addImageRefusal());
                }
            }
        };
        connect(&queue, &hxplatform::PictureQueue::decoded, &encodes,
                [&, store](int ticket, const QImage& image, const QString& why) {
                    const int index = pictureOfTicket.value(ticket);
                    const Csv::PendingPicture& picture = pictures.at(index);
                    if (image.isNull()) {
                        turns[index].ready = true;
                        turns[index].leftOut = true;
                        turns[index].refusal = why;
                        storeNext();
                        return;
                    }
                    auto* watcher = new QFutureWatcher<QByteArray>(&encodes);
                    connect(watcher, &QFutureWatcherBase::finished, &encodes, [&, watcher, ticket, index] {
                        turns[index].bytes = watcher->result();
                        turns[index].ready = true;
                        if (turns[index].bytes.isEmpty()) {
                            turns[index].leftOut = true;
                            turns[index].refusal =
                                QStringLiteral("the picture could not be encoded in the collection's picture format");
                        }
                        running.remove(ticket);
                        queue.release(ticket);
                        watcher->deleteLater();
                        storeNext();
                    });
                    const QString path = picture.path;
                    const QFuture<QByteArray> encode =
                        QtConcurrent::run([store, path, image] { return store->storedForm(path, image); });
                    running.insert(ticket, encode);
                    watcher->setFuture(encode);
                });
        if (progress) {
            connect(progress, &CProgressDialog::canceled, &loop, &QEventLoop::quit);
            progress->setValue(0);
        }
        // The decoders answer within the budget, and Cancel ends the wait
        // at once; the window goes on meanwhile.
        if (answered < pictures.size() && !cancelled()) {
            loop.exec();
        }
        // Pictures not answered when cancelled are left out; the queue's
        // end stops their decoders. An encode still running takes at most
        // the time of one picture of the stored size.
        queue.stop();
        for (QFuture<QByteArray>& encode : running) {
            encode.waitForFinished();
        }
    }
    converter.placePictures();
    return !cancelled();
}

void CDedorazor::OnImportCSV() {
    if (!datafile) {
        return;
    }
    QString codecName;
    QString delimiter;
    if (!runCsvOptions(1, &codecName, &delimiter)) {
        return;
    }
    const QString caption = t("Import from file");
    const QString start = CAppSettings::getDefaultDocFolder(QString());
    const QString path = m_openName ? m_openName(caption, start, csvFilter())
                                    : hxchooser::openFile(this, caption, start, csvFilter());
    if (path.isEmpty()) {
        return;
    }
    // The file is read block by block and each row becomes a record at once,
    // so the import holds the records it makes and one block and row more.
    Csv::FileReader reader(path, codecName, delimiter);
    // Line 2 is data unless it holds the captions, as the program's own
    // files do: other programs write one header line.
    CDataFile* db = datafile;
    reader.setCaptionsTest([db](const QStringList& header, const QStringList& cells) {
        return Csv::isCaptionsRow(*db, Csv::columnMap(*db, header), cells);
    });
    if (!reader.open()) {
        qWarning() << "CSV import:" << reader.errorString();
        // A file that opened but was refused for its first line is told of
        // as one refused for any later line.
        informCsv(reader.isOpen() ? t("The file could not be imported; nothing was changed.") + QLatin1Char('\n') +
                                        reader.errorString()
                                  : t("Can't open file!"),
                  t("Error"));
        return;
    }
    if (reader.empty()) {
        return;
    }
    QString folder = QFileInfo(path).absolutePath() + QLatin1Char('/');
    const QList<int> columnMap = Csv::columnMap(*datafile, reader.header());

    CProgressDialog progress(t("File load..."), t("Cancel"), 0, 100, this);
    if (settings && settings->style) {
        progress.setStyleSheet(progress.styleSheet() + settings->style->progressBarSheet);
    }
    addCsvCancelButton(&progress, QPoint(160, 82));
    progress.setWindowModality(Qt::WindowModal);
    progress.setFixedSize(250, 110);
    progress.setValue(0);
    progress.show();
    reportStopped = false;
    wait(10);

    CsvImportRun run(datafile, m_pStorage, folder);
    installCsvImportQuestions(run.converter);
    activeImport = &run;
    QVector<CDataFile::slinedata*>& records = datafile->doc.records;
    const int before = records.size();
    const QVector<CDataFile::sPersonInfo> personsBefore = datafile->doc.persons;
    // Tags the lists lack join them during the import.
    const QVector<CDataFile::sdtype> fieldsBefore = datafile->doc.docHeader;
    int made = 0;
    int skipped = 0;
    {
        // The rows' pictures are named by file, so the records gain image ids
        // only from the store.
        const ImageIdBatch idBatch(m_pStorage);
        // The formulas of every imported row share one time budget.
        const CDataFile::FormulaBudget formulas(*datafile);
        const double bytes = double(qMax<qint64>(1, reader.size()));
        QStringList row;
        while (!reportStopped && reader.next(&row)) {
            const double value = 100.0 * double(reader.position()) / bytes;
            CDataFile::slinedata* record = importCSVLine(row, columnMap, folder, value, 0.0, &progress, nullptr);
            if (record) {
                records.append(record);
                datafile->calcFormula(record, records.size() - 1);
                ++made;
            } else {
                ++skipped;
            }
            if (run.sincePaint.elapsed() >= progressIntervalMs) {
                progress.setValueWait(value, 1);
                run.sincePaint.restart();
            }
        }
        if (!reportStopped && !reader.failed() && storeCsvPictures(run.converter, &progress) &&
            run.converter.placedAny()) {
            // The formulas see the records' pictures.
            for (int i = before; i < records.size(); ++i) {
                datafile->calcFormula(records.at(i), i);
            }
        }
    }
    activeImport = nullptr;
    if (reportStopped || reader.failed()) {
        // A stopped or refused import changes nothing: the records it made
        // go again (pictures it stored stay unnamed in the image folder).
        for (int i = records.size() - 1; i >= before; --i) {
            delete records.at(i);
        }
        records.resize(before);
        datafile->doc.persons = personsBefore;
        datafile->doc.docHeader = fieldsBefore;
        progress.close();
        if (reader.failed()) {
            qWarning() << "CSV import:" << reader.errorString();
            informCsv(t("The file could not be imported; nothing was changed.") + QLatin1Char('\n') +
                          reader.errorString(),
                      t("Error"));
        }
        return;
    }
    // The entry form shows the field lists as they were when it was built.
    const bool listsGrew =
        !std::equal(fieldsBefore.cbegin(), fieldsBefore.cend(), datafile->doc.docHeader.cbegin(),
                    [](const CDataFile::sdtype& a, const CDataFile::sdtype& b) { return a.values == b.values; });
    if (listsGrew && edlg) {
        createEdlg();
    }
    // Only the last record goes into an open entry form: each load rebuilds
    // the whole form, and the user sees the last one anyway.
    if (made > 0 && edlg && edlg->m_pEntryDlg) {
        edlg->m_pEntryDlg->updateLayout(datafile, records.constLast(), false, records.size(), false, true, true);
    }
    progress.close();

    informCsv(csvImportSummary(made, skipped, reader.header(), run.converter.leftovers()), t("Import"));
    finishCsvImport();
}

// "40 items successfully imported" when every value of the file was taken;
// otherwise what was left out, by column and by field, with counts.
QString CDedorazor::csvImportSummary(int made, int skipped, const QStringList& header,
                                     const Csv::Leftovers& leftovers) const {
    if (skipped == 0 && leftovers.isEmpty()) {
        return QString::number(made) + QLatin1Char(' ') + t("items successfully imported");
    }
    // A long list is cut: the box has to fit on the screen.
    constexpr int shown = 12;
    const auto list = [](const QStringList& names) {
        QString text = names.mid(0, shown).join(QStringLiteral(", "));
        if (names.size() > shown) {
            text += QLatin1Char(' ') + t("and %1 more").arg(names.size() - shown);
        }
        return text;
    };
    QString text = QString::number(made) + QLatin1Char(' ') + t("items imported. Left out:");
    if (!leftovers.unmatchedColumns.isEmpty()) {
        QStringList columns;
        for (auto it = leftovers.unmatchedColumns.cbegin(); it != leftovers.unmatchedColumns.cend(); ++it) {
            const QString name = header.value(it.key());
            const QString column =
                name.isEmpty() ? t("column %1").arg(it.key() + 1) : QStringLiteral("\"%1\"").arg(name);
            columns << t("%1 (%2 values)").arg(column).arg(it.value());
        }
        text +=
            QLatin1Char('\n') + t("Columns that match no field of this collection:") + QLatin1Char(' ') + list(columns);
    }
    if (!leftovers.refusedValues.isEmpty()) {
        QStringList fields;
        for (auto it = leftovers.refusedValues.cbegin(); it != leftovers.refusedValues.cend(); ++it) {
            const CDataFile::sdtype& def = datafile->doc.docHeader.at(it.key());
            fields << t("%1 (%2 values)").arg(def.caption.isEmpty() ? def.fieldId : def.caption).arg(it.value());
        }
        text += QLatin1Char('\n') + t("Values these fields could not take:") + QLatin1Char(' ') + list(fields);
    }
    for (const QString& line : csvPicturesLeftOut(leftovers)) {
        text += QLatin1Char('\n') + line;
    }
    if (skipped > 0) {
        text += QLatin1Char('\n') + QString::number(skipped) + QLatin1Char(' ') +
                t("rows skipped: their number of cells differs from the header's");
    }
    // Column and field names come from the file and the collection.
    return InertText::asTyped(text);
}

// The missing pictures and those the store refused, each kind with its count
// and then the names kept of it (with the store's reasons), one a line: the
// box scrolls.
QStringList CDedorazor::csvPicturesLeftOut(const Csv::Leftovers& leftovers) {
    constexpr int shown = Csv::Leftovers::namedPictures;
    QStringList lines;
    for (const bool missing : {true, false}) {
        const int count = missing ? leftovers.missingPictures : leftovers.refusedPictures;
        if (count == 0) {
            continue;
        }
        QStringList names;
        for (const Csv::PictureLeftOut& picture : leftovers.pictures) {
            if (picture.missing == missing && names.size() < shown) {
                names << (picture.reason.isEmpty() ? picture.path
                                                   : QStringLiteral("%1 (%2)").arg(picture.path, picture.reason));
            }
        }
        lines << (missing ? t("Pictures not found (%1):") : t("Pictures that could not be read (%1):")).arg(count);
        lines << names;
        if (count > names.size()) {
            lines << t("and %1 more").arg(count - names.size());
        }
    }
    return lines;
}

void CDedorazor::finishCsvImport() {
    datafile->localData.modified = true;
    UpdateList(true, false, QString());
    if (catList) {
        catList->updateMenu(datafile);
    }
    if (listWidget && listWidget->cardList && listWidget->cardList->isVisible()) {
        OnThumb();
    }
    updateControlStatus(false, false);
    OnChectDBToUStaticID();
    refreshStatistics();
    renewAllThumbnails();
}

// Every record, old and new, gets a new icon id and its thumbnails built again.
void CDedorazor::renewAllThumbnails() {
    if (!m_pStorage) {
        return;
    }
    const int icon = datafile->indexByFieldType(CDataFile::etIcon);
    CProgressDialog progress(this);
    progress.setWindowModality(Qt::ApplicationModal);
    if (settings && settings->style) {
        progress.setStyleSheet(progress.styleSheet() + settings->style->progressBarSheet);
    }
    progress.setRange(0, 101);
    progress.hideCancelButton();
    progress.setLabelText(t("Updating Icons...") + QStringLiteral("..."));
    progress.show();
    QEventLoop loop;
    QTimer::singleShot(150, &loop, &QEventLoop::quit);
    loop.exec();

    m_pStorage->clearThumbImage();
    const QVector<CDataFile::slinedata*>& records = datafile->doc.records;
    const double step = records.isEmpty() ? 0.0 : 100.0 / records.size();
    QElapsedTimer sincePaint;
    sincePaint.start();
    for (int i = 0; i < records.size(); ++i) {
        if (icon >= 0) {
            const qint64 uid = QDateTime::currentMSecsSinceEpoch() + (qint64(rand()) << 24);
            records.at(i)->setSdtIconUid(icon, uid, QString());
        }
        rebuildThumbnails(datafile, m_pStorage, i, false);
        if (sincePaint.elapsed() >= progressIntervalMs) {
            progress.setValueWait(step * i, 1);
            sincePaint.restart();
        }
    }
    progress.setValue(100);
    progress.hide();
}
