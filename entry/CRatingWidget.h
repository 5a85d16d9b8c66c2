#pragma once
// The editor of Rating fields: a row of star cells painted by the widget.
// The first m_nRating cells hold a star; moving the pointer over the row
// previews a value with small diamonds, a click takes the previewed value.

#include <QColor>
#include <QPolygonF>
#include <QString>
#include <QWidget>

class CRatingWidget : public QWidget {
    Q_OBJECT
public:
    // keyFlag: the form's Ctrl/Cmd-held flag; null outside a form, which
    // switches the mass-edit marking off. The creator applies the style
    // sheet (getDefaultStyle() plus its own rules).
    explicit CRatingWidget(bool* keyFlag, QWidget* parent = nullptr);

    void starRating(int rating, int maxStars);
    QString getDefaultStyle() const { return m_defaultStyle; }
    // Appends the text to the widget's current style sheet.
    void setStyleSheet(const QString& styleSheet);

    // Hover and clicks act only when set.
    bool m_bEditable = false;
    // Fill of the value stars when m_bDefaultColor is false.
    QColor m_starColor;
    bool m_bDefaultColor = true;
    // The field value: the number of filled stars.
    int m_nRating = 0;

    int maxStars() const { return m_nMaxStars; }
    int hoverCount() const { return m_nHover; }
    // Edge of one square cell in pixels: the height less 8.
    int cellSize() const { return height() - 8; }

signals:
    // The widget lost the focus (emitted before the base handling).
    void focusOut();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString m_defaultStyle;
    QPolygonF m_starPolygon;
    QPolygonF m_diamondPolygon;
    int m_nMaxStars = 5;
    int m_nHover = 0;
    bool* m_pKeyFlag = nullptr;
};
