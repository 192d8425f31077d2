// catalog_tool normalize TITLE... — one JSON line per title: what the title normaliser and the
// variant signals read from it.

#include "catalog_tool.h"

#include "core/catalog/grouping/variant_signals.h"
#include "core/catalog/title_normalizer.h"
#include "core/utils/json.h"

#include <QTextStream>

namespace {

// The key is written even for an empty list, as [], so each output line has the same list keys.
void writeList(orvanel::json::Writer &w, const char *key, const QStringList &items)
{
    w.key(key).startArray();
    for (const QString &item : items)
        w.value(item);
    w.endArray();
}

int run(const QStringList &args)
{
    QTextStream out(stdout);
    // Only a missing argument list is a usage error; an empty string given as a title still gets
    // its own line.
    if (args.isEmpty()) {
        QTextStream(stderr) << "usage: catalog_tool normalize TITLE...\n";
        return 2;
    }
    for (const QString &raw : args) {
        const orvanel::NormalizedTitle normalized = orvanel::normalizeVodTitle(raw);
        // The signals are read from the raw title, not from the normalised one, so the two results
        // do not depend on each other.
        const orvanel::CatalogVariantSignals s = orvanel::detectCatalogVariantSignals(raw);
        orvanel::json::Writer w;
        w.startObject();
        w.key("raw").value(raw);
        w.key("title").value(normalized.title);
        w.nullable("year", normalized.year);
        writeList(w, "tags", normalized.tags);
        // This comparison key builds on the normalised title, so a change in normalizeVodTitle can
        // alter it, whereas tmdb_search below starts again from the raw text.
        w.key("key").value(orvanel::normalizeForComparison(normalized.title));
        w.key("tmdb_search").value(orvanel::titleForTmdbSearch(raw));
        w.key("signals").startObject();
        writeList(w, "audio_languages", s.audioLanguages);
        writeList(w, "subtitle_languages", s.subtitleLanguages);
        w.key("multi_audio").value(s.multiAudio);
        w.key("original").value(s.original);
        w.key("dubbed").value(s.dubbed);
        w.key("backup_source").value(s.backupSource);
        w.key("quality_rank").value(s.qualityRank);
        w.key("quality_label").value(s.qualityLabel);
        // This "tags" belongs to the nested signals object and does not clash with the
        // normaliser's "tags" one level up.
        writeList(w, "tags", s.tags);
        w.key("language_unknown").value(s.languageUnknown());
        w.endObject();
        w.endObject();
        out << w.text() << "\n";
    }
    return 0;
}

} // namespace

ORVANEL_CATALOG_TOOL_COMMAND(normalize, "normalize TITLE...", run);
