#pragma once
// A label that shows a double-resolution picture at half size (the card
// previews of the cards manager and the quick cards creator).

#include <QLabel>
#include <QPixmap>

class QLabelPainter : public QLabel {
    Q_OBJECT
public:
    explicit QLabelPainter(QWidget* parent = nullptr);

    // Keeps the picture for the next paint; QLabel's own picture stays
    // untouched and no repaint is asked for.
    void setPixmap(const QPixmap& pixmap);
    const QPixmap& picture() const { return m_pixmap; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_pixmap;
};
