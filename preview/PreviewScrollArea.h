#pragma once
// The scroll area of the item preview: it scrolls the preview view as a
// whole and reports its size changes.

#include "widgets/ScrollArea.h"

#include <QMetaType>
#include <QSize>

class PreviewScrollArea : public ScrollArea {
    Q_OBJECT
public:
    PreviewScrollArea(CAppSettings* settings, QString parentClassName, QWidget* parent = nullptr);
    ~PreviewScrollArea() override;

signals:
    // After every resize, with the new size.
    void sizeChanged(QSize size);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

Q_DECLARE_METATYPE(PreviewScrollArea*)
