#pragma once
// The theme colours toolkit widgets take from the settings they are given.

#include <QColor>
#include <QString>

class CAppSettings;
class CAppStyle;

namespace ThemeAccess {

// The settings' style; null without settings.
const CAppStyle* styleOf(const CAppSettings* settings);
// The grey reference (six hex digits) moved into the current theme; the
// grey itself without a style.
QColor themeColor(const CAppSettings* settings, const QString& hex, int percent = 0);
// The current theme's colour; invalid for "Silver" and without a style.
QColor currentThemeColor(const CAppSettings* settings);

} // namespace ThemeAccess
