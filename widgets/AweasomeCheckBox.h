#pragma once
// The toolkit's check box: toggles on the press (not the release) and then
// emits clicked(bool) with the new state.

#include "widgets/StyleSheetRules.h"

#include <QCheckBox>

class AweasomeCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit AweasomeCheckBox(QWidget* parent = nullptr);
    AweasomeCheckBox(const QString& text, QWidget* parent);

    void init();
    void addStyleSheet(QString rules);
    bool getNeedEmitClickedSignal() const { return needEmitClicked; }
    void setNeedEmitClickedSignal(bool on) { needEmitClicked = on; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool needEmitClicked = true;
    StyleSheetRules rules;
};
