#pragma once

// catalog_tool: one subcommand per file. Each file registers itself:
//   static int run(const QStringList &args) { ... }
//   ORVANEL_CATALOG_TOOL_COMMAND(parse_m3u, "parse-m3u FILE", run)

#include <QStringList>

#include <functional>

namespace orvanel::tool {

using Command = std::function<int(const QStringList &args)>;

struct Registrar {
    Registrar(const char *name, const char *usage, Command command);
};

// Peak resident memory of this process, in KiB (for the figures the subcommands print).
long peakMemoryKiB();

} // namespace orvanel::tool

#define ORVANEL_CATALOG_TOOL_COMMAND(id, usage, fn)                                                                    \
    static const ::orvanel::tool::Registrar orvanelToolRegistrar_##id(#id, usage, fn)
