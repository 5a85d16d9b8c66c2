#pragma once
// The content of the formula builder ("Edit Formula"): the formula text, the
// database's fields and the operators and Math functions, each inserted at
// the text cursor by a double click, and buttons to clear the formula, to
// load the field's default and to make the formula the field's default.

#include "database/CDataFile.h"

#include <QVector>
#include <QWidget>

class AweasomeListWidget;
class AweasomePlainTextEdit;
class CAppSettings;
class QLabel;
class QListWidgetItem;
class QPushButton;

class CFormulaDlg : public QWidget {
    Q_OBJECT
public:
    // fieldIndex: the Formula field being edited, -1 for none (the template
    // editor); parent: the frame window.
    CFormulaDlg(CDataFile* dataFile, CAppSettings* settings, int fieldIndex, QWidget* parent);

    // Refills the two field lists from the definitions.
    void updateFieldsList(QVector<CDataFile::sdtype>& fields);
    void initStyle();

    // The operators and functions, in list order ("" is a spacer).
    static QStringList functionRows();

    QPushButton* m_pOkButton = nullptr;
    QPushButton* m_pCancelButton = nullptr;
    AweasomeListWidget* m_pFieldsList = nullptr;
    AweasomeListWidget* m_pOtherFieldsList = nullptr;
    AweasomeListWidget* m_pFunctionsList = nullptr;
    AweasomePlainTextEdit* m_pFormulaEdit = nullptr;
    QLabel* m_pHintLabel = nullptr;
    QLabel* m_pFieldsLabel = nullptr;
    QLabel* m_pFunctionsLabel = nullptr;
    QPushButton* m_pSetDefaultButton = nullptr;
    QPushButton* m_pClearButton = nullptr;
    QPushButton* m_pDefaultButton = nullptr;
    CAppSettings* m_pSettings = nullptr;
    CDataFile* m_pDataFile = nullptr;
    int m_nFieldIndex = -1;
    // 0 until "Ok" is pressed, then 1.
    int m_nResult = 0;

public slots:
    void OnOk();
    void OnExit();
    void OnItemDoubleClicked(QListWidgetItem* item);
    void OnOpsDoubleClicked(QListWidgetItem* item);
    void OnApplyToDB();
    void OnClear();
    void OnDefaultBut();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The field definition being edited when it is a Formula field, else null.
    CDataFile::sdtype* formulaField() const;
    void layoutControls();
};
