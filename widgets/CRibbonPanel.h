#pragma once
// A framed group of the ribbon: two columns of controls with a further row
// below them and a caption at the bottom, on a rounded grey gradient in the
// colours of the current theme.

#include <QWidget>

class CAppStyle;
class QLabel;
class QVBoxLayout;

class CRibbonPanel : public QWidget {
    Q_OBJECT
public:
    // style is the application's style object (not owned; may be null, the
    // panel then paints in the untinted greys).
    explicit CRibbonPanel(CAppStyle* style, QWidget* parent = nullptr);

    QVBoxLayout* leftLayout() const { return m_leftLayout; }
    QVBoxLayout* rightLayout() const { return m_rightLayout; }
    QVBoxLayout* bottomLayout() const { return m_bottomLayout; }
    QLabel* caption() const { return m_caption; }

public slots:
    // Styles the caption again, after a change of theme.
    void slotInitStyle();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QColor themed(int grey) const;

    CAppStyle* m_style = nullptr;
    QVBoxLayout* m_leftLayout = nullptr;
    QVBoxLayout* m_rightLayout = nullptr;
    QVBoxLayout* m_bottomLayout = nullptr;
    QLabel* m_caption = nullptr;
};
