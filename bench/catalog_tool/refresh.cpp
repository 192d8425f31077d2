// catalog_tool refresh --dir DIR --profile ID (--xtream BASE --user U --pass P | --m3u URL) —
// refreshes a profile's catalog from a server the way the application does: DIR is the
// application-support folder (the boxes and "catalog/" inside it), the playlist is stored as the
// profile's credential, and the profile's own preferences and hidden categories apply. Prints
// each progress label, the kinds that changed and the stored signature text; a second run
// against an unchanged server reports every kind unchanged and rebuilds nothing. Like the
// demo, it keeps the storage key in the folder's key file rather than a keyring.

#include "catalog_tool.h"

#include "../bench_support.h"

#include "core/api/xtream_service.h"
#include "core/refresh/m3u_refresh.h"
#include "core/refresh/xtream_refresh.h"
#include "core/storage/boxes/secret_store.h"
#include "core/storage/catalog_cache/playlist_state.h"
#include "core/storage/catalog_disk/catalog_disk_store.h"
#include "core/storage/local_storage.h"
#include "core/storage/profile_data/hidden_category_store.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTextStream>

#include <optional>

namespace {

using namespace orvanel;
using orvanel::bench::await;
using orvanel::bench::awaitDone;

// Runs one catalog refresh from the command line, with either an Xtream account or an M3U link as
// the source. The command checks the options, then the refresh opens the storage, saves the
// credential under the profile and hands the profile's preferences and hidden categories to the
// matching refresh function. Both kinds of source end in one set of changed kinds, which drives
// the printed report. Storage has to be initialised before it is used, and the profile scope set
// before anything is read for that profile. The status is 2 for bad options, 1 for a failed
// refresh and 0 for success.
int usage()
{
    QTextStream(stderr) << "usage: catalog_tool refresh --dir DIR --profile ID "
                           "(--xtream BASE --user U --pass P | --m3u URL)\n";
    return 2;
}

// Takes the argument right after the first occurrence of the name. A missing name and a name in
// last place both give an empty string, so callers test for emptiness and can't tell the two
// apart.
QString option(const QStringList &args, const QString &name)
{
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args[at + 1] : QString();
}

// Returns the exit status itself, so a failing step can report and leave in one statement.
int failed(const QString &error)
{
    // Error texts carry no link or password.
    QTextStream(stderr) << "refresh failed: " << error << "\n";
    return 1;
}

// Expects exactly one of xtream and m3u to be non-empty, which the command checks beforehand; an
// empty m3u selects the Xtream path. Failures arrive in two ways: awaited steps give an empty
// result and fill the error text, and exceptions land in the catch at the end. Both become status
// 1.
int refresh(
    const QStringList &args, const QString &dir, const QString &profile, const QString &xtream, const QString &m3u)
{
    QTextStream out(stdout);
    QString error;
    try {
        // The profile id and the credential are dealt with before storage is initialised, so an
        // exception from either ends the run without opening the folder.
        requireValidProfileId(profile);
        const Credential credential = m3u.isEmpty()
            ? Credential::fromXtreamInput(
                xtream, option(args, QStringLiteral("--user")), option(args, QStringLiteral("--pass")))
            : Credential::m3uList(m3u);

        LocalStorageInitOptions init;
        init.appSupportDir = QDir(dir).absolutePath();
        init.secrets = std::make_shared<InMemorySecretService>(false);
        if (!awaitDone(LocalStorage::init(init), &error))
            return failed(error);
        LocalStorage storage;
        // The later preference and hidden category reads pass no profile id, so the scope must be
        // set before them.
        storage.setActiveProfileScope(profile);
        if (!awaitDone(storage.saveCredential(credential, profile), &error))
            return failed(error);
        const HiddenCategoryStore hidden(storage);
        const CatalogDiskStore store(init.appSupportDir);

        PlaylistRefreshHooks hooks;
        QString lastLabel;
        // Prints a line when the label differs from the previous one, so repeated progress within
        // a step stays quiet. The percentage is the one reported with the first call for that
        // label: 0.426 is shown as 43, padded to three places. The stream and the last label are
        // captured by reference, so both must outlive the refresh.
        hooks.onProgress = [&out, &lastLabel](double progress, const QString &label) {
            if (label == lastLabel)
                return;
            lastLabel = label;
            out << QStringLiteral("%1% ").arg(qRound(progress * 100), 3) << label << Qt::endl;
        };

        QElapsedTimer timer;
        timer.start();
        QSet<QString> changed;
        if (m3u.isEmpty()) {
            XtreamRefreshInputs in;
            in.preferences = storage.getCatalogProfilePreferences();
            in.diskStore = store;
            in.hiddenLive = hidden.getHiddenLiveCategoryIds();
            in.hiddenMovies = hidden.getHiddenVodCategoryIds();
            in.hiddenSeries = hidden.getHiddenSeriesCategoryIds();
            in.hooks = hooks;
            in.profileId = profile;
            in.service
                = std::make_shared<XtreamService>(std::make_shared<XtreamClient>(credential.baseUrl()), credential);
            // The refresh gets a plain pointer to a local object. That holds because the await
            // below finishes before the storage goes out of scope.
            in.storage = &storage;
            const std::optional<QSet<QString>> result = await(_refreshXtreamPlaylistCache(std::move(in)), &error);
            if (!result)
                return failed(error);
            changed = *result;
        } else {
            M3uRefreshInputs in;
            in.preferences = storage.getCatalogProfilePreferences();
            in.fingerprint = playlistCredentialFingerprint(credential);
            in.diskStore = store;
            in.hiddenLive = hidden.getHiddenLiveCategoryIds();
            in.hiddenMovies = hidden.getHiddenVodCategoryIds();
            in.hiddenSeries = hidden.getHiddenSeriesCategoryIds();
            in.hooks = hooks;
            in.m3uUrl = m3u;
            in.profileId = profile;
            in.storage = &storage;
            // Here the answer is a single flag for the whole playlist, unlike the Xtream path,
            // which names the kinds. An empty optional means failure, while a contained false
            // means nothing changed, so the two tests can't be merged.
            const std::optional<bool> result = await(refreshM3uPlaylistCache(std::move(in)), &error);
            if (!result)
                return failed(error);
            if (*result)
                changed = {catalog_kind::live, catalog_kind::movies, catalog_kind::series};
        }

        // The kinds are listed explicitly because a QSet has no stable order; the report keeps the
        // same three lines in the same order on each run.
        for (const QString &kind : {catalog_kind::live, catalog_kind::movies, catalog_kind::series})
            out << kind << (changed.contains(kind) ? " changed" : " unchanged") << Qt::endl;
        out << "signature: " << PlaylistState(storage).getPlaylistContentSignature(profile).value_or(QString())
            << Qt::endl;
        out << "refreshed in " << timer.elapsed() << " ms, peak " << tool::peakMemoryKiB() << " KiB" << Qt::endl;
    } catch (const std::exception &failure) {
        return failed(QString::fromUtf8(failure.what()));
    }
    return 0;
}

int command(const QStringList &args)
{
    const QString dir = option(args, QStringLiteral("--dir"));
    const QString profile = option(args, QStringLiteral("--profile"));
    const QString xtream = option(args, QStringLiteral("--xtream"));
    const QString m3u = option(args, QStringLiteral("--m3u"));
    // The comparison of the two emptiness tests is true when both sources are given or neither is,
    // so exactly one has to be present.
    if (dir.isEmpty() || profile.isEmpty() || xtream.isEmpty() == m3u.isEmpty())
        return usage();
    const int status = refresh(args, dir, profile, xtream, m3u);
    // Closed after the refresh has returned, when its local storage object and the stores built on
    // it are already destroyed. This runs for failed refreshes too.
    LocalStorage::closeSharedStore();
    return status;
}

} // namespace

ORVANEL_CATALOG_TOOL_COMMAND(
    refresh, "refresh --dir DIR --profile ID (--xtream BASE --user U --pass P | --m3u URL)", command);
