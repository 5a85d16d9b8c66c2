#pragma once
// The scroll area around one layout-manager column; it re-lays the column
// out when resized and relays its signalDroped().

#include "widgets/ScrollArea.h"

class CAppSettings;
class CLMContainerWidget;

class CLMContainer : public ScrollArea {
    Q_OBJECT
public:
    // name scopes the area's style (the layout manager passes
    // "CLayoutManagerDlg").
    CLMContainer(CAppSettings* settings, const QString& name, QWidget* parent = nullptr);
    ~CLMContainer() override;

    CLMContainerWidget* getWidget() const { return containerWidget; }

signals:
    void signalDroped();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CLMContainerWidget* containerWidget = nullptr;
};
