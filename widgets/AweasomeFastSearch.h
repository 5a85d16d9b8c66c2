#pragma once
// The quick-search box of the ribbon bar: a search button, an underlined
// line edit and a clear button (shown while there is text) in one row. The
// main window watches lineEdit's textEdited() and the search button.

#include <QWidget>

class AweasomeLineEdit;
class AweasomePushButton;
class CDataFile;
class QHBoxLayout;

class AweasomeFastSearch : public QWidget {
    Q_OBJECT
public:
    // file is the open database; the box itself does not consult it.
    AweasomeFastSearch(CDataFile* file, QWidget* parent = nullptr);

    AweasomePushButton* getAwesomeBtn_search() const { return searchButton; }
    AweasomePushButton* getClearButton() const { return clearButton; }

    QHBoxLayout* layout = nullptr;
    AweasomePushButton* searchButton = nullptr;
    AweasomeLineEdit* lineEdit = nullptr;
    AweasomePushButton* clearButton = nullptr;

signals:
    // Connected to the line edit's textEdited(): emitting it makes the edit
    // report the text as if the user had typed it.
    void update(QString text);

public slots:
    // Empties the edit and reports the empty text once.
    void OnClear();
    // Shows the clear button while there is text.
    void OnTextEdited(QString text);

protected:
    void resizeEvent(QResizeEvent* event) override;
};
