#pragma once
// How the entry form makes and talks to the editor of one field.
//
// The form (CEntryDlg) never touches an editor class directly. For each field
// that gets an editor it calls FieldEditorFactory::create() with the field's
// type and a FieldEditorContext; the factory builds the editor widget on the
// page and returns a CFieldEditor: a small adapter object, a child of the
// editor widget (so it goes with the page), through which the form
//   - puts a value in (setValue) and reads it back (value), both as a
//     FieldValue whose members are filled by field type (table below);
//   - runs the mass-edit ready step (ready);
//   - places and sizes the editor (setEditorGeometry), sets the text
//     alignment (setEditAlignment) and finishes its styling after the
//     field's fonts and colours were applied (finishStyle);
//   - learns that the user left the editor (signal left()) and, for Formula
//     fields, that the script changed (signal formulaUpdated()).
// The editor widget itself (CFieldEditor::widget()) is element 1 of the
// form's sFieldEditor::widgets and carries the "isMassEdit" mark.
//
// The record side (getters and setters of CDataFile::slinedata, packing,
// number formatting, store limits, "untouched values are written back
// unchanged") stays in the form; adapters only move a FieldValue into their
// widget and back, and setValue never emits a change signal of the editor.
//
// FieldValue members by field type (members not listed stay default):
//   0 Number, 1 Integer  text      the number as shown ("%g"-style for Number)
//   2 Date               packed    year * 65536 + month * 256 + day; a part
//                                  0 is unknown. value() gives 0 for the
//                                  unknown parts it shows.
//                        currentDateOffered / currentDateChosen: the
//                                  "Current date" choice of the defaults form
//                                  (text currentDateText)
//   3 String, 4 Text     text      the text (Text: plain text)
//   6 Image List, 11 Icon images   the image entries, in order (Icon: 0 or 1);
//                                  newItem: the form shows a new item (no
//                                  first row is made current)
//   7 Category           text      the edit text; choices: the offered list
//   8 Fixed Category     text      the value; choices: the field's list
//                                  values. A value not among them (an empty
//                                  one included) is shown and given back
//                                  unchanged until the user picks another.
//   9 Tags               ids       chosen tag ids; choices: the field's tag
//                                  names; newItem: hide row texts; record:
//                                  the record the editor works on
//   10 Rating            packed    the rating
//   13 Authors           names     the names in the list; choices: the
//                                  persons offered ("Last, First")
//   14 Formula           formula   the script; text: the result shown
//   15 Location          latitude, longitude: the two texts as shown
//   16 Time              packed    hour * 65536 + minute * 256 + second
//
// The editor classes: CLineEdit, CComboBox and AweasomeTimeEdit for the
// simple types (ToolkitFieldEditors.h), the field editors of their own for
// the others (FieldEditorAdapters.h).

#include "database/CDataFile.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

class CAppSettings;
class CStorage;
class QWidget;

struct FieldValue {
    QString text;
    QStringList choices;
    QStringList names;
    QList<int> ids;
    QList<idNameImg> images;
    int packed = 0;
    bool currentDateOffered = false;
    bool currentDateChosen = false;
    QString currentDateText;
    QString formula;
    QString latitude;
    QString longitude;
    bool newItem = false;
    CDataFile::slinedata* record = nullptr; // not owned

    // Compares the value parts (text, lists, numbers, date choice, formula,
    // coordinates); the context members (choices, newItem, record,
    // currentDateOffered, currentDateText) are not compared.
    bool sameValue(const FieldValue& other) const;
};

// Everything an editor may need at construction. Pointers are not owned.
struct FieldEditorContext {
    QWidget* page = nullptr;          // parent of the editor widget
    bool* keyFlag = nullptr;          // the form's Ctrl/Cmd-held flag
    CDataFile* dataFile = nullptr;    // the open database
    CAppSettings* settings = nullptr;
    CStorage* storage = nullptr;      // image storage, may be null
    QWidget* form = nullptr;          // the owning CEntryDlg
    double scale = 1.0;               // the form's scale factor
    int fieldIndex = -1;              // position of the field definition
};

class CFieldEditor : public QObject {
    Q_OBJECT
public:
    // Becomes a child of the editor widget.
    explicit CFieldEditor(QWidget* editor);
    ~CFieldEditor() override;

    // The editor widget (element 1 of the form's table); null once deleted.
    QWidget* widget() const { return m_editor; }

    // Shows the value; emits no change signal of the editor.
    virtual void setValue(const FieldValue& value) = 0;
    // The value the editor holds now, in the members of its type.
    virtual FieldValue value() const = 0;
    // Mass-edit ready step: an edited mark becomes untouched. The default
    // does it on widget().
    virtual void ready();
    // Places the editor; the default moves and resizes widget().
    virtual void setEditorGeometry(const QRect& rect);
    // Text alignment from the field's style map; the default does nothing.
    virtual void setEditAlignment(Qt::Alignment alignment);
    // Runs after the field's fonts and colours were applied
    // (CAppStyle::genStyleToItem); the default does nothing.
    virtual void finishStyle(const QMap<QString, QString>& style, double scale);
    // Formula fields: shows a new result without touching the script.
    virtual void showFormulaResult(const QString& text);

signals:
    // The user left the editor (its focus-out; a Tags editor: a tick changed).
    void left();
    // Formula fields: the script was changed by the user.
    void formulaUpdated();

private:
    QPointer<QWidget> m_editor;
};

namespace FieldEditorFactory {

// The editor of a field of that type, built on ctx.page; null for the types
// that get no editor (5, 12 and codes outside 0..16). Authors fields get an
// editor here whatever the database kind; the form decides whether to ask.
CFieldEditor* create(CDataFile::EntryTypes type, const FieldEditorContext& ctx);

} // namespace FieldEditorFactory
