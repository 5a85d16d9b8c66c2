#pragma once
// A picture label of the flowing image layout: it keeps the full pixmap it
// was made for and hands it out when the user asks for it (right click or
// left double click).

#include <QLabel>
#include <QPixmap>

class MyQLabel : public QLabel {
    Q_OBJECT
public:
    explicit MyQLabel(QWidget* parent = nullptr);

    // The full-size pixmap reported by clicked(); the label itself may show
    // a scaled copy.
    void setFullPixmap(const QPixmap& pixmap) { m_fullPixmap = pixmap; }
    QPixmap fullPixmap() const { return m_fullPixmap; }

signals:
    // Emitted before the label's own handling of the press.
    void clicked(QPixmap pixmap);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QPixmap m_fullPixmap;
};
