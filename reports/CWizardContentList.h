#pragma once
// The checklist and cards wizard: the user orders database fields in
// "Field order" by dragging them from "Available fields", sets columns,
// rows, line height, title line and paper, and Ok builds a report design
// from them without the designer: one row block repeated down the page
// (checklist) or one card block repeated in a grid (cards). The design is
// saved as "wizard_report<N>.hxr" in the database's image folder; the caller
// reads result and reportPath after the frame ran.

#include <QPoint>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>

class AweasomeCheckBox;
class AweasomeComboBox;
class AweasomeSpinBox;
class CAppSettings;
class CDataFile;
class CREPage;
class CReportPE;
class CWCLContainer;
class CWCLItem;
class QDialog;
class QLabel;
class QPushButton;

class CWizardContentList : public QWidget {
    Q_OBJECT
public:
    enum ListIndex { FieldOrder = 0, AvailableFields = 1 };

    // mode 0 checklist, 1 cards. Neither pointer is owned.
    CWizardContentList(CDataFile* dataFile, CAppSettings* settings, int mode, QWidget* parent);

    // Fills "Available fields" with the fields a report can show.
    void loadField();
    void initStyle();

    // Adds a data field item of field `field` to the block at the design-view
    // position p with size s; an Image List field shows image `imageNumber`.
    void OnAddField(QPoint p, int field, CREPage* block, CReportPE* design, QSize s, int imageNumber);
    // OnAddField at the layout grid's cell (column, row).
    void addFieldGrid(int column, int row, int field, CREPage* block, CReportPE* design, QSize s, int imageNumber);

    // Block rows of a checklist page of that height at line height L.
    static int rowsPerPage(double pageHeight, int lineHeight);
    // "wizard_report<N>.hxr" for the first N from 1 with no such file in
    // folder; "wizard_report999999.hxr" when all are taken.
    static QString freeReportName(const QString& folder);
    // The database's image folder with a trailing "/"; empty without one.
    QString reportFolder() const;

    // ---- test seams ----
    using InfoFunction = std::function<void(const QString& title, const QString& text)>;
    using DialogRunner = std::function<void(QDialog* frame)>;
    // Replaces the error message box.
    void setInfoFunction(InfoFunction f) { m_info = std::move(f); }
    // Runs the page-size dialog modally (null: exec).
    void setDialogRunner(DialogRunner f) { m_runner = std::move(f); }

    int mode = 0;
    QList<CWCLContainer*> containers;  // [FieldOrder] keeps drops, [AvailableFields] discards them
    CWCLItem* currentItem = nullptr;   // the selected tile of "Field order"
    CAppSettings* settings = nullptr;
    CDataFile* dataFile = nullptr;
    int result = -1;                   // 0 once a report was saved
    QString reportPath;                // full path of the saved report
    int imageField = 0;                // cards: the last Image List field
    int reportGridX = 10;
    int reportGridY = 10;
    double layoutGrid[2] = {7.5, 7.5}; // the report grid of 10 at the designer's 100% zoom
    double pageWidth = 863.6;          // report units (101.6 per inch): Letter
    double pageHeight = 1117.6;
    QString reportName;

    AweasomeComboBox* titleCombo = nullptr;
    AweasomeSpinBox* columnsBox = nullptr;
    AweasomeSpinBox* rowsBox = nullptr;   // cards only
    AweasomeCheckBox* dateCheck = nullptr;
    AweasomeCheckBox* pageNumbersCheck = nullptr;
    QPushButton* pageSettingsButton = nullptr;
    AweasomeSpinBox* lineHeightBox = nullptr;
    AweasomeComboBox* layoutCombo = nullptr; // shown in cards mode
    AweasomeSpinBox* imagesBox = nullptr;    // shown in cards mode
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

public slots:
    void slotOnTitle(int index);
    void OnItemSelected(void* tile);
    void slotOnListSetting();
    void OnExit();
    void OnOk();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // A chosen field as the layout reads it.
    struct Chosen {
        int fieldIndex = 0;
        int fieldType = 0;
    };

    void buildLists();
    void buildControls();
    CWCLItem* newTile(int list, int field);
    QList<Chosen> chosenFields() const;
    void closeFrame();

    // CWizardContentList_layout.cpp
    void layoutChecklist(CReportPE& design, const QList<Chosen>& fields, int& ox, int oy, int rows);
    void layoutCards(CReportPE& design, QList<Chosen> fields, int ox, int oy);
    void addTitleLine(CReportPE& design, int ox, int oy, int rows);
    bool saveDesign(CReportPE& design);
    void showError(const QString& title, const QString& text);

    InfoFunction m_info;
    DialogRunner m_runner;
};
