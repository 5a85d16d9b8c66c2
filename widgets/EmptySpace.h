#pragma once
// A fixed-size spacer between the buttons of the bars; with a background it
// draws a vertical separator line in its second column.

#include <QColor>
#include <QSize>
#include <QWidget>

class EmptySpace : public QWidget {
    Q_OBJECT
public:
    explicit EmptySpace(QWidget* parent = nullptr);
    EmptySpace(QSize size, QWidget* parent);
    EmptySpace(int width, int height, QWidget* parent);
    EmptySpace(QColor color, int width, int height, QWidget* parent);

    // Resizes and, while the flags are on, fixes the width and height.
    void resize(QSize size);
    void resize(int width, int height);
    void setWidth(int width);
    void setHeight(int height);

    bool getFixedWidth() const { return fixedWidth; }
    // Turning a flag off releases that limit; turning it on waits for the
    // next resize.
    void setFixedWidth(bool on);
    bool getFixedHeight() const { return fixedHeight; }
    void setFixedHeight(bool on);
    QColor getBackground() const { return background; }
    void setBackground(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool fixedWidth = true;
    bool fixedHeight = true;
    QColor background;
    bool backgroundSet = false;
};
