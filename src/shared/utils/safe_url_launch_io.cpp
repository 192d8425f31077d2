#include "shared/utils/safe_url_launch.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

#include <qcoro/qcoroprocess.h>

namespace orvanel {
namespace {

// A program still running after this long has done its job (a browser that stays in the
// foreground); it is left running and counted as opened.
constexpr int kOpenProgramPatienceMs = 10000;

class QtUrlLauncher final : public UrlLauncher {
public:
    bool openUrl(const QUrl &url) override { return QDesktopServices::openUrl(url); }
};

class QtProcessRunner final : public ProcessRunner {
public:
    QCoro::Task<std::optional<int>> run(QString program, QStringList arguments) override
    {
        // Deleted by hand: a program that outlives the wait is left running, not killed.
        // A program that is not there fails at once instead of after the start time-out.
        const QString executable = program.contains(u'/') ? (QFileInfo(program).isExecutable() ? program : QString())
                                                          : QStandardPaths::findExecutable(program);
        if (executable.isEmpty())
            co_return std::nullopt;
        QPointer<QProcess> process = new QProcess();
        process->setProgram(executable);
        process->setArguments(arguments);
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        const bool started = co_await qCoro(process.data()).start(QIODevice::ReadOnly, std::chrono::seconds(5));
        if (!process)
            co_return std::nullopt;
        if (!started) {
            process->deleteLater();
            co_return std::nullopt;
        }
        const bool finished = co_await qCoro(process.data()).waitForFinished(kOpenProgramPatienceMs);
        if (!process)
            co_return std::nullopt;
        if (!finished && process->state() == QProcess::Running) {
            QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
            co_return 0;
        }
        std::optional<int> result;
        if (process->exitStatus() == QProcess::NormalExit)
            result = process->exitCode();
        process->deleteLater();
        co_return result;
    }

    bool startDetached(const QString &program, const QStringList &arguments) override
    {
        return QProcess::startDetached(program, arguments);
    }
};

UrlLauncher *g_launcher = nullptr;
ProcessRunner *g_runner = nullptr;

} // namespace

UrlLauncher &desktopUrlLauncher()
{
    static QtUrlLauncher real;
    return g_launcher ? *g_launcher : real;
}

ProcessRunner &desktopProcessRunner()
{
    static QtProcessRunner real;
    return g_runner ? *g_runner : real;
}

void setDesktopOpeners(UrlLauncher *launcher, ProcessRunner *runner)
{
    g_launcher = launcher;
    g_runner = runner;
}

} // namespace orvanel
