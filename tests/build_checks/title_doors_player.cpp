// Compiled by the build checks (CMakeLists.txt here), never linked: with no case defined it casts a
// played download and decides its resume position through the doors that take the title's
// identity; each case hands a door a bare kind and id instead and must be refused by the compiler.

#include "core/models/title_identity.h"
#include "core/utils/clock.h"
#include "features/player/cast_download_source.h"
#include "features/player/player_notifier.h"

#include <QList>
#include <QString>
#include <QVariantMap>

namespace orvanel {

QCoro::Task<std::optional<QString>> castAndResume(Scope &scope, const QList<QVariantMap> &history, qint64 &resumeMs)
{
    TitleIdentity title;
    title.playlist = QStringLiteral("demo");
    title.kind = TitleKind::movie;
    title.id = 201;
    const QString name = QStringLiteral("Le Grand Voyage");
#if defined(DOOR_CASE_CAST_BARE_ID)
    Q_UNUSED(history);
    Q_UNUSED(resumeMs);
    Q_UNUSED(title);
    return castStreamForDownload(scope, QStringLiteral("movie"), qint64(201), QStringLiteral("mkv"));
#elif defined(DOOR_CASE_CAST_KIND_AND_ID)
    Q_UNUSED(history);
    Q_UNUSED(resumeMs);
    return castStreamForDownload(scope, title.kind, title.id, name, QStringLiteral("mkv"));
#elif defined(DOOR_CASE_RESUME_BARE_ID)
    resumeMs = resumeUnlessWatched(history, QStringLiteral("movie"), qint64(201), name, resumeMs);
    return castStreamForDownload(scope, title, name, QStringLiteral("mkv"));
#else
    // The control: both doors with the title's identity.
    resumeMs = resumeUnlessWatched(history, title, name, resumeMs);
    return castStreamForDownload(scope, title, name, QStringLiteral("mkv"), Clock::system());
#endif
}

} // namespace orvanel
