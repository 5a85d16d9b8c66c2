#pragma once
// The field dialog of the template editor: a field's caption, id, type,
// list values, currency flag and formula, and the font, colour and
// alignment of its caption and editor on the entry form, or a predefined
// field from the catalogue instead. It edits its own copy of the definition
// (m_field); the editor takes it back when the result is 0.
//
// Calling order: create the frame; set m_offeredTypes, m_field,
// m_pTemplateFields and, when adding or copying, m_usedIds; init(); when
// adding or copying, enable m_pIdEdit and call setFieldsData(); run the
// frame; read m_nResult.

#include "database/CDataFile.h"

#include <QList>
#include <QStringList>
#include <QVector>
#include <QWidget>
#include <functional>

class AweasomeCheckBox;
class AweasomeComboBox;
class AweasomeListWidget;
class AweasomePlainTextEdit;
class CAppSettings;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;

class CTEFieldDlg : public QWidget {
    Q_OBJECT
public:
    CTEFieldDlg(CDataFile* dataFile, CAppSettings* settings, QWidget* parent);

    static constexpr int kWidth = 440;
    static constexpr int kHeight = 525;
    static constexpr int kCaptionLength = 128;
    static constexpr int kIdLength = 32;

    void init();
    void initVal();
    // Applies the predefined list's current row and makes the id unique
    // among the used ids (while the ID input is enabled).
    void setFieldsData();
    // Fills the catalogue for the database's kind.
    void initFields();
    // The type the dialog stands on: the offered type at the type box's
    // entry, or the definition's own type when the box shows none.
    int currentType() const;

    CDataFile* m_pDataFile = nullptr;
    CAppSettings* m_pSettings = nullptr;
    QList<int> m_offeredTypes;
    CDataFile::sdtype m_field;
    QVector<CDataFile::sdtype> m_catalogue;
    QStringList m_usedIds;
    QVector<CDataFile::sdtype>* m_pTemplateFields = nullptr;
    int m_nResult = -1;

    // Seams for what would wait for the user: error boxes (title, text) and
    // the run of the font, colour and formula dialogs (exec()).
    std::function<void(const QString&, const QString&)> m_messageFunction;
    std::function<void(QDialog*)> m_runDialog;

    QPushButton* m_pOkButton = nullptr;
    QPushButton* m_pCancelButton = nullptr;
    QLabel* m_pSampleLabel = nullptr;
    AweasomeComboBox* m_pTypeBox = nullptr;
    AweasomePlainTextEdit* m_pValuesEdit = nullptr;
    QLineEdit* m_pTitleEdit = nullptr;
    QLineEdit* m_pIdEdit = nullptr;
    AweasomeCheckBox* m_pCurrencyBox = nullptr;
    QPushButton* m_pFormulaButton = nullptr;
    AweasomeListWidget* m_pPredefinedList = nullptr;
    QLabel* m_pPreviewLabel = nullptr;
    AweasomeComboBox* m_pTitleAlignBox = nullptr;
    AweasomeComboBox* m_pEditAlignBox = nullptr;
    QPushButton* m_pTitleFontButton = nullptr;
    QPushButton* m_pTitleColorButton = nullptr;
    QPushButton* m_pEditFontButton = nullptr;
    QPushButton* m_pEditColorButton = nullptr;
    QList<QLabel*> m_labels;

public slots:
    void updateStyle();
    void OnItemTypeChanged(int);
    void OnFieldChanged();
    void OnCurrentAlignTitle(int val);
    void OnCurrentAlignField(int val);
    void onTitleFont();
    void onTitleColor();
    void onEditFont();
    void onEditColor();
    void OnEditFormula();
    void OnOk();
    void OnCancel();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void createControls();
    void initStyle();
    void placeFrame();
    void placeControls();
    QLabel* addLabel(const char* text, bool colon, const QRect& geometry);
    AweasomeComboBox* makeAlignBox();
    void chooseFont(const QString& key);
    void chooseColor(const QString& key);
    void refuse(QWidget* focus, const char* message);
    // The style value, inserted empty when absent.
    QString style(const char* key);
};
