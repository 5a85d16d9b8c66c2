#pragma once
// The card list: a list view over the grid's proxy, sharing its selection.

#include <QListView>

class CListView : public QListView {
    Q_OBJECT
public:
    explicit CListView(QWidget* parent = nullptr);

signals:
    void signalSelectAllStart();
    void signalSelectAllEnd();

public slots:
    void selectAll() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
