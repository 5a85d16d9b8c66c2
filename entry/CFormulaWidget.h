#pragma once
// The editor of Formula fields: the computed value in a read-only line and a
// round "Edit Formula" button that opens the formula builder.

#include <QString>
#include <QWidget>

class AweasomePushButton;
class CAppSettings;
class CDataFile;
class CFormulaDlgWin;
class CLineEdit;

class CFormulaWidget : public QWidget {
    Q_OBJECT
public:
    // keyFlag may be null (the template editor); fieldIndex is the Formula
    // field's position in doc.docHeader, -1 for none.
    CFormulaWidget(bool* keyFlag, CDataFile* dataFile, CAppSettings* settings, QWidget* parent, int fieldIndex);

    void initEditButton();
    AweasomePushButton* pEditButton() const { return m_pEditButton; }

    // The read-only value line; the form sets its text and alignment.
    CLineEdit* m_pValueEdit = nullptr;
    // The record's formula; empty follows the field's default.
    QString m_formula;

signals:
    // The builder was closed with "Ok": m_formula holds its text.
    void formulaUpdated();

public slots:
    void OnEditFormula();
    void slotEditedEvent();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    AweasomePushButton* m_pEditButton = nullptr;
    CAppSettings* m_pSettings = nullptr;
    CDataFile* m_pDataFile = nullptr;
    int m_nFieldIndex = -1;
    bool* m_pKeyFlag = nullptr;
    bool m_ownKeyFlag = false;
};
