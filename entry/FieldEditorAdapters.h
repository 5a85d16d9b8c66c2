#pragma once
// The adapters between the entry form and the field editors of their own
// classes (date, text, image list and icon, tags, rating, authors, formula,
// location). Each moves a FieldValue into its editor and back and reports
// leaving the editor; setValue emits no change signal of the editor.

#include "entry/FieldEditorFactory.h"

class CCategoryManager;
class CDateEdit;
class CFormulaWidget;
class CImageManager;
class CLocationWidget;
class CRatingWidget;
class CSLManager;
class CTextEdit;

// Date (2): a CDateEdit in the database's date format.
class CDateFieldEditor : public CFieldEditor {
    Q_OBJECT
public:
    explicit CDateFieldEditor(const FieldEditorContext& ctx);
    CDateEdit* dateEdit() const { return m_pEdit; }
    void setValue(const FieldValue& value) override;
    FieldValue value() const override;
    void setEditAlignment(Qt::Alignment alignment) override;

private:
    CDateEdit* m_pEdit = nullptr;
};

// Text (4): a CTextEdit that takes dropped files.
class CTextFieldEditor : public CFieldEditor {
    Q_OBJECT
public:
    explicit CTextFieldEditor(const FieldEditorContext& ctx);
    CTextEdit* textEdit() const { return m_pEdit; }
    void setValue(const FieldValue& value) override;
    FieldValue value() const override;
    void ready() override;

private:
    CTextEdit* m_pEdit = nullptr;
};

// Image List (6, at most 36 images) and Icon (11, one image scaled to fit
// 64 x 64): a CImageManager.
class CImagesFieldEditor : public CFieldEditor {
    Q_OBJECT
public:
    CImagesFieldEditor(CDataFile::EntryTypes type, const FieldEditorContext& ctx);
    CImageManager* imageManager() const { return m_pEditor; }
    void setValue(const FieldValue& value) override;
    FieldValue value() const override;
    void finishStyle(const QMap<QString, QString>& style, double scale) override;

private:
    CImageManager* m_pEditor = nullptr;
    CAppSettings* m_pSettings = nullptr;
};

// Tags (9): a CCategoryManager; a tick the user makes counts as leaving.
class CTagsFieldEditor : public CFieldEditor {
    Q_OBJECT
public:
    explicit CTagsFieldEditor(const FieldEditorContext& ctx);
    CCategoryManager* tagsEditor() const { return m_pEditor; }
    void setValue(const FieldValue& value) override;
    FieldValue value() const override;
    void ready() override;
    void finishStyle(const QMap<QString, QString>& style, double scale) override;

private:
    CCategoryManager* m_pEditor = nullptr;
    CAppSettings* m_pSettings = nullptr;
};

// Rating (10): an editable CRatingWidget.
class CRatingFieldEditor : public CFieldEditor {
    Q_OBJECT
public:
    explicit CRatingFieldEditor(const FieldEditorContext& ctx);
    CRatingWidget* ratingWidget() const { return m_pEditor; }
    void setValue(const FieldValue& value) override;
    FieldValue value() const override;
    void finishStyle(const QMap<QString, QString>& style, double scale) override;

private:
    CRatingWidget* m_pEditor = nullptr;
};

// Authors (13): a CSLManager of at most 16 names.
class CAuthorsFieldEditor : public CFieldEditor {
    Q_OBJECT
public:
    explicit CAuthorsFieldEditor(const FieldEditorContext& ctx);
    CSLManager* stringList() const { return m_pEditor; }
    void setValue(const FieldValue& value) override;
    FieldValue value() const override;
    void finishStyle(const QMap<QString, QString>& style, double scale) override;

private:
    CSLManager* m_pEditor = nullptr;
    CAppSettings* m_pSettings = nullptr;
};

// Formula (14): a CFormulaWidget; the script changes through its builder.
class CFormulaFieldEditor : public CFieldEditor {
    Q_OBJECT
public:
    explicit CFormulaFieldEditor(const FieldEditorContext& ctx);
    CFormulaWidget* formulaWidget() const { return m_pEditor; }
    void setValue(const FieldValue& value) override;
    FieldValue value() const override;
    void setEditAlignment(Qt::Alignment alignment) override;
    void showFormulaResult(const QString& text) override;

private:
    CFormulaWidget* m_pEditor = nullptr;
};

// Location (15): a CLocationWidget.
class CLocationFieldEditor : public CFieldEditor {
    Q_OBJECT
public:
    explicit CLocationFieldEditor(const FieldEditorContext& ctx);
    CLocationWidget* locationWidget() const { return m_pEditor; }
    void setValue(const FieldValue& value) override;
    FieldValue value() const override;
    void ready() override;
    void setEditAlignment(Qt::Alignment alignment) override;

private:
    CLocationWidget* m_pEditor = nullptr;
};
