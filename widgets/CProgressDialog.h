#pragma once

#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QProgressBar;
class QPushButton;

// The program's progress window for long operations: a label, a bar whose
// text is a percentage with a chosen number of decimals, a second text line
// and a cancel button that stays hidden unless a caller shows it.
// Window-modal; long loops on the main thread call setValueWait so that the
// window repaints and its signals are delivered.
class CProgressDialog : public QDialog {
    Q_OBJECT
public:
    // The flags are ignored: the window is always a tool window without
    // title-bar buttons.
    explicit CProgressDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    // labelText becomes both the window title and the label.
    CProgressDialog(const QString& labelText, const QString& cancelButtonText, int minimum, int maximum,
                    QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~CProgressDialog() override;

    int value() const;
    int maximum() const;
    int minimum() const;
    void setRange(int minimum, int maximum);
    void setLabelText(const QString& text);
    void setCancelButtonText(const QString& text);
    // Widens the window so that a window manager's title bar shows the
    // whole title beside its icon and buttons.
    void fitTitle();
    void hideCancelButton();
    void showCancelButton();
    void setDecimalPlaces(int places) { decimalPlaces = places; }
    int getDecimalPlaces() const { return decimalPlaces; }
    // Decimals from a maximum: 0 up to 100, 1 up to 1,000, 2 up to 10,000 ...
    void calcDecimalSpaces(int maximum);
    double getDoubleValue() const { return percent; }
    void setDoubleValue(double value) { percent = value; }
    // Set by cancel(); callers that cannot wait for the signal poll it.
    bool wasCanceled() const { return cancelRequested; }
    // For work that is often short: the window stays hidden and is shown by
    // the first setValue once `ms` have passed from this call, so a short
    // run never shows it. A negative value shows it by setValue no more.
    void showAfter(int ms);

    // The visible parts, for callers that restyle them.
    QProgressBar* progressBar() const { return bar; }
    QPushButton* button() const { return cancelButton; }
    QLabel* labelWidget() const { return label; }
    QLabel* advLabelWidget() const { return advLabel; }
    // The percentage text last set on the bar.
    QString barText() const;

signals:
    void canceled();
    // Emitted once the event loop has finished showing the window.
    void showEventFinished();

public slots:
    void cancel();
    void setValue(double value);
    void setValue(int value) { setValue(double(value)); }
    // setValue, then lets pending events run for at most `milisec` ms.
    void setValueWait(double value, int milisec);
    void setValueWait(double value) { setValueWait(value, 1); }
    void setAdvStr(const QString& text);
    void setMaximum(int maximum);
    void setMinimum(int minimum);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void init();

    double percent = 0.0;
    int decimalPlaces = 1;
    bool cancelRequested = false;
    qint64 showDelayMs = -1;
    QElapsedTimer showClock;
    QProgressBar* bar = nullptr;
    QPushButton* cancelButton = nullptr;
    QLabel* label = nullptr;
    QLabel* advLabel = nullptr;
};
