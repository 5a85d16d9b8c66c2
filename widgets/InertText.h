#pragma once
// Text from outside the program (record values, files, parser scripts,
// server replies) meeting Qt's rich-text engine. Qt's own documents fetch
// what the HTML names: a style sheet link or an image source is read from
// the local disk (a device such as /dev/zero never ends). InertTextDocument
// fetches nothing; labels and tool tips, which keep a document of their own,
// get outside text as plain text instead.

#include <QTextDocument>

class QAbstractItemView;
class QLabel;

// A text document that loads no resource at all: images its HTML names are
// blank, style sheets empty. Resources handed in with addResource() are
// shown as usual.
class InertTextDocument : public QTextDocument {
    Q_OBJECT
public:
    explicit InertTextDocument(QObject* parent = nullptr);
    ~InertTextDocument() override;

protected:
    QVariant loadResource(int type, const QUrl& name) override;
};

namespace InertText {

// The plain text of an HTML text: markup dropped, entities decoded, as a
// text document gives it. HTML too long, deep or tabular for the document
// to read quickly is converted in one linear pass instead (the same text
// for ordinary markup), so any text converts in well under a second.
QString plainTextOfHtml(const QString& html);

// For the widgets that take a text as rich text when it looks like HTML
// (tool tips, message boxes, labels left as they are): a text they show as
// it is, markup, blanks and line breaks included.
QString asTyped(const QString& text);

// The label shows its text as plain text from now on.
void makePlain(QLabel* label);

// The view shows its items' tool tips (Qt::ToolTipRole) as plain text; the
// role keeps the text as it is.
void plainItemToolTips(QAbstractItemView* view);

} // namespace InertText
