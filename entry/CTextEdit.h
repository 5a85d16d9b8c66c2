#pragma once
// The editor of Text fields: a multi-line plain-text box onto which files
// can be dropped. Each dropped file becomes a link line: copied into the
// database's "custom-files" folder ("custom-files:///" + encoded name) or
// left where it lies (its encoded "file:///" address). Whether to copy is
// asked per drop or fixed by the application's copy-files mode.

#include "widgets/AweasomePlainTextEdit.h"

#include <functional>

class CDataFile;

class CTextEdit : public AweasomePlainTextEdit {
    Q_OBJECT
public:
    // The form passes "QWidget" as style name. dataFile gives the custom-files
    // folder and, through its settings, the copy-files mode.
    CTextEdit(bool* keyFlag, QString styleName, QWidget* parent, CDataFile* dataFile);

    // The custom-files folder of the database, ending with "/": the image
    // folder beside the database file + "custom-files/".
    static QString customFilesFolder(const CDataFile* dataFile);

    // Whether a dropped file is copied (true) or linked (false); sets
    // cancelled when the user closed the question.
    bool qIsCopy(bool& cancelled);

    // Replaces the question of qIsCopy (tests answer it without a box);
    // returns the showAskAddUserFiles code.
    void setCopyQuestion(std::function<int()> question) { m_copyQuestion = std::move(question); }

signals:
    // At the start of every focus-out, before the base handling.
    void focusOut();

public slots:
    void slotEditText();
    // After the form filled the editor: an edited mark becomes untouched.
    void ready();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool keyHeld() const { return m_pKeyFlag && *m_pKeyFlag; }
    // Copies one file into the folder; false after a message was shown.
    bool copyIntoFolder(const QString& source, const QString& folder);

    bool* m_pKeyFlag = nullptr;
    CDataFile* m_pDataFile = nullptr;
    std::function<int()> m_copyQuestion;
};
