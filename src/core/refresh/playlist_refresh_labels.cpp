/*
 * Turns the English label a refresh wrote into text in the current language. A trimmed label is
 * looked up in a fixed table first, then matched against the counting pattern, and comes back
 * untranslated when neither knows it. Translation happens on each call, so nothing here has to be
 * reset when the language changes.
 */
#include "core/refresh/playlist_refresh_labels.h"

#include "core/refresh/playlist_background_refresh.h"
#include "core/refresh/playlist_refresh_hooks.h"

#include <QCoreApplication>

namespace orvanel {

namespace {

constexpr const char *kContext = "PlaylistRefresh";

// The fixed labels the refreshes write, with the source text of their display form.
struct FixedLabel {
    // Points at the constant the refresh itself writes, so the comparison cannot drift from it.
    const QString *label;
    // Source text for the translation lookup; it stays untranslated because the table is built
    // just once.
    const char *text;
};

const QList<FixedLabel> &fixedLabels()
{
    static const QList<FixedLabel> labels {
        {&refresh_labels::refreshing, QT_TRANSLATE_NOOP("PlaylistRefresh", "Refreshing playlist")},
        {&refresh_labels::updated, QT_TRANSLATE_NOOP("PlaylistRefresh", "Playlist updated")},
        {&refresh_labels::failed, QT_TRANSLATE_NOOP("PlaylistRefresh", "Playlist refresh failed")},
        {&refresh_labels::loadingLive, QT_TRANSLATE_NOOP("PlaylistRefresh", "Loading live TV...")},
        {&refresh_labels::loadingMovies, QT_TRANSLATE_NOOP("PlaylistRefresh", "Loading movies...")},
        {&refresh_labels::loadingSeries, QT_TRANSLATE_NOOP("PlaylistRefresh", "Loading series...")},
        {&refresh_labels::building, QT_TRANSLATE_NOOP("PlaylistRefresh", "Building catalog...")},
        {&refresh_labels::saving, QT_TRANSLATE_NOOP("PlaylistRefresh", "Saving playlist...")},
        // The English display text is longer than the label.
        {&refresh_labels::preparingHome, QT_TRANSLATE_NOOP("PlaylistRefresh", "Preparing the home screen...")},
    };
    return labels;
}

// Each kind has a whole sentence, so word order can differ per language. A kind word other than
// the first two ends up as series, which holds because the pattern admits just three words.
QString countingLabel(const QString &kindWord, qint64 done, qint64 all)
{
    const QString n = QString::number(done);
    const QString t = QString::number(all);
    if (kindWord == u"live TV")
        return QCoreApplication::translate("PlaylistRefresh", "Loading live TV %1/%2...").arg(n, t);
    if (kindWord == u"movies")
        return QCoreApplication::translate("PlaylistRefresh", "Loading movies %1/%2...").arg(n, t);
    return QCoreApplication::translate("PlaylistRefresh", "Loading series %1/%2...").arg(n, t);
}

} // namespace

const QRegularExpression &_refreshProgressPattern()
{
    static const QRegularExpression pattern = ecmaRegex(u"^Loading (live TV|movies|series) (\\d+)/(\\d+)\\.\\.\\.$");
    return pattern;
}

QList<NamedPattern> playlistRefreshLabelPatterns()
{
    return {{"_refreshProgressPattern", &_refreshProgressPattern()}};
}

QString localizedPlaylistRefreshLabel(const QString &label)
{
    const QString trimmed = label.trimmed();
    if (trimmed.isEmpty())
        return {};
    for (const FixedLabel &fixed : fixedLabels()) {
        if (trimmed == *fixed.label)
            return QCoreApplication::translate(kContext, fixed.text);
    }
    const QRegularExpressionMatch match = _refreshProgressPattern().match(trimmed);
    if (!match.hasMatch())
        return trimmed;
    // The pattern accepts more digits than a qint64 holds; such a number fails to parse and is
    // shown as 0. "Loading movies 3/40..." gives "movies", 3 and 40.
    bool ok = false;
    qint64 done = match.captured(2).toLongLong(&ok);
    if (!ok)
        done = 0;
    qint64 all = match.captured(3).toLongLong(&ok);
    if (!ok)
        all = 0;
    return countingLabel(match.captured(1), done, all);
}

} // namespace orvanel
