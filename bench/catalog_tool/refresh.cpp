// catalog_tool refresh --dir DIR --profile ID (--xtream BASE --user U --pass P | --m3u URL) —
// refreshes a profile's catalog from a server the way the application does: DIR is the
// application-support folder (the boxes and "catalog/" inside it), the playlist is stored as the
// profile's credential, and the profile's own preferences and hidden categories apply. Prints
// each progress label, the kinds that changed and the stored signature text; a second run
// against an unchanged server reports every kind unchanged and rebuilds nothing. Like the
// demo, it keeps the storage key in the folder's key file rather than a keyring.

#include "catalog_tool.h"

#include "core/api/xtream_service.h"
#include "core/refresh/m3u_refresh.h"
#include "core/refresh/xtream_refresh.h"
#include "core/storage/catalog_disk_store.h"
#include "core/storage/hidden_category_store.h"
#include "core/storage/local_storage.h"
#include "core/storage/playlist_state.h"
#include "core/storage/secret_store.h"
#include "core/utils/async.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTextStream>

#include <exception>
#include <optional>

namespace {

using namespace orvanel;

int usage()
{
    QTextStream(stderr) << "usage: catalog_tool refresh --dir DIR --profile ID "
                           "(--xtream BASE --user U --pass P | --m3u URL)\n";
    return 2;
}

QString option(const QStringList &args, const QString &name)
{
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args[at + 1] : QString();
}

// Runs the task on this thread's event loop to its end; rethrows its failure.
template<typename T> T runToEnd(QCoro::Task<T> task)
{
    std::optional<T> value;
    std::exception_ptr failure;
    bool finished = false;
    QEventLoop loop;
    auto drive = [&]() -> QCoro::Task<> {
        try {
            value.emplace(co_await std::move(task));
        } catch (...) {
            failure = std::current_exception();
        }
        finished = true;
        loop.quit();
    };
    QCoro::Task<> driver = drive();
    if (!finished)
        loop.exec();
    if (failure)
        std::rethrow_exception(failure);
    return std::move(*value);
}

void runToEnd(QCoro::Task<> task)
{
    auto wrapped = [](QCoro::Task<> inner) -> QCoro::Task<bool> {
        co_await std::move(inner);
        co_return true;
    };
    runToEnd(wrapped(std::move(task)));
}

int command(const QStringList &args)
{
    const QString dir = option(args, QStringLiteral("--dir"));
    const QString profile = option(args, QStringLiteral("--profile"));
    const QString xtream = option(args, QStringLiteral("--xtream"));
    const QString m3u = option(args, QStringLiteral("--m3u"));
    if (dir.isEmpty() || profile.isEmpty() || xtream.isEmpty() == m3u.isEmpty())
        return usage();
    QTextStream out(stdout);
    try {
        requireValidProfileId(profile);
        const Credential credential = m3u.isEmpty()
            ? Credential::fromXtreamInput(
                xtream, option(args, QStringLiteral("--user")), option(args, QStringLiteral("--pass")))
            : Credential::m3uList(m3u);

        LocalStorageInitOptions init;
        init.appSupportDir = QDir(dir).absolutePath();
        init.secrets = std::make_shared<InMemorySecretService>(false);
        runToEnd(LocalStorage::init(init));
        LocalStorage storage;
        storage.setActiveProfileScope(profile);
        runToEnd(storage.saveCredential(credential, profile));
        const HiddenCategoryStore hidden(storage);
        const CatalogDiskStore store(init.appSupportDir);

        PlaylistRefreshHooks hooks;
        QString lastLabel;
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
            in.storage = &storage;
            changed = runToEnd(_refreshXtreamPlaylistCache(std::move(in)));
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
            if (runToEnd(refreshM3uPlaylistCache(std::move(in))))
                changed = {catalog_kind::live, catalog_kind::movies, catalog_kind::series};
        }

        for (const QString &kind : {catalog_kind::live, catalog_kind::movies, catalog_kind::series})
            out << kind << (changed.contains(kind) ? " changed" : " unchanged") << Qt::endl;
        out << "signature: " << PlaylistState(storage).getPlaylistContentSignature(profile).value_or(QString())
            << Qt::endl;
        out << "refreshed in " << timer.elapsed() << " ms, peak " << tool::peakMemoryKiB() << " KiB" << Qt::endl;
    } catch (const std::exception &error) {
        // Error texts carry no link or password.
        QTextStream(stderr) << "refresh failed: " << error.what() << "\n";
        LocalStorage::closeSharedStore();
        return 1;
    }
    LocalStorage::closeSharedStore();
    return 0;
}

} // namespace

ORVANEL_CATALOG_TOOL_COMMAND(
    refresh, "refresh --dir DIR --profile ID (--xtream BASE --user U --pass P | --m3u URL)", command);
