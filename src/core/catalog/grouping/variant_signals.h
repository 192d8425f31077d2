#pragma once

// What one provider copy's title says about itself: audio and subtitle languages, original or
// dubbed version, backup server and picture quality; and whether the profile can follow it.

#include "core/utils/ecma_regex.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvanel {

struct CatalogVariantSignals {
    // Lower-case language codes, in the order first seen (sets kept as ordered lists).
    QStringList audioLanguages;
    QStringList subtitleLanguages;
    bool multiAudio = false;
    bool original = false;
    bool dubbed = false;
    bool backupSource = false;
    // 0, 100, 200, 300, 400 or 500.
    int qualityRank = 0;
    // "Auto", "SD", "720p", "1080p", "4K" or "8K".
    QString qualityLabel = QStringLiteral("Auto");
    // Every cleaned tag, sorted by UTF-16 code units.
    QStringList tags;

    // Nothing tells which language is spoken.
    bool languageUnknown() const { return audioLanguages.isEmpty() && !multiAudio && !original; }

    bool operator==(const CatalogVariantSignals &) const = default;
};

enum class CatalogComprehension { watchable, ambiguous, foreign };

// Movies pass the name and the container extension, series the name alone, channels the name
// with `live` true (their tags come from the live tag pattern instead of the title normaliser).
CatalogVariantSignals detectCatalogVariantSignals(
    const QString &title, const std::optional<QString> &extension = std::nullopt, bool live = false);

// The same from the tags the title already gave: `normalizeVodTitle(title).tags` for movies and
// series, `_collectLiveTags(title)` for channels. The canonical grouping normalises every title
// once and passes its tags here instead of normalising it again.
CatalogVariantSignals detectCatalogVariantSignalsFromTags(
    const QString &title, const QStringList &sourceTags, const std::optional<QString> &extension = std::nullopt);

// `watchable` when the profile can follow the copy, `ambiguous` when nothing tells, `foreign`
// when it names only languages the profile did not choose.
CatalogComprehension classifyCatalogComprehension(
    const CatalogVariantSignals &signalSet, const QStringList &preferredLanguageTags);

// Language code ("fr") of a cleaned tag ("VOSTFR", "ENG", ...), or none.
std::optional<QString> variantLanguageForTag(const QString &cleanedTag);

// Trimmed, upper-cased, with every " ", "-" and "_" removed.
QString _cleanTag(const QString &tag);
// Cleaned live tags of a channel name, in the order first found, without duplicates.
QStringList _collectLiveTags(const QString &channelName);

// Quality, backup and live tag patterns, for the test that checks they all compile.
QList<NamedPattern> variantSignalPatterns();

} // namespace orvanel
