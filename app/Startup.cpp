/*
 * Turns the start arguments into a file to open and flags, looks for the settings file, picks an
 * interface scale from the screen's size and density, and builds the report address and folder.
 * The functions are independent of each other, except that getScaleFactor2 feeds the primary
 * screen into scaleFactorForScreen. The only state held here is one flag, false until its setter
 * runs.
 */
#include "app/Startup.h"

#include "settings/CAppSettings.h"
#include "settings/Folders.h"
#include "widgets/ScreenScale.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include <cstring>

namespace {
bool g_retinaModeEnabled = false;
}

sStartArguments prepareStartArguments(const QStringList& arguments) {
    sStartArguments result;
    result.arguments = arguments;
    result.relaunched = result.arguments.contains(QStringLiteral("HXRelaunched"));
    // value(1) gives an empty string when there is no argument, so the non-empty test below also
    // keeps takeAt(1) in range.
    const QString first = result.arguments.value(1);
    result.help = first == QLatin1String("--help") || first == QLatin1String("-h");
    // Options begin with "-"; what the file is, the database reader says.
    if (!result.relaunched && !first.isEmpty() && !first.startsWith(QLatin1Char('-'))) {
        result.databasePath = result.arguments.takeAt(1);
    }
    return result;
}

QString usageText(const QString& program) {
    return QStringLiteral("Usage: %1 [FILE]\n"
                          "Hoardex catalogues collections.\n"
                          "FILE, when given, is a Hoardex database to open, whatever its name; with Hoardex\n"
                          "already running, it opens there.\n"
                          "\n"
                          "  -h, --help  show this text and exit\n")
        .arg(program);
}

bool cmdOptionExists(char** first, char** last, const std::string& option) {
    for (char** it = first; it != last; ++it) {
        // Comparing lengths first keeps a mere prefix from matching; null entries are skipped.
        if (*it && std::strlen(*it) == option.size() && std::memcmp(*it, option.data(), option.size()) == 0) {
            return true;
        }
    }
    return false;
}

bool isHxsettingsFileExist(const QString& folder) {
    return QFileInfo::exists(folder + QStringLiteral("/hxset.cfg"));
}

int scaleFactorForScreen(const QSize& size, double dpi) {
    const int longSide = std::max(size.width(), size.height());
    const int shortSide = std::min(size.width(), size.height());
    // Guards the divisions below.
    if (shortSide <= 0 || dpi <= 0) {
        return 100;
    }
    const float aspect = float(longSide) / float(shortSide);
    const double a = longSide * 216.0 / (1776.0 * dpi);
    const double b = shortSide * 216.0 / (1080.0 * dpi);
    // The tighter side decides. For 1920 x 1080 at 96 dpi, a is about 2.43 and b is 2.25, so s is
    // 2.25; the aspect of about 1.78 selects the first table, which gives 125.
    const double s = std::min(a, b);
    if (aspect < 2.0f) {
        if (s >= 3.0) return 100;
        if (s >= 2.2) return 125;
        if (s >= 2.0) return 150;
        if (s > 1.7) return 175;
        if (s >= 1.5) return 200;
        if (s >= 1.33) return 225;
        return 100;
    }
    // Sides at 2:1 or longer use this table, with smaller scales for the same s: 2.25 gives 100
    // here.
    if (s >= 2.2) return 100;
    if (s > 1.7) return 125;
    if (s >= 1.5) return 150;
    if (s >= 1.2) return 175;
    return 200;
}

int getScaleFactor2() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        return 100;
    }
    return scaleFactorForScreen(screen->geometry().size(), screen->logicalDotsPerInch());
}

bool isRetinaModeEnabled() {
    return g_retinaModeEnabled;
}

void setRetinaModeEnabled(bool enabled) {
    g_retinaModeEnabled = enabled;
}

int getScaledlScreenWidth() {
    return scaleScreenWidth();
}

QString reportEndpoint(const CAppSettings* settings) {
    // Trimming makes a setting of only blanks count as empty, the same result as null settings.
    return settings ? settings->valueMap.value(QStringLiteral("reportEndpoint")).trimmed() : QString();
}

QString reportFolder() {
    return getSettingsLocationFolder() + QStringLiteral("/TavrinHX/");
}
