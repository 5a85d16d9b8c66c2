#pragma once
// A borderless, transparent line edit that draws an underline (the quick
// search box). Position and thickness are factors of a fifth of the height,
// so the line follows the edit's height.

#include <QColor>
#include <QLineEdit>

class AweasomeLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit AweasomeLineEdit(QWidget* parent = nullptr);

    // Sets the line's position and thickness factors (each times height / 5).
    void drawLine(double y, double height);
    void drawLine(double y);
    // Brings the line up to date for the current height.
    void drawLine();
    void resize(QSize size);
    void resize(int width, int height);

    // In pixels, for the current height.
    double getLineHeight() const { return lineHeight; }
    double getLineY() const { return lineY; }
    // Factors of a fifth of the height.
    void setLineHeight(double factor);
    void setLineY(double factor);
    QColor getLineColor() const { return lineColor; }
    void setLineColor(const QColor& color) { lineColor = color; }
    bool getFixedWidth() const { return fixedWidth; }
    void setFixedWidth(bool on);
    bool getFixedHeight() const { return fixedHeight; }
    void setFixedHeight(bool on);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double yFactor = 0.65;
    double heightFactor = 0.02;
    double lineHeight = 0.0;
    double lineY = 0.0;
    QColor lineColor{"gray"};
    bool fixedWidth = true;
    bool fixedHeight = true;
};
