#pragma once

// The database settings dialog's content: step 1 holds the collection name,
// icon, maximum image size, preview settings, title field and the author
// order and localisation boxes; step 2 a table of the fields on the entry
// form's pages, whose captions are edited there. Finish writes the name,
// icon, image size (rescaling the stored images), author order and captions
// into the database and closes with result 0. The caller fills the
// title-field list before exec() and afterwards applies the preview
// settings, the title field and the localisation itself.

#include <QSize>
#include <QWidget>
#include <functional>

class AweasomeCheckBox;
class AweasomeComboBox;
class AweasomeListWidget;
class AweasomeTableWidget;
class CAppSettings;
class CDataFile;
class QLineEdit;
class QPushButton;

class CDBStructureDlg : public QWidget {
    Q_OBJECT
public:
    CDBStructureDlg(CDataFile* file, CAppSettings* settings, QWidget* parent);
    ~CDBStructureDlg() override;

    void initStyle();
    // Rebuilds the field table from the fields placed on a page.
    void genTableList();
    // Writes name, icon and maximum image size (and rescales the stored
    // images); false, with "Wrong collection name!" shown, when the name is
    // empty or spaces only, in which case nothing is written.
    bool updateBaseFile();
    // Writes the table's captions into the fields placed on a page.
    void updateDataFromTable();

    // Seams for the system dialogs: the error box (title, text) and the
    // image chooser (caption, filter; empty when cancelled). The rescaler
    // brings the images of a folder within a size.
    void setMessageFunction(std::function<void(const QString&, const QString&)> f) { m_messageFunction = std::move(f); }
    void setImageFileFunction(std::function<QString(QWidget*, const QString&, const QString&)> f) {
        m_imageFileFunction = std::move(f);
    }
    void setRescaleFunction(std::function<void(const QString& folder, QSize size)> f) {
        m_rescaleFunction = std::move(f);
    }

    static constexpr int kWidth = 700;
    static constexpr int kHeight = 620;

    QLineEdit* m_pNameEdit = nullptr;
    AweasomeComboBox* m_pSizeCombo = nullptr;
    AweasomeCheckBox* m_pAuthorOrderCheck = nullptr; // book databases only, else null
    AweasomeCheckBox* m_pLocalizeCheck = nullptr;
    AweasomeComboBox* m_pPreviewImagesCombo = nullptr;
    AweasomeComboBox* m_pPreviewQualityCombo = nullptr;
    AweasomeComboBox* m_pTitleFieldCombo = nullptr; // filled by the caller
    AweasomeListWidget* m_pIconList = nullptr;
    QPushButton* m_pCustomIconButton = nullptr;
    QPushButton* m_pShowAllButton = nullptr;
    AweasomeTableWidget* m_pFieldTable = nullptr;
    QPushButton* m_pFinishButton = nullptr;
    QPushButton* m_pBackButton = nullptr;
    QPushButton* m_pNextButton = nullptr;
    QPushButton* m_pCancelButton = nullptr;
    QWidget* m_pPage1 = nullptr;
    QWidget* m_pPage2 = nullptr;
    CAppSettings* m_pSettings = nullptr;
    // -1 until Finish succeeds, then 0.
    int m_nResult = -1;
    // Set by Finish in a book database when "rew_author_name" changed.
    bool m_bAuthorOrderChanged = false;
    CDataFile* m_pDataFile = nullptr;

public slots:
    void OnExit();
    void OnOk();
    void OnStep1();
    void OnStep2();
    void OnCustomIcon();
    void OnShowAll();
    void OnCancel();
    void OnCurLang(bool isChecked);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void createControls();
    void createPage1Controls();
    void fillSizeList();
    void placeButtons();
    void closeFrame();
    bool isBooks() const;

    std::function<void(const QString&, const QString&)> m_messageFunction;
    std::function<QString(QWidget*, const QString&, const QString&)> m_imageFileFunction;
    std::function<void(const QString&, QSize)> m_rescaleFunction;
};
