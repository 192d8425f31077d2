/*
 * Runs the subcommand named by the first command-line argument and returns its result as the exit
 * status. The table of subcommands is filled before main starts, by static Registrar objects that
 * subcommand sources define through the header's macro, so main only has to look up and call. The
 * other functions are helpers for those subcommands: memory figures, option lookup, waiting on
 * providers and opening a folder's storage.
 */
#include "catalog_tool.h"

#include "../bench_support.h"

#include "core/storage/boxes/secret_store.h"
#include "core/storage/local_storage.h"
#include "core/utils/provider.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>

#include <map>
#include <string>

#include <sys/resource.h>

namespace orvanel::tool {

namespace {
struct Entry {
    const char *usage;
    Command command;
};

std::map<std::string, Entry> &commands()
{
    // A function-local static is built on first use, so a Registrar in another source file can add
    // its entry during static initialisation, whatever order the files are initialised in.
    static std::map<std::string, Entry> table;
    return table;
}
} // namespace

Registrar::Registrar(const char *name, const char *usage, Command command)
{
    std::string key(name);
    // The macro turns its id into the name, and a C++ identifier cannot hold a dash:
    // decode_streams becomes the command decode-streams.
    for (char &c : key)
        c = c == '_' ? '-' : c;
    commands().emplace(key, Entry {usage, std::move(command)});
}

long peakMemoryKiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

QString option(const QStringList &args, const QString &name)
{
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args[at + 1] : QString();
}

bool settle(const QList<ProviderBase *> &providers, int timeoutMs, bool computedOnce)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        bool loading = false;
        // With `computedOnce`, a generation of 0 counts as still loading even when isLoading() is
        // false.
        for (ProviderBase *provider : providers)
            loading = loading || provider->isLoading() || (computedOnce && !provider->generation());
        if (!loading)
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return false;
}

QString appSupportFolder(const QString &dir)
{
    const QString absolute = QDir(dir).absolutePath();
    // For example, /data/catalog becomes /data, but stays as it is when /data/catalog/catalog
    // exists, since it is then itself the folder that holds "catalog".
    if (QFileInfo(absolute).fileName() == QLatin1String("catalog") && !QFileInfo::exists(absolute + "/catalog"))
        return QFileInfo(absolute).path();
    return absolute;
}

bool openFolderStorage(const QString &dir)
{
    LocalStorageInitOptions init;
    init.appSupportDir = dir;
    init.secrets = std::make_shared<InMemorySecretService>();
    QString error;
    if (bench::awaitDone(LocalStorage::init(init), &error))
        return true;
    QTextStream(stderr) << "cannot open the storage: " << error << "\n";
    return false;
}

} // namespace orvanel::tool

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    auto &table = orvanel::tool::commands();
    if (args.isEmpty() || !table.contains(args.first().toStdString())) {
        QTextStream err(stderr);
        err << "usage: catalog_tool COMMAND ...\n";
        for (const auto &[name, entry] : table)
            err << "  " << entry.usage << "\n";
        return 2;
    }
    const auto &entry = table.at(args.takeFirst().toStdString());
    return entry.command(args);
}
