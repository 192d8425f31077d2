#include "core/observability/stack_trace.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <dlfcn.h>
#include <execinfo.h>
#include <mutex>
#include <type_traits>

// From the C++ runtime's ABI; <cxxabi.h> is left out because its declaration of __cxa_throw
// differs from the compiler's own, which the hook below must match.
extern "C" char *__cxa_demangle(const char *mangled, char *buffer, std::size_t *length, int *status);

namespace orvanel {

namespace {

constexpr int kMaxFrames = 48;
constexpr int kKeptThrows = 32;

struct ThrowRecord {
    const void *object = nullptr;
    int count = 0;
    std::array<void *, kMaxFrames> frames {};
};

// A fixed ring of the last throws: the hook runs on every throw of every thread and may not
// allocate or throw itself.
struct ThrowLog {
    std::mutex mutex;
    std::array<ThrowRecord, kKeptThrows> records;
    int next = 0;
};

// Built by the compiler into the program's image, never on first use: the first throw may be a
// failed allocation, which must not allocate the ring (and throw again inside its own
// initialisation). Nothing destroys it, so throws at exit still find it.
static_assert(std::is_trivially_destructible_v<ThrowLog>);
constinit ThrowLog gThrowLog;

ThrowLog &throwLog()
{
    return gThrowLog;
}

// `thrower` is the hook's return address: the first frame kept is the one that threw. Frames
// before it are this function, the hook and, in a sanitizer build, its backtrace interceptor.
[[gnu::noinline]] void recordThrow(const void *object, const void *thrower)
{
    void *frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    int skip = 2;
    for (int i = 0; i < std::min(count, 8); ++i) {
        if (frames[i] == thrower) {
            skip = i;
            break;
        }
    }
    ThrowLog &log = throwLog();
    std::lock_guard lock(log.mutex);
    ThrowRecord &record = log.records[static_cast<std::size_t>(log.next)];
    log.next = (log.next + 1) % kKeptThrows;
    record.object = object;
    record.count = count > skip ? count - skip : 0;
    for (int i = 0; i < record.count; ++i)
        record.frames[static_cast<std::size_t>(i)] = frames[i + skip];
}

QString demangled(const char *symbol)
{
    int status = 0;
    char *readable = __cxa_demangle(symbol, nullptr, nullptr, &status);
    if (status != 0 || !readable)
        return QString::fromLatin1(symbol);
    const QString text = QString::fromUtf8(readable);
    std::free(readable);
    return text;
}

QString moduleName(const char *path)
{
    const QString full = QString::fromLocal8Bit(path ? path : "?");
    return full.section(QLatin1Char('/'), -1);
}

// "#3 orvanel::Foo::bar(int) + 0x1a (orvaneltv+0x4f2a1)": the function when the dynamic
// symbol table names it, and always the module offset for addr2line.
QString formatFrames(void *const *frames, int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i) {
        void *address = frames[i];
        Dl_info info {};
        QString line = QStringLiteral("#%1 ").arg(i);
        // Each frame is a return address. After a call to a noreturn function (a throw) it can
        // lie past the caller's last instruction, so the caller is looked up one byte before.
        if (address && dladdr(static_cast<const char *>(address) - 1, &info) != 0) {
            const auto offset = reinterpret_cast<quintptr>(address) - reinterpret_cast<quintptr>(info.dli_fbase);
            if (info.dli_sname) {
                const auto within = reinterpret_cast<quintptr>(address) - reinterpret_cast<quintptr>(info.dli_saddr);
                line += demangled(info.dli_sname) + QStringLiteral(" + 0x") + QString::number(within, 16) + u' ';
            }
            line += QStringLiteral("(%1+0x%2)").arg(moduleName(info.dli_fname), QString::number(offset, 16));
        } else {
            line += QStringLiteral("0x") + QString::number(reinterpret_cast<quintptr>(address), 16);
        }
        lines.append(line);
    }
    return lines.join(QLatin1Char('\n'));
}

// The address of the thrown object held by `error`; null for a non-class exception.
const void *thrownObject(const std::exception_ptr &error)
{
    if (!error)
        return nullptr;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        // The most derived object: the address the throw handed to the hook.
        return dynamic_cast<const void *>(&e);
    } catch (...) {
        return nullptr;
    }
}

// An exception object's storage is freed: its record ends with it, or an exception later made in
// the same storage without a throw (std::make_exception_ptr) would be reported with this stack.
void forgetThrow(const void *object)
{
    ThrowLog &log = throwLog();
    std::lock_guard lock(log.mutex);
    for (ThrowRecord &record : log.records) {
        if (record.object == object)
            record.object = nullptr;
    }
}

using CxaThrow = void (*)(void *, void *, void (*)(void *));
using CxaFreeException = void (*)(void *);

// The C++ runtime's own functions behind the hooks.
std::atomic<CxaThrow> gRealThrow {nullptr};
std::atomic<CxaFreeException> gRealFreeException {nullptr};

CxaThrow realThrow()
{
    CxaThrow real = gRealThrow.load(std::memory_order_acquire);
    if (!real) {
        // Only a throw from a library's initialiser, before this one ran, comes here.
        real = reinterpret_cast<CxaThrow>(dlsym(RTLD_NEXT, "__cxa_throw"));
        gRealThrow.store(real, std::memory_order_release);
    }
    return real;
}

CxaFreeException realFreeException()
{
    CxaFreeException real = gRealFreeException.load(std::memory_order_acquire);
    if (!real) {
        real = reinterpret_cast<CxaFreeException>(dlsym(RTLD_NEXT, "__cxa_free_exception"));
        gRealFreeException.store(real, std::memory_order_release);
    }
    return real;
}

// At load, before the program's other initialisers: glibc loads its unwinder on the first
// backtrace and dlsym may allocate, so neither waits for the first throw (which may be a failed
// allocation).
[[gnu::constructor(101)]] void prepareThrowLog()
{
    void *frame[1];
    backtrace(frame, 1);
    realThrow();
    realFreeException();
}

} // namespace

QString currentStackTrace(int skipFrames)
{
    void *frames[64];
    const int count = backtrace(frames, 64);
    const int skip = qBound(0, skipFrames, count);
    return formatFrames(frames + skip, count - skip);
}

QString thrownStackTrace(const std::exception_ptr &error)
{
    const void *object = thrownObject(error);
    if (!object)
        return {};
    ThrowRecord found;
    {
        ThrowLog &log = throwLog();
        std::lock_guard lock(log.mutex);
        // Records of freed objects are gone, so at most one names this live object; newest
        // first all the same.
        for (int k = 1; k <= kKeptThrows; ++k) {
            const ThrowRecord &record
                = log.records[static_cast<std::size_t>((log.next - k + kKeptThrows) % kKeptThrows)];
            if (record.object == object) {
                found = record;
                break;
            }
        }
    }
    return found.object ? formatFrames(found.frames.data(), found.count) : QString();
}

QString stackTraceFor(const std::exception_ptr &error)
{
    QString thrown = thrownStackTrace(error);
    return thrown.isEmpty() ? currentStackTrace(2) : thrown;
}

} // namespace orvanel

// Every throw of this program passes here first: its stack is recorded, then the C++ runtime's
// own __cxa_throw takes over unchanged.
extern "C" [[noreturn]] void __cxa_throw(void *object, void *type, void (*destructor)(void *))
{
    const orvanel::CxaThrow real = orvanel::realThrow();
    orvanel::recordThrow(object, __builtin_return_address(0));
    real(object, type, destructor);
    std::abort();
}

// Every exception object, thrown or made by std::make_exception_ptr, is released here, also from
// inside the C++ runtime (it calls this through its dynamic symbol). The record goes first, so a
// new object in the freed storage never meets it.
extern "C" void __cxa_free_exception(void *object) noexcept
{
    const orvanel::CxaFreeException real = orvanel::realFreeException();
    orvanel::forgetThrow(object);
    real(object);
}
