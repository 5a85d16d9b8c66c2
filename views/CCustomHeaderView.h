#pragma once
// The grid's horizontal header: reports mouse presses after handling them.

#include <QHeaderView>

class CCustomHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit CCustomHeaderView(Qt::Orientation orientation, QWidget* parent = nullptr);

signals:
    void mousePressEventSignal(QMouseEvent* event);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
