#include "core/offline/offline_downloads.h"

#include "core/utils/provider.h"

namespace orvanel {

void OfflineDownloadsNotifier::setState(QList<OfflineDownloadRecord> records)
{
    if (records == m_state)
        return;
    m_state = std::move(records);
    Q_EMIT changed();
}

OfflineDownloadsNotifier *offlineDownloadsProvider(Scope &scope)
{
    return scope.get<OfflineDownloadsNotifier>(
        QStringLiteral("offlineDownloadsProvider"), [](Scope &owner) { return new OfflineDownloadsNotifier(&owner); });
}

} // namespace orvanel
