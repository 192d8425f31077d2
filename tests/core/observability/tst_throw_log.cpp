// The throw log's hooks on the very first exception of a process, when allocation has just
// failed: each case runs in a child process (this executable started again with
// ORVANEL_THROW_LOG_CHILD set), as nothing may have thrown before it.

#include "core/observability/stack_trace.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <stdexcept>

namespace {

constexpr const char *kChildMode = "ORVANEL_THROW_LOG_CHILD";

// While set, every allocation through operator new fails, as when memory runs out.
std::atomic<bool> allocationsFail {false};

} // namespace

void *operator new(std::size_t size)
{
    if (allocationsFail.load(std::memory_order_relaxed))
        throw std::bad_alloc();
    if (void *memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void *memory) noexcept
{
    std::free(memory);
}

void operator delete(void *memory, std::size_t) noexcept
{
    std::free(memory);
}

// Outside the anonymous namespace: the executable exports it, so the recorded trace can name it.
[[gnu::noinline]] void orvanelTestAllocateWhileMemoryIsOut()
{
    allocationsFail = true;
    // The volatile pointer keeps the allocation from being left out.
    int *volatile value = new int(1);
    allocationsFail = false;
    delete value;
}

namespace {

// 0 when the case holds; it reports what went wrong on stderr.
int runChild(const QByteArray &mode)
{
    if (mode == "failed allocation thrown") {
        std::exception_ptr error;
        try {
            orvanelTestAllocateWhileMemoryIsOut();
        } catch (const std::bad_alloc &) {
            allocationsFail = false;
            error = std::current_exception();
        }
        if (!error) {
            std::fputs("no std::bad_alloc came\n", stderr);
            return 2;
        }
        // The hook recorded the throw: its trace starts in the function that allocated.
        const QString trace = orvanel::thrownStackTrace(error);
        if (!trace.contains(QLatin1String("orvanelTestAllocateWhileMemoryIsOut"))) {
            std::fprintf(stderr, "throw not recorded:\n%s\n", qPrintable(trace));
            return 3;
        }
        return 0;
    }
    if (mode == "exception freed") {
        // Made before allocations fail: its message is the only allocation it needs.
        const std::logic_error made("made, never thrown");
        allocationsFail = true;
        {
            // Its object is freed through the runtime's free hook, without a throw before.
            const std::exception_ptr error = std::make_exception_ptr(made);
        }
        allocationsFail = false;
        return 0;
    }
    return 4;
}

} // namespace

class ThrowLogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstExceptionWhileAllocationsFail_data();
    void firstExceptionWhileAllocationsFail();
};

void ThrowLogTest::firstExceptionWhileAllocationsFail_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addRow("a failed allocation is the first throw") << "failed allocation thrown";
    QTest::addRow("an exception made without a throw is the first freed") << "exception freed";
}

void ThrowLogTest::firstExceptionWhileAllocationsFail()
{
    QFETCH(QString, mode);

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildMode), mode);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForStarted());
    // A hook that allocates its ring on first use waits forever on its own initialisation, or
    // ends the program: the child hangs or dies.
    const bool finished = child.waitForFinished(30000);
    if (!finished) {
        child.kill();
        child.waitForFinished();
    }
    QVERIFY2(finished, "the child hung on its first exception");
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
}

int main(int argc, char **argv)
{
    const QByteArray mode = qgetenv(kChildMode);
    if (!mode.isEmpty())
        return runChild(mode);
    QCoreApplication app(argc, argv);
    ThrowLogTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_throw_log.moc"
