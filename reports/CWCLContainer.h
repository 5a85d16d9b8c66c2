#pragma once
// The scroll area around one field list of the checklist and cards wizard;
// it re-lays its body out when resized.

#include "widgets/ScrollArea.h"

class CAppSettings;
class CWCLContainerWidget;

class CWCLContainer : public ScrollArea {
    Q_OBJECT
public:
    // id is the owner's class name for the scroll area's rules; keepDrops
    // false makes a list that deletes what is dropped on it.
    CWCLContainer(CAppSettings* settings, const QString& id, QWidget* parent, bool keepDrops);
    ~CWCLContainer() override;

    CWCLContainerWidget* getWidget() const { return containerWidget; }

    CWCLContainerWidget* containerWidget = nullptr; // the scroll area's widget

signals:
    // Chained to the body's signalRel().
    void signalPress();

protected:
    void resizeEvent(QResizeEvent* event) override;
};
