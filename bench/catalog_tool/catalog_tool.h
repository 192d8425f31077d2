#pragma once

// catalog_tool: one subcommand per file. Each file registers itself:
//   static int run(const QStringList &args) { ... }
//   ORVANEL_CATALOG_TOOL_COMMAND(parse_m3u, "parse-m3u FILE", run)

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace orvanel {
class ProviderBase;
}

namespace orvanel::tool {

using Command = std::function<int(const QStringList &args)>;

struct Registrar {
    Registrar(const char *name, const char *usage, Command command);
};

// Peak resident memory of this process, in KiB (for the figures the subcommands print).
long peakMemoryKiB();

// The value after `name` in the arguments, or an empty text.
QString option(const QStringList &args, const QString &name);
// DIR as an absolute application-support folder (a given "catalog" folder stands for its parent).
QString appSupportFolder(const QString &dir);
// Opens the storage of an application-support folder, keeping its key in the folder's key file
// (no keyring), so runs agree; prints the failure and answers false.
bool openFolderStorage(const QString &dir);
// Spins the event loop until none of the providers is loading (and, with `computedOnce`, each has
// answered at least once); false after `timeoutMs`.
bool settle(const QList<ProviderBase *> &providers, int timeoutMs, bool computedOnce = false);

} // namespace orvanel::tool

#define ORVANEL_CATALOG_TOOL_COMMAND(id, usage, fn)                                                                    \
    static const ::orvanel::tool::Registrar orvanelToolRegistrar_##id(#id, usage, fn)
