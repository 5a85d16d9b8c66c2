#pragma once
// The program's grid-like list: knows how many elements stand in one visual
// row (the database manager's tiles move with the arrow keys), can emit press
// and release signals, can block painting, keeps the vertical scroll bar
// within margins, and marks the owning field editor as edited in a mass edit.

#include "widgets/AweasomeListWidget.h"

class CEListWidget : public AweasomeListWidget {
    Q_OBJECT
public:
    CEListWidget(CAppSettings* settings, QString parentClassName, bool* massEditFlag, QWidget* parent,
                 QWidget* owner);
    CEListWidget(CAppSettings* settings, QString parentClassName, QWidget* parent = nullptr);

    int getOneRowElementsCount() const { return rowElementCount; }
    void setOneRowElementsCount(int count) { rowElementCount = count; }
    int getSelectedColumn() const { return selectedColumn; }
    bool getBlockPaint() const { return blockPaint; }
    void setBlockPaint(const bool& block) { blockPaint = block; }
    bool getneedEmitMousePressSignal() const { return emitPressSignal; }
    void setneedEmitMousePressSignal(bool on) { emitPressSignal = on; }
    bool getNeedEmitMouseReleaseSignal() const { return emitReleaseSignal; }
    void setNeedEmitMouseReleaseSignal(bool on) { emitReleaseSignal = on; }

    // Row of the first selected index the selection model reports; -1 when none.
    int selectedIndex() const;
    void setSliderYMargins(int top, int bottom);
    void editItem(QListWidgetItem* item) { QListWidget::editItem(item); }

signals:
    void signalEdited();
    void signalMoved();
    void signalSelectedRowDown(int row);
    void signalSelectedRowUp(int row);
    void mouseReleasedSignal();
    void mousePressedSignal();

public slots:
    void keyPressEvent(QKeyEvent* event) override;
    void verticalSliderMoved(int value);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void init();

    int sliderBottomMargin = 0;
    int sliderTopMargin = 0;
    int rowElementCount = -1;
    int selectedColumn = -1;
    bool blockPaint = false;
    bool emitPressSignal = false;
    bool emitReleaseSignal = false;
    bool* massEditFlag = nullptr;
    QWidget* owner = nullptr;
};
