#pragma once

// Which title a record, a card or a job means, once it has left the catalog it was read from:
// the playlist it came from, its kind and its id. Ids name titles within one playlist only (two
// playlists reuse the same numbers for other films), so wherever titles of two playlists can
// meet (history, continue watching, downloads, card menus, per-id details, artwork jobs) they are
// compared as this value, never by the bare id.

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace orvanel {

struct Credential;

enum class TitleKind { movie, series, episode, live };

// How two identities compare. `unknown`: the kinds and ids agree but one side does not name its
// playlist (a record written before records carried one); the caller then decides by the title,
// as it did before.
enum class TitleMatch { same, different, unknown };

struct TitleIdentity {
    // playlistIdentity of the credential the title was read under; none when unknown.
    std::optional<QString> playlist;
    TitleKind kind = TitleKind::movie;
    std::int64_t id = 0;

    // The open credential's title of this kind and id; no playlist without a credential.
    static TitleIdentity of(const Credential *credential, TitleKind kind, std::int64_t id);

    bool hasPlaylist() const { return playlist && !playlist->isEmpty(); }
    // Whether this title belongs to the playlist named `open` (false when either is unknown).
    bool isOf(const std::optional<QString> &open) const;

    // A text that names the title wholly: "<kind letter><id>@<playlist>", or "<kind letter><id>"
    // without a playlist. Used as a key where titles of several playlists share one list.
    QString key() const;

    bool operator==(const TitleIdentity &) const = default;
};

TitleMatch compareTitles(const TitleIdentity &a, const TitleIdentity &b);
// Same: true; different: false; unknown (a record that names no playlist): what `byTitle` says.
bool sameTitleElse(TitleMatch match, const std::function<bool()> &byTitle);

// The kind's storage text ("movie", "series", "episode", "live") and back; unknown text: none.
QString titleKindText(TitleKind kind);
std::optional<TitleKind> titleKindFromText(const QString &text);

} // namespace orvanel
