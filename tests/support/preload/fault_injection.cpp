// A preload library that makes one chosen call of a system function fail, or kills the process there,
// so that a test can run an operation with each of its calls failing in turn.
//
//   FAULT_FUNCTIONS  comma-separated names of the functions watched ("write,fsync,renameat"); "all" for every
//                    one this library knows
//   FAULT_AT         the number (from 1) of the watched call that fails; 0 or unset: none fails
//   FAULT_ERRNO      the error it fails with: ENOSPC (default), EIO, EACCES, EPERM, EROFS, EMFILE
//   FAULT_KILL       when "1", the process kills itself with SIGKILL at that call instead of failing it
//   FAULT_COUNT_FILE where the number of watched calls made is written at exit, so that a test knows how far
//                    to loop
//   FAULT_TMPFILE_ERRNO when set (EOPNOTSUPP, EISDIR, EINVAL), every open or openat asking for an unnamed file
//                    (O_TMPFILE) fails with it, as on a file system without them; these calls are not counted
//
// Calls made before main (the dynamic loader, library constructors) are counted too; the count is the same
// for every run of the same command. Calls on a descriptor count only when it is a file or a folder: a
// failing write to a pipe, a socket or an event descriptor is no disk fault and would only stall the
// program's own event loop.
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

enum Function : unsigned {
    kWrite, kPwrite, kWritev, kFwrite, kFflush, kFclose, kFsync, kFdatasync, kRename, kRenameat, kRenameat2,
    kOpen, kOpenat, kFopen, kUnlink, kUnlinkat, kMkdir, kMkdirat, kFtruncate, kLinkat, kClose, kCount
};

const char* const kNames[kCount] = {"write",  "pwrite",    "writev", "fwrite", "fflush", "fclose",
                                    "fsync",  "fdatasync", "rename", "renameat", "renameat2",
                                    "open",   "openat",    "fopen",  "unlink", "unlinkat",
                                    "mkdir",  "mkdirat",   "ftruncate", "linkat", "close"};

struct Settings {
    bool watched[kCount] = {};
    long failAt = 0;
    int error = ENOSPC;
    bool kill = false;
    const char* countFile = nullptr;
    int tmpfileError = 0;  // 0: unnamed files are made
};

std::atomic<long> g_calls{0};
Settings g_settings;
std::atomic<bool> g_ready{false};

int errorNamed(const char* name) {
    struct Named { const char* name; int value; };
    static const Named known[] = {{"ENOSPC", ENOSPC}, {"EIO", EIO},     {"EACCES", EACCES},
                                  {"EPERM", EPERM},   {"EROFS", EROFS}, {"EMFILE", EMFILE},
                                  {"EOPNOTSUPP", EOPNOTSUPP}, {"EISDIR", EISDIR}, {"EINVAL", EINVAL}};
    for (const Named& entry : known)
        if (std::strcmp(entry.name, name) == 0)
            return entry.value;
    return ENOSPC;
}

void writeCount() {
    if (!g_settings.countFile)
        return;
    // Plain system calls: this runs at exit, after stdio may be gone, and must not count itself.
    const int fd = static_cast<int>(
        ::syscall(SYS_openat, AT_FDCWD, g_settings.countFile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (fd < 0)
        return;
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%ld\n", g_calls.load());
    const ssize_t ignored = ::syscall(SYS_write, fd, text, static_cast<size_t>(length));
    (void)ignored;
    ::syscall(SYS_close, fd);
}

__attribute__((constructor)) void readSettings() {
    const char* functions = std::getenv("FAULT_FUNCTIONS");
    if (functions) {
        const bool all = std::strcmp(functions, "all") == 0;
        for (unsigned i = 0; i < kCount; ++i) {
            if (all) {
                g_settings.watched[i] = true;
                continue;
            }
            const size_t length = std::strlen(kNames[i]);
            for (const char* at = functions; (at = std::strstr(at, kNames[i])) != nullptr; at += length) {
                const bool startsWord = at == functions || at[-1] == ',';
                const bool endsWord = at[length] == '\0' || at[length] == ',';
                if (startsWord && endsWord)
                    g_settings.watched[i] = true;
            }
        }
    }
    if (const char* at = std::getenv("FAULT_AT"))
        g_settings.failAt = std::strtol(at, nullptr, 10);
    if (const char* error = std::getenv("FAULT_ERRNO"))
        g_settings.error = errorNamed(error);
    if (const char* kill = std::getenv("FAULT_KILL"))
        g_settings.kill = std::strcmp(kill, "1") == 0;
    if (const char* error = std::getenv("FAULT_TMPFILE_ERRNO"); error && *error)
        g_settings.tmpfileError = errorNamed(error);
    g_settings.countFile = std::getenv("FAULT_COUNT_FILE");
    if (g_settings.countFile)
        std::atexit(writeCount);
    g_ready = true;
}

// True when this call is to fail; errno is then set.
bool shouldFail(Function function) {
    if (!g_ready || !g_settings.watched[function])
        return false;
    const long number = ++g_calls;
    if (number != g_settings.failAt)
        return false;
    if (g_settings.kill)
        ::kill(::getpid(), SIGKILL);
    errno = g_settings.error;
    return true;
}

// True when an open asks for an unnamed file that this file system is to refuse; errno is then set.
bool refusesUnnamedFile(int flags) {
    if (!g_ready || g_settings.tmpfileError == 0 || (flags & O_TMPFILE) != O_TMPFILE)
        return false;
    errno = g_settings.tmpfileError;
    return true;
}

bool onDisk(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode));
}

bool shouldFailOn(Function function, int fd) {
    return g_ready && g_settings.watched[function] && onDisk(fd) && shouldFail(function);
}

bool shouldFailOn(Function function, FILE* stream) {
    return stream && shouldFailOn(function, ::fileno(stream));
}

template <typename F>
F real(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

mode_t modeArgument(int flags, va_list arguments) {
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

}  // namespace

// Each wrapper fails its watched call, or hands it on to the C library.
#define FAULT_FAIL(function, failure) \
    do {                              \
        if (shouldFail(function))     \
            return failure;           \
    } while (0)

#define FAULT_FAIL_ON(function, fd, failure) \
    do {                                      \
        if (shouldFailOn(function, fd))       \
            return failure;                   \
    } while (0)

extern "C" {

ssize_t write(int fd, const void* buffer, size_t size) {
    FAULT_FAIL_ON(kWrite, fd, -1);
    static const auto next = real<ssize_t (*)(int, const void*, size_t)>("write");
    return next(fd, buffer, size);
}

ssize_t pwrite64(int fd, const void* buffer, size_t size, off64_t offset) {
    FAULT_FAIL_ON(kPwrite, fd, -1);
    static const auto next = real<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    return next(fd, buffer, size, offset);
}

ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset) {
    FAULT_FAIL_ON(kPwrite, fd, -1);
    static const auto next = real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    return next(fd, buffer, size, offset);
}

ssize_t writev(int fd, const struct iovec* vector, int count) {
    FAULT_FAIL_ON(kWritev, fd, -1);
    static const auto next = real<ssize_t (*)(int, const struct iovec*, int)>("writev");
    return next(fd, vector, count);
}

// stdio writes through the C library's internal write, which no preload can reach: watch stdio itself.
size_t fwrite(const void* buffer, size_t size, size_t count, FILE* stream) {
    if (shouldFailOn(kFwrite, stream))
        return 0;
    static const auto next = real<size_t (*)(const void*, size_t, size_t, FILE*)>("fwrite");
    return next(buffer, size, count, stream);
}

int fflush(FILE* stream) {
    if (shouldFailOn(kFflush, stream))
        return EOF;
    static const auto next = real<int (*)(FILE*)>("fflush");
    return next(stream);
}

int fclose(FILE* stream) {
    static const auto next = real<int (*)(FILE*)>("fclose");
    if (shouldFailOn(kFclose, stream)) {
        const int error = errno;
        next(stream);  // the stream is gone either way, as after a failed fclose
        errno = error;
        return EOF;
    }
    return next(stream);
}

int fsync(int fd) {
    FAULT_FAIL_ON(kFsync, fd, -1);
    static const auto next = real<int (*)(int)>("fsync");
    return next(fd);
}

int fdatasync(int fd) {
    FAULT_FAIL_ON(kFdatasync, fd, -1);
    static const auto next = real<int (*)(int)>("fdatasync");
    return next(fd);
}

int rename(const char* from, const char* to) {
    FAULT_FAIL(kRename, -1);
    static const auto next = real<int (*)(const char*, const char*)>("rename");
    return next(from, to);
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
    FAULT_FAIL(kRenameat, -1);
    static const auto next = real<int (*)(int, const char*, int, const char*)>("renameat");
    return next(fromFolder, from, toFolder, to);
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
    FAULT_FAIL(kRenameat2, -1);
    static const auto next = real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    return next(fromFolder, from, toFolder, to, flags);
}

int open(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeArgument(flags, arguments);
    va_end(arguments);
    if (refusesUnnamedFile(flags))
        return -1;
    FAULT_FAIL(kOpen, -1);
    static const auto next = real<int (*)(const char*, int, ...)>("open");
    return next(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeArgument(flags, arguments);
    va_end(arguments);
    if (refusesUnnamedFile(flags))
        return -1;
    FAULT_FAIL(kOpen, -1);
    static const auto next = real<int (*)(const char*, int, ...)>("open64");
    return next(path, flags, mode);
}

int openat(int folder, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeArgument(flags, arguments);
    va_end(arguments);
    if (refusesUnnamedFile(flags))
        return -1;
    FAULT_FAIL(kOpenat, -1);
    static const auto next = real<int (*)(int, const char*, int, ...)>("openat");
    return next(folder, path, flags, mode);
}

int openat64(int folder, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeArgument(flags, arguments);
    va_end(arguments);
    if (refusesUnnamedFile(flags))
        return -1;
    FAULT_FAIL(kOpenat, -1);
    static const auto next = real<int (*)(int, const char*, int, ...)>("openat64");
    return next(folder, path, flags, mode);
}

FILE* fopen(const char* path, const char* mode) {
    FAULT_FAIL(kFopen, nullptr);
    static const auto next = real<FILE* (*)(const char*, const char*)>("fopen");
    return next(path, mode);
}

FILE* fopen64(const char* path, const char* mode) {
    FAULT_FAIL(kFopen, nullptr);
    static const auto next = real<FILE* (*)(const char*, const char*)>("fopen64");
    return next(path, mode);
}

int unlink(const char* path) {
    FAULT_FAIL(kUnlink, -1);
    static const auto next = real<int (*)(const char*)>("unlink");
    return next(path);
}

int unlinkat(int folder, const char* path, int flags) {
    FAULT_FAIL(kUnlinkat, -1);
    static const auto next = real<int (*)(int, const char*, int)>("unlinkat");
    return next(folder, path, flags);
}

int mkdir(const char* path, mode_t mode) {
    FAULT_FAIL(kMkdir, -1);
    static const auto next = real<int (*)(const char*, mode_t)>("mkdir");
    return next(path, mode);
}

int mkdirat(int folder, const char* path, mode_t mode) {
    FAULT_FAIL(kMkdirat, -1);
    static const auto next = real<int (*)(int, const char*, mode_t)>("mkdirat");
    return next(folder, path, mode);
}

int ftruncate64(int fd, off64_t length) {
    FAULT_FAIL_ON(kFtruncate, fd, -1);
    static const auto next = real<int (*)(int, off64_t)>("ftruncate64");
    return next(fd, length);
}

int ftruncate(int fd, off_t length) {
    FAULT_FAIL_ON(kFtruncate, fd, -1);
    static const auto next = real<int (*)(int, off_t)>("ftruncate");
    return next(fd, length);
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
    FAULT_FAIL(kLinkat, -1);
    static const auto next = real<int (*)(int, const char*, int, const char*, int)>("linkat");
    return next(fromFolder, from, toFolder, to, flags);
}

int close(int fd) {
    static const auto next = real<int (*)(int)>("close");
    if (shouldFailOn(kClose, fd)) {
        const int error = errno;
        next(fd);  // Linux frees the descriptor even when close reports an error
        errno = error;
        return -1;
    }
    return next(fd);
}

}  // extern "C"
