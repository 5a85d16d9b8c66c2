#pragma once
// The field editors that the entry form builds from the toolkit's own
// classes: line edits for Number, Integer and String fields, combo boxes for
// Category and Fixed Category fields, the time editor for Time fields.

#include "entry/FieldEditorFactory.h"

class AweasomeTimeEdit;
class CComboBox;
class CLineEdit;

// Number (0), Integer (1) and String (3): a CLineEdit that is its own
// mass-edit owner. Its maximum length is the store limit (String 1,000,
// Number and Integer 2,000). Number and Integer editors refuse characters no
// number holds and show a text they cannot read with the dynamic property
// "invalidNumber" true (a red background).
class CLineFieldEditor : public CFieldEditor {
    Q_OBJECT
public:
    CLineFieldEditor(CDataFile::EntryTypes type, const FieldEditorContext& ctx);

    CLineEdit* lineEdit() const { return m_pEdit; }
    void setValue(const FieldValue& value) override;
    FieldValue value() const override;
    void setEditAlignment(Qt::Alignment alignment) override;
    // Number and Integer: whether the text reads as a number (an empty text
    // does).
    bool readable() const;
    // Shows or clears the unreadable-number mark.
    void updateInvalidMark();

private:
    CDataFile::EntryTypes m_type;
    CLineEdit* m_pEdit = nullptr;
};

// Category (7) and Fixed Category (8): a CComboBox; the Category line edit
// takes typing (at most 200 characters), the Fixed Category one stays
// read-only so only list values can be chosen.
class CComboFieldEditor : public CFieldEditor {
    Q_OBJECT
public:
    CComboFieldEditor(CDataFile::EntryTypes type, const FieldEditorContext& ctx);

    CComboBox* combo() const { return m_pCombo; }
    void setValue(const FieldValue& value) override;
    FieldValue value() const override;
    void setEditAlignment(Qt::Alignment alignment) override;
    void finishStyle(const QMap<QString, QString>& style, double scale) override;

private:
    CDataFile::EntryTypes m_type;
    CAppSettings* m_pSettings = nullptr;
    CComboBox* m_pCombo = nullptr;
};

// Time (16): an AweasomeTimeEdit showing "HH:mm". The seconds of a loaded
// time are kept while the user does not change the time.
class CTimeFieldEditor : public CFieldEditor {
    Q_OBJECT
public:
    explicit CTimeFieldEditor(const FieldEditorContext& ctx);

    AweasomeTimeEdit* timeEdit() const { return m_pEdit; }
    void setValue(const FieldValue& value) override;
    FieldValue value() const override;
    void ready() override;
    void setEditAlignment(Qt::Alignment alignment) override;
    void finishStyle(const QMap<QString, QString>& style, double scale) override;

private:
    AweasomeTimeEdit* m_pEdit = nullptr;
};
