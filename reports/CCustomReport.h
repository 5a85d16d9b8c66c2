#pragma once
// The custom report manager: the report designs (".hxr" files in the
// database's image folder) listed by the name and thumbnail of their
// headers, with commands to create, edit, import, duplicate, delete, print
// and write them as PDF.
//
// Printing takes its records either from the main window's item views
// (asked for on every print) or from a list the caller fills once.

#include <QImage>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

class AweasomeListWidget;
class AweasomePushButton;
class CAppSettings;
class CDataFile;
class CListWidget;
class CREPage;
class CReportPE;
class QDialog;
class QLabel;
class QPrinter;
class QPushButton;

class CCustomReport : public QWidget {
    Q_OBJECT
public:
    // One listed report file.
    struct sDBFile {
        QString name;
        QString path;
        QImage thumbnail;
    };

    // Neither pointer is owned.
    CCustomReport(CDataFile* dataFile, CAppSettings* settings, QWidget* parent);

    // Reads the header of one report file into entry; false (entry's name
    // and thumbnail untouched) for a file that cannot be opened, has another
    // magic, a newer version or ends inside its header.
    bool loadDBPreview(const QString& path, sDBFile& entry);
    // Rebuilds reportFiles from the database's image folder.
    void loadDBPreviews();
    // Refills the list and restores the current row (the first row when it
    // fell outside the list).
    void updateList();
    void updateStatus();
    // Makes the entry with that path current; nothing when none has it.
    void setCurentToPath(const QString& path);
    // The entry of the current row, or -1.
    int currentEntry() const;

    // Whether a page shows record data (a data field, an Image List image or
    // a barcode): such a page takes one record per print. False for a null
    // page or one without items.
    static bool preparePrintReportBlock(CREPage* page);

    // Prints the current report: mode 0 through the print dialog, 1 into a
    // PDF file.
    void printReport(int mode);

    // The database's report folder (its image folder), with a trailing "/".
    QString reportFolder() const;
    // "report" + N + ".hxr" there for the first N from 1 whose file does not
    // exist; the search ends at N = last.
    QString freeFileName(int last) const;

    // ---- test seams: each replaces a dialog ----
    using SaveNameFunction = std::function<QString(const QString& caption, const QString& folder, const QString& filter)>;
    using AskFunction = std::function<int(const QString& title, const QString& text)>;
    using PrintChoiceFunction = std::function<int()>;
    using PrinterFunction = std::function<int(QPrinter* printer)>;
    using DialogRunner = std::function<void(QDialog* frame)>;
    using InfoFunction = std::function<void(const QString& title, const QString& text)>;
    void setInfoFunction(InfoFunction f) { m_info = std::move(f); }
    void setSaveNameFunction(SaveNameFunction f) { m_saveName = std::move(f); }
    void setOpenNameFunction(SaveNameFunction f) { m_openName = std::move(f); }
    void setAskFunction(AskFunction f) { m_ask = std::move(f); }
    void setPrintChoiceFunction(PrintChoiceFunction f) { m_printChoice = std::move(f); }
    // The page settings prompt (PDF) and the print dialog (printer): 0 when confirmed.
    void setPageSettingsFunction(PrinterFunction f) { m_pageSettings = std::move(f); }
    void setPrintDialogFunction(PrinterFunction f) { m_printDialog = std::move(f); }
    // Runs the designer and the paper size dialog modally.
    void setDialogRunner(DialogRunner f) { m_runner = std::move(f); }

    QList<sDBFile> reportFiles;
    QList<int> printItems;          // record positions to print
    CListWidget* itemViews = nullptr; // not owned; null when printItems is given
    int currentRow = 0;
    bool stopped = false;           // the print's stop flag

    AweasomeListWidget* list = nullptr;
    QLabel* preview = nullptr;
    QPushButton* doneButton = nullptr;
    AweasomePushButton* newButton = nullptr;
    AweasomePushButton* copyButton = nullptr;
    AweasomePushButton* addButton = nullptr;
    AweasomePushButton* deleteButton = nullptr;
    AweasomePushButton* editButton = nullptr;
    AweasomePushButton* printButton = nullptr;
    AweasomePushButton* pdfButton = nullptr;

public slots:
    void OnItemChanged();
    void OnNew();
    void OnEdit();
    void OnAdd();
    void OnCopy();
    void OnDelete();
    void OnPrint();
    void OnPDF();
    void OnOk();
    void onStopReport();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    AweasomePushButton* commandButton(const QString& text, int glyph, const QColor& color, int x,
                                      void (CCustomReport::*slot)());
    void initStyle();
    void runDialog(QDialog* frame);
    // The records of a print from the grid; false when the command stops.
    bool gatherPrintItems();

    CDataFile* dataFile = nullptr;
    CAppSettings* settings = nullptr;
    SaveNameFunction m_saveName;
    SaveNameFunction m_openName;
    AskFunction m_ask;
    PrintChoiceFunction m_printChoice;
    PrinterFunction m_pageSettings;
    PrinterFunction m_printDialog;
    DialogRunner m_runner;
    InfoFunction m_info;
    void showError();
    // Reads the report file of the list entry into the editor; false after
    // showing why it could not be read (the editor is then not to be used).
    bool loadReport(int entry, CReportPE* editor);
};
