#pragma once
// Test harness shared by the per-library test executables.
//
// Each test file defines one QObject test class and registers it with
// HX_TEST(Class). The executable's main (in the harness) creates the
// application object, enables the test mode of QStandardPaths and runs every
// registered class; a class name given as the first argument runs only that
// class, and further arguments go to QTest as usual.

#include <QColor>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <QtTest>
#include <functional>

namespace hxtest {

using Factory = std::function<QObject*()>;

// Registers a test class; returns a dummy value so it can run at static init.
int registerTest(const char* name, Factory factory);

// Runs the registered classes; returns the number of failed classes.
int runAll(int argc, char** argv);

// Folder of the shipped data of this build (ends with "/").
QString resourcesFolder();
// Folder of the calling test executable's sources (fixtures, Python scripts).
inline QString dataFolder() {
#ifdef HX_TEST_DATA_DIR
    return QStringLiteral(HX_TEST_DATA_DIR "/");
#else
    return QString();
#endif
}

// Runs a Python 3 script (path absolute, or relative to dataFolder()) with
// arguments; returns its exit code (-1 when it could not start or crashed)
// and fills stdout/stderr when given.
// The Python the tests run: Debian's own where it is installed, which starts
// at once, unlike a version manager's shim found first on PATH.
QString pythonProgram();
int runPythonAt(const QString& scriptPath, const QStringList& args, QByteArray* out, QByteArray* err, int timeoutMs);
inline int runPython(const QString& script, const QStringList& args, QByteArray* out = nullptr,
                     QByteArray* err = nullptr, int timeoutMs = 60000) {
    return runPythonAt(script.startsWith('/') ? script : dataFolder() + script, args, out, err, timeoutMs);
}

// The pixels of rect whose tone (tone(pixel)) differs by at least level from
// the tone of the rectangle's most frequent colour, its background.
struct Ink {
    int pixels = 0;
    QRgb background = 0;
};
Ink inkAgainstBackground(const QImage& image, const QRect& rect, const std::function<int(QRgb)>& tone, int level);

// Whether a grab shows a box outline around rect: on each of its four sides
// at least 60 % of the pixels of the side's line, or of the line just inside
// it, differ from background by more than 40 in some colour channel.
bool boxOutlined(const QImage& image, const QRect& rect, const QColor& background);

// Counts Qt warnings that contain a text while it lives, passing every
// message on to the handler that was installed before it (QTest's own).
class WarningCounter {
public:
    explicit WarningCounter(QString needle = QStringLiteral("Could not parse stylesheet"));
    ~WarningCounter();
    int count() const;
    QStringList messages() const;

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message);
    QtMessageHandler m_previous = nullptr;
    WarningCounter* m_outer = nullptr;
    QString m_needle;
    QStringList m_messages;
};

} // namespace hxtest

#define HX_TEST_CONCAT2(a, b) a##b
#define HX_TEST_CONCAT(a, b) HX_TEST_CONCAT2(a, b)
#define HX_TEST(Class)                                                                                                 \
    static const int HX_TEST_CONCAT(hx_test_registration_, Class) =                                                    \
        hxtest::registerTest(#Class, [] { return static_cast<QObject*>(new Class); });
