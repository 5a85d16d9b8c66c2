#pragma once
// The scroll area around one list of the quick cards creator; it lays the
// list out again when resized and relays its drops as signalPress().

#include "widgets/ScrollArea.h"

class CAppSettings;
class CTSContainerWidget;

class CTSContainer : public ScrollArea {
    Q_OBJECT
public:
    CTSContainer(CAppSettings* settings, QString styleId, QWidget* parent, bool accepting);

    CTSContainerWidget* getWidget() const { return containerWidget; }

signals:
    void signalPress();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CTSContainerWidget* containerWidget = nullptr;
};
