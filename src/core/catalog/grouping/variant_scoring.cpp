/*
 * Scores one copy by adding parts computed from its signals and the profile. Comprehension
 * dominates: watchable and foreign lie 1200 apart, while the other parts and adjustments together
 * differ by less than 900 under the same preferences, so a foreign copy never beats a watchable
 * one. Among copies equally easy to follow, quality, language and subtitles decide. Changing a
 * number here can upset that balance.
 */
#include "core/catalog/grouping/variant_scoring.h"

namespace orvanel {

namespace {

// Base codes of the preferred tags in preference order, empty codes dropped.
QStringList baseCodes(const CatalogProfilePreferences &preferences)
{
    QStringList out;
    for (const QString &tag : preferences.preferredLanguages) {
        const QString code = catalogLanguageBaseCode(tag);
        if (!code.isEmpty())
            out.append(code);
    }
    return out;
}

struct QualityRow {
    int rank;
    int stableAutomatic;
    int automaticOrBest; // the rank itself, except Auto (120) and 8K (390, ten below 4K)
    int hdMax;
    int dataSaver;
};

// The last row must stay the rank 0 one, as _qualityScore falls back to it. hdMax peaks at rank
// 300 and drops to 220 above it; dataSaver peaks at rank 100.
constexpr QualityRow kQualityRows[] = {
    {500, 180, 390, 220, 20},
    {400, 230, 400, 220, 20},
    {300, 320, 300, 300, 80},
    {200, 260, 200, 240, 130},
    {100, 120, 100, 120, 150},
    {0, 170, 120, 160, 70},
};

} // namespace

int _qualityScore(int qualityRank, CatalogQualityPreference preference, bool stableAutoQuality)
{
    // Ranks come only from the table; anything else is scored like Auto.
    const QualityRow *row = &kQualityRows[std::size(kQualityRows) - 1];
    for (const QualityRow &candidate : kQualityRows) {
        if (candidate.rank == qualityRank) {
            row = &candidate;
            break;
        }
    }
    switch (preference) {
    case CatalogQualityPreference::automatic:
        return stableAutoQuality ? row->stableAutomatic : row->automaticOrBest;
    case CatalogQualityPreference::best:
        return row->automaticOrBest;
    case CatalogQualityPreference::hdMax:
        return row->hdMax;
    case CatalogQualityPreference::dataSaver:
        return row->dataSaver;
    }
    return row->automaticOrBest;
}

int _comprehensionScore(const CatalogVariantSignals &signalSet, const CatalogProfilePreferences &preferences)
{
    switch (classifyCatalogComprehension(signalSet, preferences.preferredLanguages)) {
    case CatalogComprehension::watchable:
        return 600;
    case CatalogComprehension::ambiguous:
        return 0;
    case CatalogComprehension::foreign:
        return -600;
    }
    return 0;
}

int _languageScore(const CatalogVariantSignals &signalSet, const CatalogProfilePreferences &preferences)
{
    const QStringList codes = baseCodes(preferences);
    // With no usable language the bonus for an original version is not given either.
    if (codes.isEmpty())
        return 0;
    // The most preferred language heard gives the boost; later languages give less.
    int boost = 0;
    for (const QString &language : signalSet.audioLanguages) {
        const qsizetype position = codes.indexOf(language);
        // The first language gives 180, the second 152, the seventh 12; from the eighth on the
        // value is negative and the boost stays 0.
        if (position >= 0)
            boost = std::max(boost, 180 - 28 * static_cast<int>(position));
    }
    const QString &firstCode = codes.first();
    switch (preferences.audioPreference) {
    case CatalogAudioPreference::automatic:
        return boost + (signalSet.original ? 16 : 0);
    case CatalogAudioPreference::originalLanguage:
        // Being the original outweighs the language: an original in the first language gets 180 /
        // 3 + 170 = 230, a non-original one 90.
        return signalSet.original ? boost / 3 + 170 : boost / 2;
    case CatalogAudioPreference::profileLanguage:
        // Multi-audio earns the 180 even when the first language is not named.
        return boost + (signalSet.audioLanguages.contains(firstCode) || signalSet.multiAudio ? 180 : 0);
    case CatalogAudioPreference::dubbedIfAvailable:
        if (signalSet.dubbed && signalSet.audioLanguages.contains(firstCode))
            return boost + 220;
        return boost + (signalSet.multiAudio ? 35 : 0);
    }
    return boost;
}

int _subtitleScore(const CatalogVariantSignals &signalSet, const CatalogProfilePreferences &preferences)
{
    const QStringList codes = baseCodes(preferences);
    // Without a profile language, English is looked for.
    const QString wanted = codes.isEmpty() ? QStringLiteral("en") : codes.first();
    const QStringList &subtitles = signalSet.subtitleLanguages;
    switch (preferences.subtitlePreference) {
    case CatalogSubtitlePreference::none:
        return subtitles.isEmpty() ? 25 : -20;
    case CatalogSubtitlePreference::profileLanguage:
        return subtitles.contains(wanted) ? 90 : 0;
    case CatalogSubtitlePreference::english:
        return subtitles.contains(QStringLiteral("en")) ? 90 : 0;
    case CatalogSubtitlePreference::automatic:
        return subtitles.isEmpty() ? 0 : 30;
    }
    return 0;
}

int catalogVariantScoreForMedia(
    const CatalogVariantSignals &signalSet, const CatalogProfilePreferences &preferences, bool stableAutoQuality)
{
    // Outside channel groups, a 1080p copy with French audio and no subtitles, for a French
    // profile with all preferences automatic, gets 300 + 600 + 180 + 0 = 1080; on a backup server,
    // 1052.
    int score = _qualityScore(signalSet.qualityRank, preferences.qualityPreference, stableAutoQuality)
        + _comprehensionScore(signalSet, preferences) + _languageScore(signalSet, preferences)
        + _subtitleScore(signalSet, preferences);
    if (signalSet.multiAudio)
        score += 24;
    // Never combined with the +24 above, since languageUnknown is false for multi-audio.
    if (signalSet.languageUnknown())
        score -= 12;
    if (signalSet.backupSource)
        score -= 28;
    return score;
}

} // namespace orvanel
