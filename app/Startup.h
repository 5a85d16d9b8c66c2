#pragma once
// Helpers of the program's start-up: the argument list, the screen-scale
// choice and the check for the settings file.

#include <QSize>
#include <QString>
#include <QStringList>
#include <string>

class CAppSettings;

// The argument list the application object gets, and the database a start
// was asked to open.
struct sStartArguments {
    QStringList arguments;
    QString databasePath; // the file the first argument names, or empty
    bool relaunched = false; // started by the program itself to open another database
    bool help = false;       // "--help" or "-h": print the usage and end
};

// A first argument after the program name that is no option (does not
// begin with "-") is taken out of the list as the file to open, whatever
// its name; whether it is a database the window decides. A relaunch keeps
// its arguments.
sStartArguments prepareStartArguments(const QStringList& arguments);
// The text "--help" prints.
QString usageText(const QString& program);

// True when one of the C strings in [first, last) equals option exactly.
bool cmdOptionExists(char** first, char** last, const std::string& option);

// True when folder + "/hxset.cfg" exists.
bool isHxsettingsFileExist(const QString& folder);

// The user-interface scale in percent (100, 125, ... 225) for the primary
// screen; scaleFactorForScreen is the same choice for a given screen size
// and logical dots per inch.
int getScaleFactor2();
int scaleFactorForScreen(const QSize& size, double dpi);

// True when the primary screen's physical resolution is below 45 dpi.
bool isRetinaModeEnabled();
void setRetinaModeEnabled(bool enabled);
// The primary screen's width at start (the reference of getScaleFactor).
int getScaledlScreenWidth();

// The report service that crash dumps and logs go to: the setting
// "reportEndpoint"; empty (nothing is ever sent) unless the user set one.
QString reportEndpoint(const CAppSettings* settings);

// The folder of the log files and crash dumps: the settings folder +
// "/TavrinHX/".
QString reportFolder();
