#pragma once
// The frame of every message box, question and small prompt of the program.
// Each static function builds a box over the parent, runs it modally and
// returns its result code: 0 for Ok, Yes or the first choice, -1 for Cancel,
// No or a box closed by its window button, and the special codes named at
// each function. Escape, Return and Enter never close or confirm a box.
//
// Texts are shown as rich text where they look like it (the update notice
// uses links); callers escape outside texts (record values, file names) with
// QString::toHtmlEscaped before putting them into a message.

#include "widgets/DialogFrame.h"

#include <QString>
#include <QStringList>
#include <QUrl>

class CAppSettings;
class CInfoDlg;
class QPrinter;

class CInfoDlgWin : public DialogFrameWindow {
    Q_OBJECT
public:
    CInfoDlgWin(CAppSettings* settings, QWidget* parent, double scale, int width);
    ~CInfoDlgWin() override;

    CInfoDlg* getContent() const { return content; }
    // Lets "Ok" and "Cancel" keep their own case instead of upper case.
    void cancelButtonOkCancelApperCase();

    // The page "What's New?" of the update notice opens; empty by default,
    // when the button opens nothing.
    static QUrl whatsNewAddress();
    static void setWhatsNewAddress(const QUrl& address);

    // Information with one centred Ok button: 0, or -1 when closed.
    static int showInfoMessageBox(const QString& title, const QString& text, CAppSettings* settings,
                                  QWidget* parent = nullptr);
    // "Yes" 0, "No" -1. With dontAsk, the "Do not ask me again" box is shown
    // and its state written there whatever closed the box; without it the
    // box is hidden. placeOverParent puts the box's bottom edge on the
    // parent's middle line.
    static int showAskMessageBox(const QString& title, const QString& text, CAppSettings* settings,
                                 QWidget* parent = nullptr, bool* dontAsk = nullptr, bool placeOverParent = false);
    // "Yes" 0, "No" 1, "Cancel" or a box closed by its window button -1.
    static int showAskMessageBoxYesNoCancel(const QString& title, const QString& text, CAppSettings* settings,
                                            QWidget* parent = nullptr);
    // "Yes" 0 stores the edited folder in the settings' backupFolder (not
    // saved to the file); "No" -1.
    static int showAskBokupFolder(const QString& title, CAppSettings* settings, QWidget* parent = nullptr);
    // Page margins (inches, kept in the settings) and orientation; both
    // change only on "Ok" (0). A margin that reads as no number keeps its
    // old value.
    static int showAskPageSettings(const QString& title, CAppSettings* settings, QWidget* parent,
                                   QPrinter* printer);
    // "Selected" 0, "Visible" -1, closed -2.
    static int showAskMessagePrint(CAppSettings* settings, QWidget* parent = nullptr);
    // "Yes" 0, "No" -1, "Download" 1.
    static int showAskMessageUpdate(const QString& title, const QString& text, CAppSettings* settings,
                                    QWidget* parent = nullptr);
    // "Shortcut" 0, "Copy" 1, "Close" -1; 100 is added to 0 or 1 when "Do not
    // ask me again" is ticked.
    static int showAskAddUserFiles(const QString& title, const QString& text, CAppSettings* settings,
                                   QWidget* parent = nullptr);
    // "Manual Download" 0, "Close" -1; "What's New?" opens the what's-new
    // page and leaves the box open.
    static int showAskMessageUpdateInfo(const QString& title, const QString& text, CAppSettings* settings,
                                        QWidget* parent = nullptr);
    // okText 0, cancelText -1; an empty cancelText reads "Ok" here. A picture
    // (when the path is not empty) stands above the text.
    static int showCustomMessageBox(const QString& title, const QString& text, const QString& okText,
                                    CAppSettings* settings, const QString& picturePath, QWidget* parent,
                                    const QString& cancelText);
    // As above without a picture; an empty cancelText reads "Cancel".
    static int showCustomMessageBox(const QString& title, const QString& text, const QString& okText,
                                    CAppSettings* settings, QWidget* parent, const QString& cancelText);

    // The input prompts fill their out-parameters only on 0.
    static int showReqPasswordDlg(CAppSettings* settings, QString& password, QWidget* parent = nullptr);
    static int showReqNewPasswordDlg(CAppSettings* settings, QString& oldPassword, QString& newPassword,
                                     QString& repeatedPassword, QWidget* parent = nullptr);
    static int showReqFilterNameDlg(CAppSettings* settings, QString& name, QWidget* parent = nullptr);
    // 101 for Ok with an empty name (the name is then empty).
    static int showEnterNameDlg(CAppSettings* settings, QString& name, QWidget* parent = nullptr);
    // index = the chosen category, text = the search text.
    static int showReqSearchDlg(CAppSettings* settings, QString& text, QStringList categories, int& index,
                                QWidget* parent = nullptr);

private:
    // Runs the box modally and returns the content's result; the frame is
    // deleted afterwards.
    static int run(CInfoDlgWin* frame);
    // The frame with title and text set.
    static CInfoDlgWin* makeBox(CAppSettings* settings, QWidget* parent, int width, const QString& title,
                                const QString& text, double scale = 0);

    CInfoDlg* content = nullptr;
};
