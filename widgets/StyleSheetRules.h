#pragma once
// A widget's own style sheet, kept as the ordered rules that were added to
// it, so that it stays as short as its state needs.
//
// Toolkit widgets add one rule per hover, press, check or colour change;
// the newest rule of equal weight wins. Added naively, the sheet would grow
// without end. Here a new rule drops the earlier rules it fully overrides
// (same selector, a superset of their properties) and a text added from
// outside drops an earlier identical copy, so the sheet looks exactly as if
// every rule had been appended while its length stays bounded.
//
// A sheet set on the widget by anyone else (a theme sheet, a refresh with
// setStyleSheet(styleSheet())) is kept whole: when the widget's sheet is not
// the one last applied here, it becomes the first, opaque part.

#include <QList>
#include <QString>

class QWidget;

class StyleSheetRules {
public:
    // Properties a rule sets, for telling which rules override which.
    enum Property : unsigned {
        Color = 1u,
        Background = 2u,
        AllProperties = ~0u,
    };

    // Appends a rule of the widget's own: its selector, the properties it
    // sets and its exact text; applies the sheet to widget.
    void addRule(QWidget* widget, const QString& selector, unsigned properties, const QString& text);
    // Appends any text (rules given from outside) and applies the sheet.
    void addText(QWidget* widget, const QString& text);
    // The sheet as applied last.
    QString text() const;

private:
    struct Segment {
        QString selector; // empty for text from outside
        unsigned properties = 0;
        QString text;
    };
    void sync(QWidget* widget);
    void append(QWidget* widget, Segment segment);

    QList<Segment> m_segments;
    QString m_applied;
};
