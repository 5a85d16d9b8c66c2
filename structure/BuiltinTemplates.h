#pragma once

// The built-in collection templates: the structure a new database receives
// for the kind chosen in the new-collection wizard. Everything is built from
// the constant tables of the BuiltinTemplates_*.cpp files; the only files
// read are six icon pictures of the program's images folder.
//
//   BuiltinTemplates.cpp           the construction frame and the table helpers
//   BuiltinTemplates_stamps.cpp    kind 23
//   BuiltinTemplates_books.cpp     kind 100
//   BuiltinTemplates_general.cpp   every other kind, before its variant
//   BuiltinTemplates_variants.cpp  the renaming variants of kinds 1 to 43
//   BuiltinTemplates_reduced.cpp   kinds 41 and 44, which replace the general set

#include <QIcon>
#include <QString>
#include <QStringList>
#include <QVector>

class CDataFile;

namespace BuiltinTemplates {

// Empties `doc` and builds the structure of a new database of kind `kind`
// in memory: name (stored as given, spaces included), kind, icon, form
// pages, a new random database id, the field definitions and the default
// record, whose quantity is 1 and whose status is the first status value
// where the template has those fields. `chosen` is the icon picked in the
// wizard (null when none); it is stored at most 96 x 96, never enlarged.
// Without one, and for the form-page icons, the pictures are read from
// `imagesFolder` (ends with "/"); a missing picture gives an empty icon and
// no message. Writes nothing to disk.
void construct(CDataFile& doc, const QString& name, int kind, const QIcon& chosen, const QString& imagesFolder);

// ---- the tables ----

// A caption or editor box on a form page in layout units of 8 pixels.
struct Box {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};
// The stored forms of a box: x + 256 y and w + 256 h.
int packPosition(const Box& box);
int packSize(const Box& box);

using ValuesFn = const QStringList& (*)();

// One field of a template, in the order of the template's field table.
// Every member of the definition not named here keeps its empty value.
struct FieldRow {
    const char* caption;
    const char* id;
    int type;           // CDataFile::EntryTypes
    int page;           // form page from 1; 0 = on no page
    Box captionBox;
    Box editorBox;
    int listPos;        // grid column position; 0 = hidden
    int colWidth;
    int spare;          // the spare number, stored and read by nothing
    int inList;         // column flag
    int prevStyle;      // style flags in the default preview
    ValuesFn values;    // null for an empty value list
    bool currency;      // bit 0 of the definition's flags
};

// Preview order and slot that a template's placement pass gives a field id.
struct PreviewRow {
    const char* id;
    int order;
    int slot;
};

// New box sizes in layout units; all 0 keeps both boxes as they are.
struct BoxSizes {
    int captionW = 0;
    int captionH = 0;
    int editW = 0;
    int editH = 0;
};

// One change of a kind variant to a field of the general template. The
// value list is always replaced; caption, type and box sizes only when given.
struct VariantChange {
    VariantChange(const char* id, const char* caption, QStringList values, int type = -1, BoxSizes sizes = {})
        : id(QString::fromLatin1(id)), caption(caption), values(std::move(values)), type(type), sizes(sizes) {}

    QString id;
    const char* caption = nullptr; // null keeps the caption
    QStringList values;
    int type = -1;                 // -1 keeps the type
    BoxSizes sizes;
};

const QVector<FieldRow>& stampsFields();
const QVector<PreviewRow>& stampsPreview();
const QVector<FieldRow>& booksFields();
const QVector<PreviewRow>& booksPreview();
const QVector<FieldRow>& generalFields();
const QVector<PreviewRow>& generalPreview();
// The fields of the "Simple Template" (kind 41); the "Empty Template"
// (kind 44) has its first three.
const QVector<FieldRow>& simpleFields();
constexpr int kEmptyTemplateFields = 3;

// The renaming changes of a kind, in step order; empty for kinds without a
// renaming variant (23, 41, 44 and codes outside 1 to 43).
const QVector<VariantChange>& variantChanges(int kind);
// Whether the kind replaces the general field set by a reduced template.
bool hasReducedTemplate(int kind);

} // namespace BuiltinTemplates
