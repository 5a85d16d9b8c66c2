#pragma once
// A menu used as a popup that reports showing, hiding, presses and focus loss.

#include <QMenu>

class CMenu : public QMenu {
    Q_OBJECT
public:
    explicit CMenu(QWidget* parent = nullptr);

    // True between show and hide.
    bool getIsShowed() const { return isShowed; }
    void hideTearOffMenu();

signals:
    void mousePressSignal();
    void focusOutSignal();
    // After the menu has been hidden.
    void hideEventSignal();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool isShowed = false;
};
