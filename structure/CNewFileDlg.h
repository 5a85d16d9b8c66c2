#pragma once

// The new-collection wizard's content: the new database's file name and
// folder, its collection name, kind, icon and preview settings. "Create"
// checks the input and the place on disk, builds the chosen kind's structure
// into the database it was given and closes with result 0; the caller then
// writes the database. Modes: 0 a built-in kind, 1 a template database given
// as bytes (no kind list; the template's icon and a "Show All" button),
// 2 the name and folder only (a package of the cloud sync).
//
//   CNewFileDlg.cpp        construction, window, input checks, Create
//   CNewFileDlg_icons.cpp  the icon list: kind changes, "Show All", custom icons

#include <QByteArray>
#include <QPair>
#include <QVector>
#include <QWidget>
#include <functional>

class AweasomeComboBox;
class AweasomeListWidget;
class CAppSettings;
class CDataFile;
class QLineEdit;
class QPushButton;

class CNewFileDlg : public QWidget {
    Q_OBJECT
public:
    // `templateBytes` (owned by the caller, may be null) is the whole
    // template database file, read in mode 1 only.
    CNewFileDlg(CDataFile* file, CAppSettings* settings, QWidget* parent, int mode, QByteArray* templateBytes);
    ~CNewFileDlg() override;

    void initVals();
    // Proposes a free file name in the folder field's folder: "mycollection"
    // or the first free numbered variant (modes 0 and 1 only while the field
    // is empty; mode 2 numbers the name the caller put there).
    void initDBName();
    void initStyle();
    // Whether a database may be created from the input; on success sets
    // newDBPath and, outside mode 2, the folder field to the collection folder.
    bool validateDB();
    // Builds the chosen kind into the database (name, kind, icon as typed and chosen).
    void constructBaseFile();

    // Seams for the system dialogs: a folder chooser (caption) and an image
    // chooser (caption, filter); both give an empty text when cancelled. The
    // message seam shows an error box (title, text).
    void setFolderFunction(std::function<QString(QWidget*, const QString&)> f) { m_folderFunction = std::move(f); }
    void setImageFileFunction(std::function<QString(QWidget*, const QString&, const QString&)> f) {
        m_imageFileFunction = std::move(f);
    }
    void setMessageFunction(std::function<void(const QString&, const QString&)> f) { m_messageFunction = std::move(f); }

    // The current kind: the item data of the kind list's current entry; 0 when none.
    int currentKind() const;

    static constexpr int kWidth = 800;
    static constexpr int kHeight = 580;
    static constexpr int kNameOnlyHeight = 150;

    QLineEdit* m_pFolderEdit = nullptr;
    QLineEdit* m_pFileNameEdit = nullptr;
    QLineEdit* m_pCollectionNameEdit = nullptr;
    AweasomeComboBox* m_pKindCombo = nullptr;
    AweasomeListWidget* m_pIconList = nullptr;
    AweasomeComboBox* m_pPreviewImagesCombo = nullptr;
    AweasomeComboBox* m_pPreviewQualityCombo = nullptr;
    QPushButton* m_pCustomIconButton = nullptr;
    QPushButton* m_pShowAllButton = nullptr;
    QPushButton* m_pBrowseButton = nullptr;
    QPushButton* m_pOkButton = nullptr;
    QPushButton* m_pCancelButton = nullptr;
    QWidget* m_pPage = nullptr;
    QByteArray* m_pTemplateBytes = nullptr;
    CAppSettings* m_pSettings = nullptr;
    CDataFile* m_pDataFile = nullptr;
    QVector<QPair<int, QString>> m_kinds;
    int m_nResult = -1;
    QString newDBPath;
    int m_nMode = 0;

public slots:
    void OnOk();
    void OnCancel();
    void OnBrowse();
    void OnCustomIcon();
    void OnColTypeChanged(int idx);
    void slotShowAllIcon();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void createControls();
    void placeControls();
    void showError(const QString& text);
    QString imagesFolder() const;
    void fillForTemplate();

    std::function<QString(QWidget*, const QString&)> m_folderFunction;
    std::function<QString(QWidget*, const QString&, const QString&)> m_imageFileFunction;
    std::function<void(const QString&, const QString&)> m_messageFunction;
};
