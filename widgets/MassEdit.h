#pragma once
// The mass-edit mark of an entry-form editor: the string property
// "isMassEdit" of the field's editor widget.
//   "false"        a single record; the mark is not consulted
//   "true"         mass edit, field untouched: not written (grey look)
//   "true|edited"  mass edit, field changed: written to every item
//   not set        an editor outside a form; marking never starts
// The look comes from theme rules selected by [isMassEdit="true"]; since a
// property change alone does not restyle, every change is followed by a
// refresh (the widget's own sheet applied again unchanged).

#include <QString>

class QWidget;

namespace MassEdit {

// True when the widget's mark reads "true" or "true|edited".
bool inMassEdit(const QWidget* widget);
// Sets the mark and refreshes the widget.
void mark(QWidget* widget, const QString& value);
inline void markEdited(QWidget* widget) { mark(widget, QStringLiteral("true|edited")); }
inline void markUntouched(QWidget* widget) { mark(widget, QStringLiteral("true")); }

} // namespace MassEdit
