// Compiled by the build checks (CMakeLists.txt here), never linked: with no case defined it reaches
// a download through its title (kind, id and playlist), the one allowed way; each case names the
// download by a bare id and must be refused by the compiler.

#include "core/models/title_identity.h"
#include "core/offline/offline_download_repository.h"
#include "core/offline/offline_downloads.h"

#include <QString>

namespace orvanel {

void reachThroughTheDoor(const OfflineDownloadRepository &repository, OfflineDownloadsNotifier &notifier)
{
    const QString profile = QStringLiteral("p1");
    const qint64 id = 7;
#if defined(DOOR_CASE_REPOSITORY_GET)
    Q_UNUSED(notifier);
    auto read = repository.get(profile, id);
#elif defined(DOOR_CASE_REPOSITORY_REMOVE)
    Q_UNUSED(notifier);
    auto read = repository.remove(profile, id);
#elif defined(DOOR_CASE_NOTIFIER_REMOVE)
    Q_UNUSED(repository);
    auto read = notifier.removeDownload(id);
#elif defined(DOOR_CASE_NOTIFIER_CANCEL)
    Q_UNUSED(repository);
    auto read = notifier.cancelDownload(id);
#else
    // The control: the same stores, through the title.
    const TitleIdentity title {QStringLiteral("playlist"), TitleKind::movie, id};
    auto read = repository.get(profile, title);
    auto removal = repository.remove(profile, title);
    auto cancel = notifier.cancelDownload(title);
    auto remove = notifier.removeDownload(title);
#endif
}

} // namespace orvanel
