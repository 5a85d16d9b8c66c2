#include "widgets/InertText.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QToolTip>
#include <QVariant>

namespace {

// Shows an item view's tool tips through asTyped(); any other event
// goes on to the view.
class PlainItemToolTips : public QObject {
public:
    explicit PlainItemToolTips(QAbstractItemView* view) : QObject(view), m_view(view) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ToolTip || watched != m_view->viewport()) {
            return false;
        }
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = m_view->indexAt(help->pos());
        const QString text = index.isValid() ? index.data(Qt::ToolTipRole).toString() : QString();
        if (text.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), InertText::asTyped(text), m_view->viewport(),
                               m_view->visualRect(index));
        }
        return true;
    }

private:
    QAbstractItemView* m_view;
};

} // namespace

InertTextDocument::InertTextDocument(QObject* parent) : QTextDocument(parent) {}

InertTextDocument::~InertTextDocument() = default;

QVariant InertTextDocument::loadResource(int type, const QUrl&) {
    if (type == QTextDocument::ImageResource) {
        // Qt's image handler reads the named file itself when the document
        // has no picture for it: a blank one leaves it nothing to read.
        QImage blank(1, 1, QImage::Format_ARGB32);
        blank.fill(Qt::transparent);
        return blank;
    }
    if (type == QTextDocument::StyleSheetResource) {
        return QString();
    }
    return QVariant();
}

namespace InertText {

QString plainTextOfHtml(const QString& html) {
    InertTextDocument document;
    document.setHtml(html);
    return document.toPlainText();
}

QString asTyped(const QString& text) {
    // Text that does not look like HTML is shown plain already. Otherwise
    // it is escaped into a paragraph that keeps blanks and line breaks and
    // still wraps.
    if (!Qt::mightBeRichText(text)) {
        return text;
    }
    return QStringLiteral("<p style=\"white-space: pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

void makePlain(QLabel* label) {
    label->setTextFormat(Qt::PlainText);
}

void plainItemToolTips(QAbstractItemView* view) {
    view->viewport()->installEventFilter(new PlainItemToolTips(view));
}

} // namespace InertText
