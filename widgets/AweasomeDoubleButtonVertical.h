#pragma once
// Two stacked push buttons that act as one ribbon control: a large upper
// button that does the work and a small lower one under it. The mouse over
// either lights both, the lower button mirrors the upper one's checked
// state, and a press on the lower button ends the hover of both. The lower
// button can be hidden; the upper one then takes the whole height.

#include <QString>
#include <QWidget>

class AweasomePopupMenuColumnar;
class AweasomePushButton;
class QMouseEvent;
class VBoxLayoutColor;

class AweasomeDoubleButtonVertical : public QWidget {
    Q_OBJECT
public:
    // upper and lower become children of the pair through its layout.
    AweasomeDoubleButtonVertical(AweasomePushButton* upper, AweasomePushButton* lower, QWidget* parent);
    ~AweasomeDoubleButtonVertical() override;

    // Waits ms milliseconds in a local event loop (events keep running),
    // ended by a single-shot timer that is deleted afterwards.
    static void wait(int ms);

    AweasomePushButton* getButtonOne() const { return buttonOne; }
    AweasomePushButton* getButtonTwo() const { return buttonTwo; }
    bool getVisibleButtonTwo() const { return visibleButtonTwo; }
    // The rules added to the upper button with two and with one button.
    QString getStyleSheetTwoButtons() const { return styleSheetTwo; }
    QString getStyleSheetOneButton() const { return styleSheetOne; }

    // With the lower button shown the upper one gets 80 % of the height.
    void resize(int width, int height);
    void resize(const QSize& size) { resize(size.width(), size.height()); }
    void setVisibleButtonTwo(bool visible);
    // Either button is in its hover state.
    bool getMouseEntered() const;
    // Ends the hover of each button that still shows it (the ribbon calls it
    // when the mouse leaves the ribbon).
    void leaveEvent();
    // The four enter and leave connections of the shared hover.
    void connectProcess(bool on);
    // The connection that mirrors the upper button's checked state.
    void connectChecked(bool on);

public slots:
    void downButtonClick(QMouseEvent* event);
    void processEnterMouse();
    void processLeaveMouseOne();
    void processLeaveMouseTwo();
    void connectProcessTrue();
    void processChecked(bool checked);

protected:
    VBoxLayoutColor* layout = nullptr;
    QString styleSheetTwo;
    QString styleSheetOne;
    AweasomePushButton* buttonOne = nullptr;
    AweasomePushButton* buttonTwo = nullptr;
    bool visibleButtonTwo = true;

private:
    QMetaObject::Connection hover[4];
    QMetaObject::Connection checkedConnection;
};
