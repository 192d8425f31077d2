#include "catalog_tool.h"

#include <QCoreApplication>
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
    static std::map<std::string, Entry> table;
    return table;
}
} // namespace

Registrar::Registrar(const char *name, const char *usage, Command command)
{
    std::string key(name);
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
