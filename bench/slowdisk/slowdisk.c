/* A slowed disk for the benchmarks: preloaded (LD_PRELOAD) into a process,
 * it makes the requests that reach the disk under one folder wait, as on a
 * USB 2 stick: before each write request of at most 128 KiB (larger ones are
 * split), each fsync, fdatasync and syncfs, each creation (open and openat
 * with O_CREAT, mkdir), rename and removal (unlink, rmdir). One request is
 * served at a time, whichever thread makes it. At the defaults this gives
 * about 13 MB/s.
 *
 *   HX_SLOWDISK_DIR        the folder (absolute); without it nothing waits
 *   HX_SLOWDISK_WRITE_MS   before a write request or a change of size,
 *                          default 10
 *   HX_SLOWDISK_SYNC_MS    before a flush, default 10
 *   HX_SLOWDISK_CREATE_MS  before a creation or a link, default 10
 *   HX_SLOWDISK_RENAME_MS  before a rename, default 10
 *   HX_SLOWDISK_REMOVE_MS  before a removal, default 10
 *   HX_SLOWDISK_CHUNK      the largest write request in bytes, default 131072
 *   HX_SLOWDISK_NOFLUSH    1: flushes (fsync, fdatasync, syncfs and
 *                          sync_file_range) under the folder return at once
 *                          without reaching the disk, as under eatmydata
 *
 * A file descriptor counts as under the folder when /proc/self/fd names a
 * path there. Not part of the program. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

/* Takes the place of libc's file calls: an exported function bears the libc name, judges by
   descriptor (fdSlowed) or by path (pathSlowed) whether its target is slowed, and then runs the
   real function, found through REAL, between beginRequest and endRequest. Plain variants forward
   to the 64-bit or *at form, so that a call waits in one place and not twice. The settings are
   written once by slowdiskInit and only read afterwards. g_disk is not recursive, so between
   beginRequest and endRequest only real_ functions may be called, not the wrappers here. */
static char g_folder[PATH_MAX];
/* Zero means that no folder is set. It is zero until slowdiskInit has filled it, and the checks
   test it first, so such calls go straight through. */
static size_t g_folderLength;
static long g_writeMs = 10, g_syncMs = 10, g_createMs = 10, g_renameMs = 10, g_removeMs = 10;
static size_t g_chunk = 128 * 1024;
static long g_noFlush = 0;
/* One lock for all threads of the process, held during the wait as well: two threads that each
   write one piece at 10 ms finish after about 20 ms, not 10. Another process with this library has
   its own lock and does not queue here. */
static pthread_mutex_t g_disk = PTHREAD_MUTEX_INITIALIZER;

/* Accepts only a whole decimal number of zero or more. "25" gives 25 and "0" gives no wait, while
   "10ms" (end stops at the m), "-5" and an empty text give the fallback. */
static long envNumber(const char* name, long fallback) {
    const char* text = getenv(name);
    if (!text || !*text) {
        return fallback;
    }
    char* end = NULL;
    const long value = strtol(text, &end, 10);
    return end && *end == '\0' && value >= 0 ? value : fallback;
}

/* Runs when the library is loaded, before main. A missing or relative folder returns early and
   leaves g_folderLength at 0, which turns off the waiting and the skipped flushes alike. */
__attribute__((constructor)) static void slowdiskInit(void) {
    const char* folder = getenv("HX_SLOWDISK_DIR");
    if (!folder || folder[0] != '/') {
        return;
    }
    /* Symbolic links are resolved because /proc/self/fd names resolved paths; a folder reached
       through a link would otherwise match no descriptor. If realpath fails, for instance because
       the folder does not exist yet, the text is taken as given. */
    if (!realpath(folder, g_folder)) {
        snprintf(g_folder, sizeof g_folder, "%s", folder);
    }
    g_folderLength = strlen(g_folder);
    /* underFolder expects the separator right after the prefix, so "/tmp/bench/" has to become
       "/tmp/bench". */
    while (g_folderLength > 1 && g_folder[g_folderLength - 1] == '/') {
        g_folder[--g_folderLength] = '\0';
    }
    g_writeMs = envNumber("HX_SLOWDISK_WRITE_MS", g_writeMs);
    g_syncMs = envNumber("HX_SLOWDISK_SYNC_MS", g_syncMs);
    g_createMs = envNumber("HX_SLOWDISK_CREATE_MS", g_createMs);
    g_renameMs = envNumber("HX_SLOWDISK_RENAME_MS", g_renameMs);
    g_removeMs = envNumber("HX_SLOWDISK_REMOVE_MS", g_removeMs);
    g_noFlush = envNumber("HX_SLOWDISK_NOFLUSH", 0);
    const long chunk = envNumber("HX_SLOWDISK_CHUNK", (long)g_chunk);
    /* A chunk of 0 must not get through: the pieces would be empty, and the loops that write them
       would never advance. */
    if (chunk > 0) {
        g_chunk = (size_t)chunk;
    }
}

/* RTLD_NEXT searches the libraries after this one, so it finds the function that the wrapper of
   the same name hides; a plain lookup could return the wrapper itself and recurse. Without the
   real function the call cannot be served, hence the abort. */
static void *realFunction(const char* name) {
    void* f = dlsym(RTLD_NEXT, name);
    if (!f) {
        fprintf(stderr, "slowdisk: no %s\n", name);
        abort();
    }
    return f;
}

/* Declares a static pointer real_<name> in the calling function and fills it on first use, not in
   slowdiskInit, so that a call made before the constructor has run still finds its function. It
   expands to a declaration and an if, so it belongs at the start of a block. */
#define REAL(ret, name, ...)                                                                                           \
    static ret (*real_##name)(__VA_ARGS__);                                                                            \
    if (!real_##name) {                                                                                                \
        real_##name = (ret(*)(__VA_ARGS__))realFunction(#name);                                                        \
    }

/* Compares text only. The character after the prefix must end the path or be a slash: with
   "/tmp/bench", both "/tmp/bench" and "/tmp/bench/a" match, but "/tmp/bench2" does not. */
static int underFolder(const char* path) {
    if (g_folderLength == 0 || !path) {
        return 0;
    }
    return strncmp(path, g_folder, g_folderLength) == 0 &&
           (path[g_folderLength] == '/' || path[g_folderLength] == '\0');
}

/* The absolute form of path as given relative to dirfd (AT_FDCWD: the
 * working folder); no symbolic links resolved. */
static int absolutePath(int dirfd, const char* path, char* out, size_t size) {
    /* Returning 0 here makes the caller treat the path as not slowed, and the real call then deals
       with the null path itself. */
    if (!path) {
        return 0;
    }
    if (path[0] == '/') {
        snprintf(out, size, "%s", path);
        return 1;
    }
    char base[PATH_MAX];
    if (dirfd == AT_FDCWD) {
        if (!getcwd(base, sizeof base)) {
            return 0;
        }
    } else {
        char link[64];
        snprintf(link, sizeof link, "/proc/self/fd/%d", dirfd);
        /* readlink writes no terminating zero, so one byte of the buffer is kept free for it. A
           dirfd that is not open has no link, and the path then counts as not slowed. */
        const ssize_t n = readlink(link, base, sizeof base - 1);
        if (n <= 0) {
            return 0;
        }
        base[n] = '\0';
    }
    snprintf(out, size, "%s/%s", base, path);
    return 1;
}

/* The folder length is tested first, so without a folder no path is built. The buffer is twice
   PATH_MAX because a base folder and a relative path are joined in it. */
static int pathSlowed(int dirfd, const char* path) {
    char full[PATH_MAX * 2];
    return g_folderLength > 0 && absolutePath(dirfd, path, full, sizeof full) && underFolder(full);
}

/* The link is read anew on each call, since a descriptor number may be closed and reused for
   another file. Pipes and sockets have names such as "pipe:[123]", which do not start with the
   folder. A deleted file keeps its path with " (deleted)" added and still matches. */
static int fdSlowed(int fd) {
    if (g_folderLength == 0 || fd < 0) {
        return 0;
    }
    char link[64];
    char path[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, sizeof path - 1);
    if (n <= 0) {
        return 0;
    }
    path[n] = '\0';
    return underFolder(path);
}

/* 1500 ms becomes 1 s and 500000000 ns. A signal ends nanosleep early with the rest of the time
   stored in left, so the loop sleeps only for what remains. */
static void waitMs(long ms) {
    struct timespec left = {ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

/* Holds the disk, waits, and keeps holding it for the request itself. */
static void beginRequest(long ms) {
    /* errno is put back because an interrupted sleep sets it to EINTR, which the program would
       otherwise see after a call that succeeded. Each beginRequest needs its endRequest on every
       way out, or the next slowed call blocks for good. */
    const int saved = errno;
    pthread_mutex_lock(&g_disk);
    waitMs(ms);
    errno = saved;
}

/* Runs after the real call, whose errno the program is about to read, so unlocking must not change
   it. */
static void endRequest(void) {
    const int saved = errno;
    pthread_mutex_unlock(&g_disk);
    errno = saved;
}

/* ---- writes ---- */

static ssize_t slowWrite(int fd, const char* data, size_t size, off_t offset, int positioned) {
    REAL(ssize_t, write, int, const void*, size_t);
    REAL(ssize_t, pwrite64, int, const void*, size_t, off64_t);
    size_t done = 0;
    /* The test comes last so that a write of 0 bytes still reaches the real call once, and waits
       once. */
    do {
        /* With the default chunk, 300000 bytes go out as 131072, 131072 and 37856, which is three
           waits or 30 ms. */
        const size_t piece = size - done < g_chunk ? size - done : g_chunk;
        beginRequest(g_writeMs);
        /* A positioned write has to move its offset by what is done, while a plain write relies on
           the file's own position, which the previous piece advanced. */
        const ssize_t n = positioned ? real_pwrite64(fd, data + done, piece, offset + (off_t)done)
                                     : real_write(fd, data + done, piece);
        /* The disk is released after each piece, so requests of other threads can come in between
           the pieces of one large write. */
        endRequest();
        /* Once some bytes are written, their count is returned instead of the error, as for a
           partial write; -1 here would hide that data has reached the file. */
        if (n < 0) {
            return done > 0 ? (ssize_t)done : n;
        }
        done += (size_t)n;
        /* A short piece ends the loop and the caller gets the short count, as it would from a
           single write. */
        if ((size_t)n < piece) {
            break;
        }
    } while (done < size);
    return (ssize_t)done;
}

ssize_t write(int fd, const void* data, size_t size) {
    REAL(ssize_t, write, int, const void*, size_t);
    if (!fdSlowed(fd)) {
        return real_write(fd, data, size);
    }
    return slowWrite(fd, data, size, 0, 0);
}

ssize_t pwrite64(int fd, const void* data, size_t size, off64_t offset) {
    REAL(ssize_t, pwrite64, int, const void*, size_t, off64_t);
    if (!fdSlowed(fd)) {
        return real_pwrite64(fd, data, size, offset);
    }
    return slowWrite(fd, data, size, offset, 1);
}

/* Goes through pwrite64, which does the check and the waiting. */
ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) {
    return pwrite64(fd, data, size, offset);
}

ssize_t writev(int fd, const struct iovec* iov, int count) {
    REAL(ssize_t, writev, int, const struct iovec*, int);
    if (!fdSlowed(fd)) {
        return real_writev(fd, iov, count);
    }
    /* Under the folder the buffers are written one by one, each as at least one request: three
       buffers of 10 bytes wait 30 ms, and writes of other threads may fall between them, unlike
       with a single real writev. */
    ssize_t total = 0;
    for (int i = 0; i < count; ++i) {
        const ssize_t n = slowWrite(fd, iov[i].iov_base, iov[i].iov_len, 0, 0);
        if (n < 0) {
            return total > 0 ? total : n;
        }
        total += n;
        /* Going on to the next buffer after a short write would leave the rest of this one out of
           the middle of the data. */
        if ((size_t)n < iov[i].iov_len) {
            break;
        }
    }
    return total;
}

/* What is left to read of in from offset (its own position when NULL), or
 * -1 when in is not a regular file. */
static long long bytesLeft(int in, const off64_t* offset) {
    struct stat info;
    if (fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
        return -1;
    }
    /* Seeking by 0 from the current position reads the position without moving it. */
    const off64_t at = offset ? *offset : lseek64(in, 0, SEEK_CUR);
    /* With a size of 1000 and an offset of 400, 600 bytes are left. An offset past the end gives a
       negative number, which MOVE_PIECES treats like an unknown length and does not use as a
       limit. */
    return at < 0 ? -1 : (long long)info.st_size - (long long)at;
}

/* Bytes moved from one file to another in the kernel: one request per
 * piece of at most the write request's size, the piece given to the real
 * call alone, so a copy waits as the same bytes written would. Asking at
 * the end of a regular file moves nothing and does not wait, nor does the
 * copy ask past that end. */
#define MOVE_PIECES(call, passThrough, inFd, inOffset)                                                                 \
    const long long left = bytesLeft(inFd, inOffset);                                                                  \
    if (left == 0 || size == 0) {                                                                                      \
        return (passThrough);                                                                                          \
    }                                                                                                                  \
    if (left > 0 && (unsigned long long)left < size) {                                                                 \
        size = (size_t)left;                                                                                           \
    }                                                                                                                  \
    size_t done = 0;                                                                                                   \
    do {                                                                                                               \
        const size_t piece = size - done < g_chunk ? size - done : g_chunk;                                            \
        beginRequest(g_writeMs);                                                                                       \
        const ssize_t n = (call);                                                                                      \
        endRequest();                                                                                                  \
        if (n < 0) {                                                                                                   \
            return done > 0 ? (ssize_t)done : n;                                                                       \
        }                                                                                                              \
        done += (size_t)n;                                                                                             \
        if ((size_t)n < piece) {                                                                                       \
            break;                                                                                                     \
        }                                                                                                              \
    } while (done < size);                                                                                             \
    return (ssize_t)done;

ssize_t sendfile64(int out, int in, off64_t* offset, size_t size) {
    REAL(ssize_t, sendfile64, int, int, off64_t*, size_t);
    /* Only the destination decides: copying out of the folder to somewhere else does not wait. */
    if (!fdSlowed(out)) {
        return real_sendfile64(out, in, offset, size);
    }
    /* The macro uses the local names size and piece and returns on every path, so nothing can
       follow it. With 200000 bytes left and 1 MiB asked for, size drops to 200000 and goes as
       131072 and 68928, two waits. The next call finds 0 bytes left and passes through without
       waiting. The real call advances the offset, or the file's position, between the pieces. */
    MOVE_PIECES(real_sendfile64(out, in, offset, piece), real_sendfile64(out, in, offset, size), in, offset)
}

ssize_t sendfile(int out, int in, off_t* offset, size_t size) {
    /* The cast needs off_t to be as wide as off64_t, as on 64-bit Linux. */
    return sendfile64(out, in, (off64_t*)offset, size);
}

ssize_t copy_file_range(int in, off64_t* inOffset, int out, off64_t* outOffset, size_t size, unsigned int flags) {
    REAL(ssize_t, copy_file_range, int, off64_t*, int, off64_t*, size_t, unsigned int);
    if (!fdSlowed(out)) {
        return real_copy_file_range(in, inOffset, out, outOffset, size, flags);
    }
    MOVE_PIECES(real_copy_file_range(in, inOffset, out, outOffset, piece, flags),
                real_copy_file_range(in, inOffset, out, outOffset, size, flags), in, inOffset)
}

ssize_t splice(int in, off64_t* inOffset, int out, off64_t* outOffset, size_t size, unsigned int flags) {
    REAL(ssize_t, splice, int, off64_t*, int, off64_t*, size_t, unsigned int);
    if (!fdSlowed(out)) {
        return real_splice(in, inOffset, out, outOffset, size, flags);
    }
    /* When the source is a pipe, bytesLeft gives -1 and size stays as asked. The short count then
       ends the loop: a pipe holding 65536 bytes answers a piece of 131072 with 65536, after one
       wait. */
    MOVE_PIECES(real_splice(in, inOffset, out, outOffset, piece, flags),
                real_splice(in, inOffset, out, outOffset, size, flags), in, inOffset)
}

/* ---- changes of size ---- */

static int slowFdRequest(int fd) {
    /* Returns 1 with the disk held, and the caller must then call endRequest after its real call;
       on 0 nothing is held and endRequest must not be called. */
    if (!fdSlowed(fd)) {
        return 0;
    }
    beginRequest(g_writeMs);
    return 1;
}

int ftruncate64(int fd, off64_t length) {
    REAL(int, ftruncate64, int, off64_t);
    const int slowed = slowFdRequest(fd);
    const int result = real_ftruncate64(fd, length);
    if (slowed) {
        endRequest();
    }
    return result;
}

int ftruncate(int fd, off_t length) {
    return ftruncate64(fd, (off64_t)length);
}

int truncate64(const char* path, off64_t length) {
    REAL(int, truncate64, const char*, off64_t);
    /* There is no descriptor to ask here, so the path itself is checked, relative to the working
       folder. */
    const int slowed = pathSlowed(AT_FDCWD, path);
    if (slowed) {
        beginRequest(g_writeMs);
    }
    const int result = real_truncate64(path, length);
    if (slowed) {
        endRequest();
    }
    return result;
}

int truncate(const char* path, off_t length) {
    return truncate64(path, (off64_t)length);
}

int fallocate64(int fd, int mode, off64_t offset, off64_t length) {
    REAL(int, fallocate64, int, int, off64_t, off64_t);
    const int slowed = slowFdRequest(fd);
    const int result = real_fallocate64(fd, mode, offset, length);
    if (slowed) {
        endRequest();
    }
    return result;
}

int fallocate(int fd, int mode, off_t offset, off_t length) {
    return fallocate64(fd, mode, (off64_t)offset, (off64_t)length);
}

/* glibc's posix_fallocate reaches the kernel without calling fallocate. */
int posix_fallocate64(int fd, off64_t offset, off64_t length) {
    REAL(int, posix_fallocate64, int, off64_t, off64_t);
    const int slowed = slowFdRequest(fd);
    /* posix_fallocate64 returns its error number instead of setting errno, so the result is handed
       on untouched. */
    const int result = real_posix_fallocate64(fd, offset, length);
    if (slowed) {
        endRequest();
    }
    return result;
}

int posix_fallocate(int fd, off_t offset, off_t length) {
    return posix_fallocate64(fd, (off64_t)offset, (off64_t)length);
}

/* ---- flushes ---- */

#define SLOW_FD_CALL(name, ms)                                                                                         \
    int name(int fd) {                                                                                                 \
        REAL(int, name, int);                                                                                          \
        if (!fdSlowed(fd)) {                                                                                           \
            return real_##name(fd);                                                                                    \
        }                                                                                                              \
        if (g_noFlush) {                                                                                               \
            return 0;                                                                                                  \
        }                                                                                                              \
        beginRequest(ms);                                                                                              \
        const int result = real_##name(fd);                                                                            \
        endRequest();                                                                                                  \
        return result;                                                                                                 \
    }

/* Each line defines a whole function. The second argument is pasted in as text, so g_syncMs is
   read at each call and the value set by slowdiskInit counts, not the initial one. With g_noFlush
   set, the functions report success before the lock is taken, so they do not queue behind writes
   either. */
SLOW_FD_CALL(fsync, g_syncMs)
SLOW_FD_CALL(fdatasync, g_syncMs)
SLOW_FD_CALL(syncfs, g_syncMs)

int sync_file_range(int fd, off64_t offset, off64_t nbytes, unsigned int flags) {
    REAL(int, sync_file_range, int, off64_t, off64_t, unsigned int);
    /* Only the no-flush setting matters here; otherwise the call goes through without a wait, even
       under the folder. */
    if (g_noFlush && fdSlowed(fd)) {
        return 0;
    }
    return real_sync_file_range(fd, offset, nbytes, flags);
}

/* ---- creations ---- */

static int slowOpen(int dirfd, const char* path, int flags, mode_t mode) {
    REAL(int, openat64, int, const char*, int, ...);
    /* The flag decides, not whether the file exists: opening an existing file with O_CREAT waits
       too. An open with O_TMPFILE alone does not wait, as its file has no name yet; the wait comes
       in linkat. */
    const int slowed = (flags & O_CREAT) && pathSlowed(dirfd, path);
    if (slowed) {
        beginRequest(g_createMs);
    }
    const int fd = real_openat64(dirfd, path, flags, mode);
    if (slowed) {
        endRequest();
    }
    return fd;
}

/* The mode may only be read when the caller passed one, which the flags tell. O_TMPFILE contains
   the bit of O_DIRECTORY, so all its bits are compared; testing for any of them would take a plain
   O_DIRECTORY open for one with a mode. */
static mode_t modeArgument(int flags, va_list args) {
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? (mode_t)va_arg(args, int) : 0;
}

/* Variable arguments cannot be passed on as they are, so the open functions unpack the mode first
   and give it to slowOpen as an ordinary argument. */
int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeArgument(flags, args);
    va_end(args);
    return slowOpen(AT_FDCWD, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeArgument(flags, args);
    va_end(args);
    return slowOpen(AT_FDCWD, path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeArgument(flags, args);
    va_end(args);
    return slowOpen(dirfd, path, flags, mode);
}

int openat64(int dirfd, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeArgument(flags, args);
    va_end(args);
    return slowOpen(dirfd, path, flags, mode);
}

int creat(const char* path, mode_t mode) {
    /* These three flags are what creat stands for; since O_CREAT is among them, it waits for any
       path under the folder. */
    return slowOpen(AT_FDCWD, path, O_CREAT | O_WRONLY | O_TRUNC, mode);
}

int creat64(const char* path, mode_t mode) {
    return slowOpen(AT_FDCWD, path, O_CREAT | O_WRONLY | O_TRUNC, mode);
}

int mkdir(const char* path, mode_t mode) {
    /* Uses the real mkdirat with the working folder as its base, which is the same as mkdir. The
       wait comes before the result is known, so a call that fails because the folder exists costs
       as much as one that succeeds. */
    REAL(int, mkdirat, int, const char*, mode_t);
    const int slowed = pathSlowed(AT_FDCWD, path);
    if (slowed) {
        beginRequest(g_createMs);
    }
    const int result = real_mkdirat(AT_FDCWD, path, mode);
    if (slowed) {
        endRequest();
    }
    return result;
}

int mkdirat(int dirfd, const char* path, mode_t mode) {
    REAL(int, mkdirat, int, const char*, mode_t);
    const int slowed = pathSlowed(dirfd, path);
    if (slowed) {
        beginRequest(g_createMs);
    }
    const int result = real_mkdirat(dirfd, path, mode);
    if (slowed) {
        endRequest();
    }
    return result;
}

/* A new name for a file: link and linkat (also how a file opened with
 * O_TMPFILE is given its name, the creation of such a file), symlink. */
int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
    REAL(int, linkat, int, const char*, int, const char*, int);
    /* Only the place of the new name counts; a link made elsewhere to a file under the folder does
       not wait. */
    const int slowed = pathSlowed(toDir, to);
    if (slowed) {
        beginRequest(g_createMs);
    }
    const int result = real_linkat(fromDir, from, toDir, to, flags);
    if (slowed) {
        endRequest();
    }
    return result;
}

int link(const char* from, const char* to) {
    return linkat(AT_FDCWD, from, AT_FDCWD, to, 0);
}

int symlinkat(const char* target, int toDir, const char* to) {
    REAL(int, symlinkat, const char*, int, const char*);
    /* The target is merely text stored in the link, so it is not checked. */
    const int slowed = pathSlowed(toDir, to);
    if (slowed) {
        beginRequest(g_createMs);
    }
    const int result = real_symlinkat(target, toDir, to);
    if (slowed) {
        endRequest();
    }
    return result;
}

int symlink(const char* target, const char* to) {
    return symlinkat(target, AT_FDCWD, to);
}

/* ---- renames and removals ---- */

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) {
    REAL(int, renameat2, int, const char*, int, const char*, unsigned int);
    /* Either end under the folder is enough, since moving a file in or out changes the folder as
       well. With both ends under it there is still one wait. */
    const int slowed = pathSlowed(fromDir, from) || pathSlowed(toDir, to);
    if (slowed) {
        beginRequest(g_renameMs);
    }
    const int result = real_renameat2(fromDir, from, toDir, to, flags);
    if (slowed) {
        endRequest();
    }
    return result;
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
    /* With flags of 0, renameat2 behaves as renameat, replacing an existing target. */
    return renameat2(fromDir, from, toDir, to, 0);
}

int rename(const char* from, const char* to) {
    return renameat2(AT_FDCWD, from, AT_FDCWD, to, 0);
}

/* Serves files and folders alike: flags is 0 for a file and AT_REMOVEDIR for an empty folder, and
   both wait g_removeMs. */
int unlinkat(int dirfd, const char* path, int flags) {
    REAL(int, unlinkat, int, const char*, int);
    const int slowed = pathSlowed(dirfd, path);
    if (slowed) {
        beginRequest(g_removeMs);
    }
    const int result = real_unlinkat(dirfd, path, flags);
    if (slowed) {
        endRequest();
    }
    return result;
}

int unlink(const char* path) {
    return unlinkat(AT_FDCWD, path, 0);
}

int rmdir(const char* path) {
    return unlinkat(AT_FDCWD, path, AT_REMOVEDIR);
}
