/*
 * Lays out a search button, a line edit and a clear button in one row and keeps the clear button
 * in step with the text. Typing makes the edit emit textEdited, which runs OnTextEdited to show or
 * hide the button. Clearing takes the same route, because the box's update signal is wired to the
 * edit's textEdited signal, so listeners of the edit hear both.
 */
#include "widgets/AweasomeFastSearch.h"

#include "widgets/AweasomeLineEdit.h"
#include "widgets/AweasomePushButton.h"

#include <QHBoxLayout>

AweasomeFastSearch::AweasomeFastSearch(CDataFile*, QWidget* parent) : QWidget(parent) {
    const QColor grey(QStringLiteral("#808080"));
    searchButton = new AweasomePushButton(this, fa::search, grey, 0.6, true, true);
    searchButton->resize(40, 40);
    searchButton->setTurnOnDisableEffect(false);

    lineEdit = new AweasomeLineEdit(this);
    lineEdit->drawLine(1, 0.35);

    layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    clearButton = new AweasomePushButton(lineEdit, fa::close, grey, 0.6, false, true);
    clearButton->setActiveColors(QColor(QStringLiteral("#999")), QColor(QStringLiteral("#999")));
    clearButton->setCursor(Qt::ArrowCursor);
    clearButton->hide();

    layout->addWidget(searchButton);
    layout->addWidget(lineEdit);
    layout->addWidget(clearButton);

    connect(lineEdit, &QLineEdit::textEdited, this, &AweasomeFastSearch::OnTextEdited);
    connect(clearButton, &QToolButton::clicked, this, &AweasomeFastSearch::OnClear);
    connect(this, &AweasomeFastSearch::update, lineEdit, &QLineEdit::textEdited);
    // Keeps the text clear of the clear button.
    lineEdit->setStyleSheet(lineEdit->styleSheet() + QStringLiteral(" QWidget { padding: 0px 22px 0px 0px; }"));
}

void AweasomeFastSearch::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    searchButton->resize(30, 30);
    lineEdit->setMinimumHeight(24);
    // Calls AweasomeLineEdit's own resize, which also pins the minimum and maximum size while its
    // fixed flags are on. In a box 200 wide with a search button 30 wide, the edit asks for 200 -
    // 30 + 10 = 180.
    lineEdit->resize(width() - searchButton->width() + 10, 24);
    clearButton->resize(20, 20);
}

void AweasomeFastSearch::OnTextEdited(QString text) { clearButton->setVisible(!text.isEmpty()); }

void AweasomeFastSearch::OnClear() {
    // QLineEdit::clear emits textChanged but not textEdited, so without the emit below the clear
    // button would stay visible.
    lineEdit->clear();
    emit update(QString());
}
