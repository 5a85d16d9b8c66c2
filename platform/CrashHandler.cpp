/*
 * Turns a fatal signal into a report file, with the work split so that little is left for signal
 * context. install() prepares ahead: it copies the folder into a static buffer, loads the
 * unwinder, registers a stack and saves the earlier actions in g_previous. handler() then works
 * from those globals with fixed buffers and raw file descriptors, writes the report between the
 * two callbacks and hands the signal to its default action. uninstall() puts the saved actions
 * back.
 */
#include "platform/CrashHandler.h"

#include <QDir>
#include <QFile>

#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace hxcrash {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kSignalCount = int(sizeof(kSignals) / sizeof(kSignals[0]));

// Filled by install() index for index with kSignals, which is how the rollback there and
// uninstall() find the right entry.
struct sigaction g_previous[kSignalCount];
char g_folder[4096] = {0};
BeforeDump g_before = nullptr;
AfterDump g_after = nullptr;
bool g_installed = false;
// The alternate stack: a stack overflow must still be reportable.
alignas(16) char g_altStack[64 * 1024];
// Set when the first signal enters handler() and not cleared again.
volatile sig_atomic_t g_inHandler = 0;

// Small async-signal-safe writers.
void putStr(int fd, const char* s) {
    size_t n = std::strlen(s);
    while (n > 0) {
        // write() may take only part of the text, so s and n move on by what it took.
        const ssize_t w = ::write(fd, s, n);
        if (w <= 0) {
            return;
        }
        s += w;
        n -= size_t(w);
    }
}

// Digits come out lowest first, so the buffer is filled backwards from its end: 0x1f stores 'f',
// then '1', then the prefix. The loop runs at least once, so zero gives "0x0".
void putHex(int fd, unsigned long long v) {
    char buf[2 + 16 + 1];
    char* p = buf + sizeof(buf) - 1;
    *p = 0;
    do {
        *--p = "0123456789abcdef"[v & 0xF];
        v >>= 4;
    } while (v && p > buf + 2);
    *--p = 'x';
    *--p = '0';
    putStr(fd, p);
}

void putDec(int fd, long long v) {
    char buf[24];
    char* p = buf + sizeof(buf) - 1;
    *p = 0;
    const bool negative = v < 0;
    // Negating in unsigned arithmetic also works for the smallest long long, whose positive
    // counterpart does not fit the signed type.
    unsigned long long u = negative ? 0ULL - (unsigned long long)v : (unsigned long long)v;
    do {
        *--p = char('0' + u % 10);
        u /= 10;
    } while (u);
    if (negative) {
        *--p = '-';
    }
    putStr(fd, p);
}

// Appends the hexadecimal digits of v to dst (no prefix).
char* appendHex(char* dst, const char* end, unsigned long long v) {
    char tmp[17];
    int n = 0;
    do {
        tmp[n++] = "0123456789abcdef"[v & 0xF];
        v >>= 4;
    } while (v && n < 16);
    // tmp holds the lowest digit first, so it is read from the back: 0x2a is stored as 'a', '2'
    // and appended as "2a".
    while (n > 0 && dst < end) {
        *dst++ = tmp[--n];
    }
    return dst;
}

// Reads until end of file instead of asking for a size first, because files under /proc report a
// size of zero.
void copyFileInto(int fd, const char* path) {
    const int in = ::open(path, O_RDONLY);
    if (in < 0) {
        return;
    }
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(in, buf, sizeof(buf));
        if (n <= 0) {
            break;
        }
        ssize_t off = 0;
        while (off < n) {
            const ssize_t w = ::write(fd, buf + off, size_t(n - off));
            if (w <= 0) {
                ::close(in);
                return;
            }
            off += w;
        }
    }
    ::close(in);
}

void handler(int sig, siginfo_t* info, void*) {
    if (g_inHandler) {
        // A fault inside the handler: give up at once.
        ::_exit(128 + sig);
    }
    g_inHandler = 1;
    if (g_before) {
        g_before();
    }
    // "<folder>/<time hex>-<pid hex>.dmp"
    char path[sizeof(g_folder) + 64];
    char* p = path;
    // Holds back eight bytes for what is added without a check against end: the slash, the dash
    // and the five bytes of ".dmp" with its terminating zero, seven in all.
    const char* end = path + sizeof(path) - 8;
    for (const char* s = g_folder; *s && p < end; ++s) {
        *p++ = *s;
    }
    if (p > path && p[-1] != '/') {
        *p++ = '/';
    }
    p = appendHex(p, end, (unsigned long long)::time(nullptr));
    *p++ = '-';
    p = appendHex(p, end, (unsigned long long)::getpid());
    std::memcpy(p, ".dmp", 5);

    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // When the file cannot be opened the report is skipped, but g_after still runs and gets the
    // path with false.
    const bool ok = fd >= 0;
    if (ok) {
        putStr(fd, "Hoardex crash report\nsignal: ");
        putDec(fd, sig);
        putStr(fd, "\naddress: ");
        putHex(fd, (unsigned long long)(info ? (uintptr_t)info->si_addr : 0));
        putStr(fd, "\ntime: ");
        putDec(fd, (long long)::time(nullptr));
        putStr(fd, "\npid: ");
        putDec(fd, (long long)::getpid());
        putStr(fd, "\n\nbacktrace:\n");
        void* frames[128];
        const int count = ::backtrace(frames, 128);
        ::backtrace_symbols_fd(frames, count, fd);
        putStr(fd, "\nmodules:\n");
        // The map relates raw addresses of the back trace to a module: 0x7f0000001234 in one
        // mapped from 0x7f0000000000 lies 0x1234 bytes into that mapping.
        copyFileInto(fd, "/proc/self/maps");
        ::fsync(fd);
        ::close(fd);
    }
    if (g_after) {
        g_after(path, ok);
    }
    // Let the signal do what it would have done without us.
    struct sigaction dfl;
    // The signal is blocked while its own handler runs, so raise() leaves it pending; it takes its
    // default action once handler() returns.
    std::memset(&dfl, 0, sizeof(dfl));
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    ::raise(sig);
}

} // namespace

bool install(const QString& dumpFolder, BeforeDump before, AfterDump after) {
    if (dumpFolder.isEmpty()) {
        return false;
    }
    // Must come before the sigaction() calls below, which would otherwise save our own handler in
    // g_previous as the earlier action.
    uninstall();
    QDir().mkpath(dumpFolder);
    const QByteArray folder = QFile::encodeName(dumpFolder);
    // Keeps a byte for the terminating zero: 4095 bytes fit, 4096 are refused.
    if (size_t(folder.size()) >= sizeof(g_folder)) {
        return false;
    }
    std::memcpy(g_folder, folder.constData(), size_t(folder.size()));
    g_folder[folder.size()] = 0;
    g_before = before;
    g_after = after;

    // backtrace() loads its unwinder on first use; do that now, outside
    // signal context.
    void* warm[1];
    ::backtrace(warm, 1);

    stack_t ss;
    std::memset(&ss, 0, sizeof(ss));
    ss.ss_sp = g_altStack;
    ss.ss_size = sizeof(g_altStack);
    if (::sigaltstack(&ss, nullptr) != 0) {
        return false;
    }
    struct sigaction sa;
    std::memset(&sa, 0, sizeof(sa));
    sa.sa_sigaction = &handler;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    for (int i = 0; i < kSignalCount; ++i) {
        if (::sigaction(kSignals[i], &sa, &g_previous[i]) != 0) {
            // Puts back the signals already taken, so a failure leaves no partial set: if i is 2,
            // entries 0 and 1 are restored.
            for (int j = 0; j < i; ++j) {
                ::sigaction(kSignals[j], &g_previous[j], nullptr);
            }
            return false;
        }
    }
    g_installed = true;
    return true;
}

void uninstall() {
    // Without this check, a call before install() would apply the zeroed g_previous and reset the
    // program's own actions to the default.
    if (!g_installed) {
        return;
    }
    for (int i = 0; i < kSignalCount; ++i) {
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
    }
    g_installed = false;
}

bool isInstalled() {
    return g_installed;
}

} // namespace hxcrash
