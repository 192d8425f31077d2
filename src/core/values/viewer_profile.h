#pragma once

// A local viewer profile: one person's view of the application (its playlist, favourites,
// history, hidden categories and per-profile settings). Stored as a JSON list.

#include "core/utils/json.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace orvanel {

struct ViewerProfile {
    QString id; // UUID text made by newId
    QString name = QStringLiteral("Profile");
    std::int64_t accentColor = 0xffe57373; // ARGB
    QString emoji = QStringLiteral("a01"); // avatar id
    std::optional<QString> remoteId; // the linked account profile
    bool remoteHasCredentials = false;

    // {"id", "name", "accentColor", "emoji", "remoteId" (null when none), "remoteHasCredentials"}
    void writeJson(json::Writer &writer) const;
    QByteArray toJson() const;
    static ViewerProfile fromJson(const json::Value &map);

    // `name` and `emoji` stay when absent; `remoteId` stays only when `keepRemoteId` (an
    // explicit none unlinks the profile); `remoteHasCredentials` always takes the given value.
    struct Changes {
        std::optional<QString> name;
        std::optional<QString> emoji;
        std::optional<std::optional<QString>> remoteId; // outer none: keep
        bool remoteHasCredentials = false;
    };
    ViewerProfile copyWith(const Changes &changes) const;

    static QByteArray listToJsonString(const QList<ViewerProfile> &profiles);
    // Never fails: anything undecodable gives an empty list; elements without an id are dropped.
    static QList<ViewerProfile> listFromJsonString(const std::optional<QString> &text);
    // A random version-4 UUID in its 36-character form.
    static QString newId();

    bool operator==(const ViewerProfile &) const = default;
};

// "assets/profile_avatars/" + trimmed id + ".webp"
QString profileAvatarAssetPath(const QString &avatarId);
// True for the twelve built-in avatar ids "a01".."a12" (spaces around allowed).
bool isGeneratedProfileAvatar(const std::optional<QString> &value);

} // namespace orvanel
