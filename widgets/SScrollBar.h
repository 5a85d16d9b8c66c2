#pragma once
// A scroll bar of which only the slider handle is visible: its mask follows
// the handle on every value change and after every show.

#include <QScrollBar>

class SScrollBar : public QScrollBar {
    Q_OBJECT
public:
    explicit SScrollBar(QWidget* parent = nullptr);
    explicit SScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

public slots:
    void updateMask();

protected:
    void showEvent(QShowEvent* event) override;
};
