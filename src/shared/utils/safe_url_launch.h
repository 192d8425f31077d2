#pragma once

// Opening an address in the desktop's browser or mail client, with a fallback to the
// `xdg-open` program when the desktop opener fails. Addresses may come from outside data, so
// only http, https and mailto addresses are opened, and the fallback is a process given an
// argument list, never a shell.

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

// The desktop's opener of addresses and files. May throw.
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    virtual bool openUrl(const QUrl &url) = 0;
};

// Runs outside programs without a shell.
class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;
    // Waits for the program's end and answers its exit code; none when it could not be
    // started or crashed. May throw.
    virtual QCoro::Task<std::optional<int>> run(QString program, QStringList arguments) = 0;
    // Starts the program on its own (no waiting); false when it could not be started.
    virtual bool startDetached(const QString &program, const QStringList &arguments) = 0;
};

// The process's openers (QDesktopServices and QProcess unless replaced). Never null.
UrlLauncher &desktopUrlLauncher();
ProcessRunner &desktopProcessRunner();
// Replaces them (tests); null puts the real ones back.
void setDesktopOpeners(UrlLauncher *launcher, ProcessRunner *runner);

// The program the fallback runs with the address as its one argument.
inline constexpr const char *kDesktopOpenProgram = "xdg-open";

// A valid http or https address with a host.
bool isWebAddress(const QUrl &url);
// Web addresses and mailto addresses with a recipient.
bool isLaunchableAddress(const QUrl &url);

// Opens `address`: the desktop opener first, then `xdg-open` (exit code 0 counts as opened).
// True only when the address was opened; never throws.
QCoro::Task<bool> launchUrlRobust(QString address);
QCoro::Task<bool> launchUrlRobust(QString address, UrlLauncher &launcher, ProcessRunner &runner);

} // namespace orvanel
