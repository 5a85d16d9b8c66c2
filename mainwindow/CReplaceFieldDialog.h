#pragma once
// The "Replace" dialog of the main window: the String and Text fields to
// search, the text to find and its replacement, and whether case matters.
// "Done" replaces every occurrence in every record of the ticked fields and
// ends the dialog accepted when something was replaced.

#include <QDialog>
#include <QStringList>

class AweasomeCheckBox;
class CDataFile;
class CheckBoxCEListWidget;
class QLineEdit;
class QPushButton;

class CReplaceFieldDialog : public QDialog {
    Q_OBJECT
public:
    // db: the open database (not owned); its settings style the dialog.
    CReplaceFieldDialog(CDataFile* db, QWidget* parent);
    ~CReplaceFieldDialog() override;

    // Replaces `find` by `with` in the fields named by `fieldIds` (String or
    // Text fields; others and unknown ids are skipped) of every record,
    // left to right without overlap. A value is written, its search copy
    // renewed, only when something in it was replaced. Returns the number of
    // replacements made.
    static int replaceInRecords(CDataFile* db, const QStringList& fieldIds, const QString& find, const QString& with,
                                Qt::CaseSensitivity cs);

    CheckBoxCEListWidget* fieldList = nullptr;
    QLineEdit* findEdit = nullptr;
    QLineEdit* replaceEdit = nullptr;
    AweasomeCheckBox* caseBox = nullptr;
    QPushButton* doneButton = nullptr;
    QPushButton* cancelButton = nullptr;

public slots:
    void OnOk();
    void OnCancel();

private:
    void buildFieldList();
    void addLabel(const QString& text, int y);
    QStringList checkedFieldIds() const;
    void message(const QString& text);

    CDataFile* m_db = nullptr;
};
