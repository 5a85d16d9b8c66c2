#pragma once
// Preferences: the application-wide settings of CAppSettings (auto-save,
// backups and their folder, update check, window geometry, database paths,
// language, text scale, how dropped files are added) and the open database's
// two delete confirmations ("askDeleteItemDB", "askDeleteImage"). Lives in a
// CSettingsDlgWin frame; callers run the frame and read getResult().

#include <QString>
#include <QWidget>
#include <functional>

class AweasomeCheckBox;
class AweasomeComboBox;
class CAppSettings;
class CDataFile;
class QLineEdit;
class QPushButton;

class CSettingsDlg : public QWidget {
    Q_OBJECT
public:
    // Neither pointer is owned; the database may be null (no switches then).
    CSettingsDlg(CAppSettings* settings, CDataFile* database, QWidget* parent);

    // 0 once Ok was pressed, else 1 (Cancel, the window's close button).
    int getResult() const { return result; }
    void initStyle();

    // Asks for the backup folder: (parent, caption, start folder) -> the
    // chosen folder, empty when cancelled. A folder chooser unless a test
    // replaces it.
    using FolderChooser = std::function<QString(QWidget*, const QString&, const QString&)>;
    void setFolderChooser(FolderChooser chooser) { folderChooser = std::move(chooser); }

    // The value Ok stores for each list entry, in list order.
    static const int autoSaveValues[8];
    static const int backupValues[7];
    static const int updateValues[4];
    // The list entry a stored value shows.
    static int autoSaveIndex(int minutes);
    static int backupIndex(int count);
    static int updateIndex(int code);

    static constexpr int dialogWidth = 333;
    static constexpr int dialogHeight = 560;
    static const QString skipAsk; // "skip_ask"

    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
    AweasomeComboBox* autoSaveList = nullptr;
    AweasomeComboBox* backupsList = nullptr;
    QLineEdit* backupFolder = nullptr;
    AweasomeCheckBox* savePositionBox = nullptr;
    AweasomeComboBox* updateList = nullptr;
    AweasomeComboBox* languageList = nullptr;
    QPushButton* browseButton = nullptr;
    AweasomeCheckBox* hidePathBox = nullptr;
    AweasomeComboBox* scaleList = nullptr;
    AweasomeComboBox* copyModeList = nullptr;
    AweasomeCheckBox* askItemsBox = nullptr;
    AweasomeCheckBox* askImageBox = nullptr;

public slots:
    void OnExit();
    void OnOk();
    void OnCancel();
    void OnBrowse();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    AweasomeComboBox* makeList(const QStringList& items);
    void fillLists();
    void placeControls();
    void storeLanguage();
    bool askSwitchOn(const QString& key) const;
    void closeFrame();

    CDataFile* df = nullptr;
    CAppSettings* settings = nullptr;
    int result = 1;
    FolderChooser folderChooser;
};
