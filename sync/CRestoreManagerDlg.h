#pragma once
// The restoration manager: lists the restore copies that saving leaves
// beside a database file (its file name followed by ".000" to ".005") with
// their item counts and dates, and copies the chosen one back over the
// database file. The image folder is not part of a restore copy.

#include <QDialog>
#include <QString>

class AweasomeTableWidget;
class CAppSettings;
class QLabel;
class QPushButton;

class CRestoreManagerDlg : public QDialog {
    Q_OBJECT
public:
    // Runs the dialog modally over `parent`: 1 after a restore, 0 otherwise.
    static int ExecManager(CAppSettings* settings, const QString& dbFile, QWidget* parent);

    CRestoreManagerDlg(CAppSettings* settings, const QString& dbFile, QWidget* parent);
    ~CRestoreManagerDlg() override;

    void createUI();
    // Fills the labels and one row per restore copy whose header reads;
    // copies within a second of the one before them are left out.
    void loadDBPreviews();

    AweasomeTableWidget* copiesTable() const { return table; }
    QPushButton* restoreButton() const { return restoreBtn; }
    QLabel* nameLabel() const { return name; }
    QLabel* pathLabel() const { return path; }

public slots:
    // Asks, then replaces the database file by the selected copy. The copy
    // is written beside the file first; a failure leaves the file as it was.
    void restore();
    void clear();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CAppSettings* settings = nullptr;
    QString dbFile;
    QLabel* path = nullptr;
    QLabel* name = nullptr;
    QPushButton* restoreBtn = nullptr;
    AweasomeTableWidget* table = nullptr;
};

// Centres the widget over the first main window, or over the screen when
// there is none. Null is ignored.
void centerWidgetToParent(QWidget* widget);
