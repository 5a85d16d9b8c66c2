#pragma once
// The cloud sync dialog: lists the packages stored in the cloud folder,
// imports (downloads and installs) the chosen one, deletes packages, logs
// out, and runs the login prompt whenever the cloud client needs the user's
// authorisation. The work is done by a CDropBoxManager.

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <functional>

class CAppSettings;
class CDataFile;
class CDataGrid;
class CDropBoxManager;
class CProgressDialog;
class PasteLineEdit;
class QPushButton;

class CDropBoxManagerDlg : public QWidget {
    Q_OBJECT
public:
    // Lists the cloud folder at once (which may raise the login prompt).
    CDropBoxManagerDlg(CDataFile* file, CAppSettings* settings, QWidget* parent);
    ~CDropBoxManagerDlg() override;

    // False when the first listing failed: the window then shows nothing.
    bool getNeedParentExec() const { return needParentExec; }
    bool syncDone = false;

    void dellCurSync();
    void initStyle();

    // The program's open command, installed by the main window: opens the
    // database the open CDataFile now names, without the save question.
    void setOpenFunction(std::function<void()> open) { openFunction = std::move(open); }
    // Asks where to put a downloaded database: gets the database's name and
    // a proposed file name, fills folder and name, returns false on Cancel.
    // Without one a small prompt of the dialog's own asks.
    using PlaceChooser = std::function<bool(const QString& dbName, QString& folder, QString& name)>;
    void setPlaceChooser(PlaceChooser chooser) { placeChooser = std::move(chooser); }

    static void setWasLoginCanceled(bool canceled);
    static bool wasLoginCanceled(bool reset);

    CDataGrid* packageTable() const { return table; }
    QPushButton* importButtonWidget() const { return importButton; }
    CDropBoxManager* syncManager() const { return manager; }
    QDialog* loginPrompt() const { return loginDialog; }
    PasteLineEdit* codeField() const { return codeEdit; }
    CProgressDialog* progressWidget() const { return progressDialog; }

public slots:
    void OnSelection();
    void OnAddRow(QString path, QString dataStr);
    void OnClear();
    void OnSync();
    void progress(double val);
    void OnExit();
    void OnLogOut();
    void OnMessage(QString mes);
    void OnAddDB(QString path);
    void openDoc(QString path);
    void setProgresTitle(QString title);
    void setStrAdv(QString str);
    void lock();
    void tokenExpired(QString link);
    void requestPath(QString dbName, QString fileName, bool bUpgradeFile);
    void regDropBox();
    void regDropBox(bool* success);
    void regDropBoxAutoPaste();
    void setLoginWasCanceled();

private:
    bool askPlace(const QString& dbName, QString& folder, QString& name);

    bool needParentExec = true;
    QPushButton* importButton = nullptr;
    QPushButton* closeButton = nullptr;
    QPushButton* logoutButton = nullptr;
    CAppSettings* settings = nullptr;
    CDataFile* file = nullptr;
    CDataGrid* table = nullptr;
    CDropBoxManager* manager = nullptr;
    bool listOnLogin = true;
    CProgressDialog* progressDialog = nullptr;
    QPointer<QDialog> loginDialog;
    PasteLineEdit* codeEdit = nullptr;
    bool autoPasteFailed = false;
    std::function<void()> openFunction;
    PlaceChooser placeChooser;
};

// The dialog window: a fixed 580 x 400 frame around the content. Delete or
// Backspace deletes the selected package; Escape does not close it.
class CDropBoxManagerDlgWin : public QDialog {
    Q_OBJECT
public:
    CDropBoxManagerDlgWin(CDataFile* file, CAppSettings* settings, QWidget* parent);
    CDropBoxManagerDlg* content() const { return dlg; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    CDropBoxManagerDlg* dlg = nullptr;
};
