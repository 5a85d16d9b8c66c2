/*
 * Holds the entry point and the shared helpers of the test executables. registerTest() puts test
 * classes into registry(); main() then prepares a home folder and the web engine, and runAll()
 * builds and runs the classes chosen by the command line or the shard. The helpers run Python
 * scripts, judge the pixels of images and count warnings through Qt's message handler. g_counter
 * and the messages collected behind it are guarded by g_counterMutex, since messages can come from
 * different threads.
 */
#include "tests/common/HxTest.h"

#include <QHash>

#include "platform/WebEngineGate.h"

#include <QApplication>
#include <QDir>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <vector>

namespace hxtest {
namespace {

struct Entry {
    QString name;
    Factory factory;
};

std::vector<Entry>& registry() {
    // A static inside the function is built at the first call, so registerTest() works from static
    // initialisers of other source files, whatever their order.
    static std::vector<Entry> entries;
    return entries;
}

WarningCounter* g_counter = nullptr;
QMutex g_counterMutex;

} // namespace

int registerTest(const char* name, Factory factory) {
    registry().push_back({QString::fromLatin1(name), std::move(factory)});
    return int(registry().size());
}

QString resourcesFolder() {
    const QByteArray env = qgetenv("HX_RESOURCES_DIR");
    if (!env.isEmpty()) {
        QString dir = QString::fromLocal8Bit(env);
        return dir.endsWith('/') ? dir : dir + '/';
    }
    // applicationDirPath() needs the application object, so this fallback can be used only once
    // main() has made it.
    return QCoreApplication::applicationDirPath() + "/../Resources/hxdata/";
}

QString pythonProgram() {
    static const QString program = QFileInfo(QStringLiteral("/usr/bin/python3")).isExecutable()
                                       ? QStringLiteral("/usr/bin/python3")
                                       : QStringLiteral("python3");
    return program;
}

int runPythonAt(const QString& scriptPath, const QStringList& args, QByteArray* out, QByteArray* err, int timeoutMs) {
    QProcess process;
    QStringList all{scriptPath};
    all += args;
    process.start(pythonProgram(), all);
    if (!process.waitForStarted(10000)) {
        return -1;
    }
    // Ends the script's standard input, so a script that reads it sees the end instead of waiting
    // for the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    if (out) {
        *out = process.readAllStandardOutput();
    }
    if (err) {
        *err = process.readAllStandardError();
    }
    // A crashed script gives -1 too, but with out and err filled; after a failed start or a
    // timeout they are left untouched.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

namespace {
bool differsFrom(const QColor& a, const QColor& b) {
    // One channel is enough, and it must be more than 40 apart: white against a grey of 215 does
    // not differ, against 214 it does.
    return qAbs(a.red() - b.red()) > 40 || qAbs(a.green() - b.green()) > 40 || qAbs(a.blue() - b.blue()) > 40;
}

// Whether most pixels from `from` in steps of `step`, count of them, differ
// from the background.
bool lineDiffers(const QImage& image, QPoint from, QPoint step, int count, const QColor& background) {
    int differing = 0;
    for (int i = 0; i < count; ++i) {
        const QPoint p = from + i * step;
        differing += image.valid(p) && differsFrom(image.pixelColor(p), background);
    }
    // At least 60 percent, in whole numbers: of 12 pixels 8 must differ, as 80 reaches 72 and 70
    // does not. Pixels outside the image count as not differing.
    return count > 0 && differing * 10 >= count * 6;
}
} // namespace

Ink inkAgainstBackground(const QImage& image, const QRect& rect, const std::function<int(QRgb)>& tone, int level) {
    const QRect area = rect.intersected(image.rect());
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            ++counts[image.pixel(x, y)];
        }
    }
    Ink ink;
    int most = -1;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        if (it.value() > most) {
            most = it.value();
            ink.background = it.key();
        }
    }
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        // With 80 white, 15 black and 5 grey pixels of tones 255, 0 and 200 and a level of 100,
        // white is the background and the ink is 15; the grey is only 55 away.
        ink.pixels += std::abs(tone(it.key()) - tone(ink.background)) >= level ? it.value() : 0;
    }
    return ink;
}

bool boxOutlined(const QImage& image, const QRect& rect, const QColor& background) {
    if (rect.width() < 3 || rect.height() < 3) {
        return false;
    }
    const QPoint right(1, 0);
    const QPoint down(0, 1);
    const int w = rect.width();
    const int h = rect.height();
    const auto side = [&](QPoint outer, QPoint inward, QPoint step, int count) {
        // A side may lie on the rectangle's edge or one pixel further in: for a box with top 10
        // and height 8 the bottom is sought in row 17, then in row 16.
        return lineDiffers(image, outer, step, count, background) ||
               lineDiffers(image, outer + inward, step, count, background);
    };
    return side(rect.topLeft(), down, right, w) && side(rect.bottomLeft(), -down, right, w) &&
           side(rect.topLeft(), right, down, h) && side(rect.topRight(), -right, down, h);
}

WarningCounter::WarningCounter(QString needle) : m_needle(std::move(needle)) {
    QMutexLocker lock(&g_counterMutex);
    m_outer = g_counter;
    g_counter = this;
    m_previous = qInstallMessageHandler(&WarningCounter::handler);
}

WarningCounter::~WarningCounter() {
    QMutexLocker lock(&g_counterMutex);
    g_counter = m_outer;
    qInstallMessageHandler(m_previous);
}

int WarningCounter::count() const {
    QMutexLocker lock(&g_counterMutex);
    return m_messages.size();
}

QStringList WarningCounter::messages() const {
    QMutexLocker lock(&g_counterMutex);
    return m_messages;
}

void WarningCounter::handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    QtMessageHandler previous = nullptr;
    {
        QMutexLocker lock(&g_counterMutex);
        for (WarningCounter* c = g_counter; c; c = c->m_outer) {
            if (type != QtDebugMsg && type != QtInfoMsg && message.contains(c->m_needle)) {
                c->m_messages << message;
            }
        }
        previous = g_counter ? g_counter->m_previous : nullptr;
    }
    // Called after the lock is released: the mutex is not recursive, so a handler that asked a
    // counter for its count would block.
    if (previous) {
        previous(type, context, message);
    }
}

int runAll(int argc, char** argv) {
    QStringList only;
    std::vector<char*> qtestArgs{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        bool isClass = false;
        for (const Entry& e : registry()) {
            if (e.name == arg) {
                isClass = true;
            }
        }
        if (isClass) {
            only << arg;
        } else {
            // Words that name no registered class go to QtTest, behind the program name that
            // qExec() expects first.
            qtestArgs.push_back(argv[i]);
        }
    }
    // HX_TEST_SHARD="i/n" runs every n-th class from the i-th (counting from
    // 0), so CTest can run one long executable as n processes side by side.
    int shard = 0;
    int shards = 1;
    const QStringList shardSpec = QString::fromLocal8Bit(qgetenv("HX_TEST_SHARD")).split('/');
    if (shardSpec.size() == 2 && shardSpec.at(1).toInt() > 0) {
        shards = shardSpec.at(1).toInt();
        // "1/3" runs the classes 1, 4, 7 and so on; in "5/3" the 5 is held to 2. A spec without a
        // positive count leaves shard 0 of 1, the whole registry.
        shard = qBound(0, shardSpec.at(0).toInt(), shards - 1);
    }
    int failed = 0;
    int index = -1;
    for (const Entry& e : registry()) {
        ++index;
        if (!only.isEmpty() && !only.contains(e.name)) {
            continue;
        }
        // Classes named on the command line run whatever the shard. The index also counts skipped
        // classes, so the shards divide the registry without overlap.
        if (only.isEmpty() && index % shards != shard) {
            continue;
        }
        std::unique_ptr<QObject> test(e.factory());
        if (QTest::qExec(test.get(), int(qtestArgs.size()), qtestArgs.data()) != 0) {
            ++failed;
        }
    }
    return failed;
}

} // namespace hxtest

int main(int argc, char** argv) {
    // The web engine shares one OpenGL context; it must be set before the
    // application object exists. It is harmless for tests without web views.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Test mode puts every location under the home folder's ".qttest", which
    // test executables running side by side would share (one settings file for
    // all of them). Each executable gets a home folder of its own.
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/hxtest-home-XXXXXX"));
    if (home.isValid()) {
        qputenv("HOME", QFile::encodeName(home.path()));
    }
    QStandardPaths::setTestModeEnabled(true);
    // The web engine's switches of the command line are dropped as the
    // program drops them.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    const QStringList droppedSwitches = hxplatform::dropEngineRouteSwitches(arguments);
    std::vector<QByteArray> kept;
    for (const QString& argument : arguments) {
        kept.push_back(argument.toLocal8Bit());
    }
    std::vector<char*> keptPointers;
    for (QByteArray& argument : kept) {
        keptPointers.push_back(argument.data());
    }
    keptPointers.push_back(nullptr);
    // QApplication keeps a reference to this count and may remove arguments it handles itself, so
    // kept, keptPointers and keptCount must outlive app. The closing null is not counted.
    int keptCount = int(kept.size());
    QApplication app(keptCount, keptPointers.data());
    QApplication::setApplicationName(QStringLiteral("HoardexTests"));
    // Every connection of the web engine goes through the gate, as in the
    // program; its switches must be in place before the first web page.
    hxplatform::startWebEngineGate(droppedSwitches);
    // The number of failed classes is reduced to 1, since Unix systems keep only the low 8 bits of
    // an exit code and 256 failures would read as success.
    return hxtest::runAll(keptCount, keptPointers.data()) == 0 ? 0 : 1;
}
