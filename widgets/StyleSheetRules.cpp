#include "widgets/StyleSheetRules.h"

#include <QWidget>

void StyleSheetRules::sync(QWidget* widget) {
    const QString current = widget->styleSheet();
    if (current == m_applied) {
        return;
    }
    m_segments.clear();
    if (!current.isEmpty()) {
        m_segments.append({QString(), 0, current});
    }
}

void StyleSheetRules::append(QWidget* widget, Segment segment) {
    if (!widget) {
        return;
    }
    sync(widget);
    // An earlier rule is dropped only when the new one sets every property
    // it set under the same selector (or is the same outside text): it could
    // never win again, so the look does not change.
    for (int i = m_segments.size() - 1; i >= 0; --i) {
        const Segment& old = m_segments.at(i);
        const bool overridden = segment.selector.isEmpty()
                                    ? old.selector.isEmpty() && old.text == segment.text
                                    : old.selector == segment.selector &&
                                          (old.properties & ~segment.properties) == 0;
        if (overridden) {
            m_segments.removeAt(i);
        }
    }
    m_segments.append(std::move(segment));
    m_applied.clear();
    for (const Segment& s : qAsConst(m_segments)) {
        m_applied += s.text;
    }
    // The same text again would only polish the widget anew (a button set
    // enabled as it was, at every refresh of the ribbon): it looks the same.
    if (widget->styleSheet() != m_applied) {
        widget->setStyleSheet(m_applied);
    }
}

void StyleSheetRules::addRule(QWidget* widget, const QString& selector, unsigned properties, const QString& text) {
    append(widget, {selector, properties, text});
}

void StyleSheetRules::addText(QWidget* widget, const QString& text) {
    if (text.isEmpty()) {
        if (widget) {
            // Nothing to add: the sheet is only applied again.
            sync(widget);
            widget->setStyleSheet(widget->styleSheet());
            m_applied = widget->styleSheet();
        }
        return;
    }
    append(widget, {QString(), 0, text});
}

QString StyleSheetRules::text() const {
    return m_applied;
}
