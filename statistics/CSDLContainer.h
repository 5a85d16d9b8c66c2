#pragma once
// The scroll area around one statistics tile list; it re-lays its body out
// when resized and passes each drop on as signalPress().

#include "widgets/ScrollArea.h"

class CAppSettings;
class CSDLContainerWidget;

class CSDLContainer : public ScrollArea {
    Q_OBJECT
public:
    // id scopes the themed scroll bars (the Statistic Manager passes
    // "CStatsDlg"); keepDrops false makes a list that refuses every drop.
    CSDLContainer(CAppSettings* settings, const QString& id, QWidget* parent, bool keepDrops);
    ~CSDLContainer() override;

    CSDLContainerWidget* getWidget() const { return containerWidget; }

    CAppSettings* settings = nullptr;
    CSDLContainerWidget* containerWidget = nullptr;

signals:
    void signalPress();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
