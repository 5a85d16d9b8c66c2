#pragma once
// A label that shows a size in pixels.

#include <QLabel>

class CAppSettings;

class PixLabel : public QLabel {
    Q_OBJECT
public:
    explicit PixLabel(QWidget* parent = nullptr);
    // With settings the unit is translated.
    PixLabel(CAppSettings* settings, QWidget* parent);

    CAppSettings* getSetting() const { return setting; }
    void setSetting(CAppSettings* settings) { setting = settings; }
    // Shows n as "  n px  " (the two leading blanks only below 100).
    void setPixelSizeText(int n);

private:
    CAppSettings* setting = nullptr;
};
