/*
 * Formats a pixel size as label text; the settings pointer only decides whether the unit is
 * translated and is never dereferenced here.
 */
#include "views/PixLabel.h"

#include "settings/StaticTranslate.h"

PixLabel::PixLabel(QWidget* parent) : QLabel(parent) {}

PixLabel::PixLabel(CAppSettings* settings, QWidget* parent) : QLabel(parent), setting(settings) {}

void PixLabel::setPixelSizeText(int n) {
    const QString unit = QStringLiteral("px  ");
    QString text = n < 100 ? QStringLiteral("  ") : QString();
    text += QString::number(n) + QStringLiteral(" ") + (setting ? StaticTranslate::t(unit) : unit);
    setText(text);
}
