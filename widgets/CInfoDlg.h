#pragma once
// The content of every message box and prompt (CInfoDlgWin): a centred,
// word-wrapped text, an Ok button right of the middle and a Cancel button
// left of it. The prompts of CInfoDlgWin add their own fields and buttons to
// it and read `result` after the box has closed.
//
// Geometry follows the box's scale s: a length n is placed at int(n * s); the
// box is fixed at int(boxWidth * s) x int(230 * s).

#include <QString>
#include <QWidget>

class CAppSettings;
class QLabel;
class QLineEdit;
class QPushButton;

class CInfoDlg : public QWidget {
    Q_OBJECT
public:
    // parent is the frame. scale 0 takes the settings' uiScale; any other
    // value replaces it. width is the box width before scaling.
    CInfoDlg(CAppSettings* settings, QWidget* parent, double scale, int width);

    bool getCancelPressed() const { return cancelPressed; }
    // Styles and sizes the content and its frame and places the frame over
    // its parent's window.
    void initStyle();

    // int(n * scale).
    int sc(double n) const { return int(n * scale); }
    int boxW() const { return int(boxWidth * scale); }
    int boxH() const { return int(230 * scale); }
    // The font rule every text of the boxes uses: "font-size: <12*s>px;".
    QString fontRule() const;
    // A button of the box (not a default button: Return must not press it).
    QPushButton* makeButton(const QString& text, void (CInfoDlg::*slot)() = nullptr);
    // Adds the scaled text size to a button's style sheet.
    void scaleButtonText(QPushButton* button) const;
    // The text of a line edit's sheet with "font-size: 12px;" scaled.
    QString scaledFontSheet(const QString& sheet) const;
    // Puts a folder chosen in the backup-folder prompt into the path edit:
    // "/" separators and a final "/"; an empty choice changes nothing.
    void setChosenBackupFolder(const QString& chosen);

    bool cancelPressed = false;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
    CAppSettings* settings = nullptr;
    QLineEdit* pathEdit = nullptr;
    // The "..." button of the backup-folder prompt; null elsewhere.
    QPushButton* browseButton = nullptr;
    QLabel* textLabel = nullptr;
    int result = -1;
    double scale = 1.0;
    int boxWidth = 400;

public slots:
    void OnOk();
    void OnCancel();
    void OnMidle();
    void OnDownload();
    void OnPrintAll();
    void OnWhatNes();
    void OnBrowseBackUp();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void closeFrame();
};
