/*
 * Builds and drives the progress window. init creates the child widgets for both constructors and
 * resizeEvent places them. setValue updates the bar and its text, and opens the window once a
 * delay set by showAfter has run out; setValueWait also runs the event loop, where a click on the
 * button reaches cancel. The number of decimals should be chosen before setValue, which formats
 * with the current one.
 */
#include "widgets/CProgressDialog.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTimer>

CProgressDialog::CProgressDialog(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent) {
    Q_UNUSED(flags);
    init();
}

CProgressDialog::CProgressDialog(const QString& labelText, const QString& cancelButtonText, int minimum,
                                 int maximum, QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent) {
    Q_UNUSED(flags);
    init();
    bar->setMaximum(maximum);
    // QProgressBar keeps its range in order, so the later call wins: a minimum of 10 with a
    // maximum of 5 gives 10 to 10 here, while setRange, which sets the maximum last, gives 5 to 5.
    bar->setMinimum(minimum);
    cancelButton->setText(cancelButtonText);
    setWindowTitle(labelText);
    label->setText(labelText);
}

CProgressDialog::~CProgressDialog() = default;

void CProgressDialog::init() {
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    setWindowModality(Qt::WindowModal);
    // The window is still hidden, so Qt holds the resize event back until it is shown; by then the
    // widgets that resizeEvent uses exist.
    resize(200, 90);
    cancelRequested = false;

    bar = new QProgressBar(this);
    cancelButton = new QPushButton(this);
    connect(cancelButton, &QPushButton::clicked, this, &CProgressDialog::cancel);
    label = new QLabel(this);
    label->setAlignment(Qt::AlignCenter);
    advLabel = new QLabel(QString(), this);

    decimalPlaces = 1;
}

int CProgressDialog::value() const {
    return bar->value();
}

int CProgressDialog::maximum() const {
    return bar->maximum();
}

int CProgressDialog::minimum() const {
    return bar->minimum();
}

void CProgressDialog::setRange(int minimum, int maximum) {
    bar->setMinimum(minimum);
    bar->setMaximum(maximum);
}

void CProgressDialog::setMaximum(int maximum) {
    bar->setMaximum(maximum);
}

void CProgressDialog::setMinimum(int minimum) {
    bar->setMinimum(minimum);
}

void CProgressDialog::setLabelText(const QString& text) {
    label->setText(text);
}

void CProgressDialog::setCancelButtonText(const QString& text) {
    cancelButton->setText(text);
}

void CProgressDialog::setAdvStr(const QString& text) {
    advLabel->setText(text);
}

void CProgressDialog::fitTitle() {
    // Title bars take their icon and three buttons from the width, and
    // measure the title in a font near the program's own.
    constexpr int titleBarRoom = 120;
    const int needed = QFontMetrics(QApplication::font()).horizontalAdvance(windowTitle()) + titleBarRoom;
    // Only ever widens: a title 150 pixels wide needs 270, so a window of 200 grows and one of 300
    // stays.
    if (width() < needed) {
        resize(needed, height());
    }
}

void CProgressDialog::hideCancelButton() {
    if (cancelButton) {
        cancelButton->hide();
    }
}

void CProgressDialog::showCancelButton() {
    if (cancelButton) {
        cancelButton->show();
    }
}

QString CProgressDialog::barText() const {
    return bar->format();
}

void CProgressDialog::calcDecimalSpaces(int maximum) {
    double x = maximum / 100.0;
    int count = 0;
    // For 5,000 x runs 50, 5, 0.5, giving 2 decimals; for 100 it starts at 1.0 and gives 0.
    while (x > 1.0) {
        x /= 10.0;
        ++count;
    }
    decimalPlaces = count;
}

void CProgressDialog::cancel() {
    // The flag stays set for the life of the dialog, and the window stays open: stopping the work
    // and closing it is the caller's part.
    cancelRequested = true;
    emit canceled();
}

void CProgressDialog::showAfter(int ms) {
    showDelayMs = ms;
    showClock.start();
}

void CProgressDialog::setValue(double value) {
    // The sign test comes first so that the clock is read only after showAfter has started it.
    // Resetting the delay to -1 makes this happen once.
    if (showDelayMs >= 0 && showClock.elapsed() >= showDelayMs) {
        showDelayMs = -1;
        if (!isVisible()) {
            show();
        }
    }
    bar->setValue(int(value));
    // Uses the unrounded value, so 2.5 of 10 shows 25.0% while the bar itself stands at 2.
    percent = value / bar->maximum() * 100.0;
    const QString text = QString::number(percent, 'f', decimalPlaces);
    // A range of 0 to 0 gives "nan": the bar keeps the text it had.
    if (text.toLower() != QLatin1String("nan")) {
        bar->setFormat(text + QLatin1Char('%'));
    }
}

void CProgressDialog::setValueWait(double value, int milisec) {
    setValue(value);
    // After this call a loop can test wasCanceled, since a waiting click may have been handled
    // here.
    QCoreApplication::processEvents(QEventLoop::AllEvents, milisec);
}

void CProgressDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    const int w = event->size().width();
    const int h = event->size().height();
    label->move(5, 5);
    label->resize(w - 10, 20);
    bar->move(5, label->y() + label->height() + 5);
    bar->resize(w - 10, 25);
    // Each resize hides the button, including the one delivered before the first show, so
    // showCancelButton has to come afterwards.
    cancelButton->hide();
    cancelButton->resize(60, 25);
    cancelButton->move(w - cancelButton->width() - 5, h - cancelButton->height() - 5);
    advLabel->resize(w - 100, 20);
    advLabel->move(7, 62);
}

void CProgressDialog::showEvent(QShowEvent* event) {
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    // A zero timer fires only when control is back in the event loop, after the show has
    // completed.
    timer->setInterval(0);
    connect(timer, &QTimer::timeout, this, &CProgressDialog::showEventFinished);
    connect(timer, &QTimer::timeout, timer, &QObject::deleteLater);
    timer->start();
    QDialog::showEvent(event);
    event->accept();
}
