/*
 * Builds title identities, compares them and turns them into text. compareTitles gives a three-way
 * answer, and sameTitleElse reduces it to yes or no, asking the caller's title check only when the
 * ids alone cannot decide.
 */
#include "core/models/title_identity.h"

#include "core/models/credential.h"
#include "core/models/playlist_identity.h"

namespace orvanel {

namespace {

QChar kindLetter(TitleKind kind)
{
    switch (kind) {
    case TitleKind::movie:
        return u'm';
    case TitleKind::series:
        return u's';
    case TitleKind::episode:
        return u'e';
    case TitleKind::live:
        return u'l';
    }
    return u'?';
}

} // namespace

TitleIdentity TitleIdentity::of(const Credential *credential, TitleKind kind, std::int64_t id)
{
    TitleIdentity identity;
    if (credential)
        identity.playlist = playlistIdentity(*credential);
    identity.kind = kind;
    identity.id = id;
    return identity;
}

bool TitleIdentity::isOf(const std::optional<QString> &open) const
{
    return hasPlaylist() && open && !open->isEmpty() && *playlist == *open;
}

QString TitleIdentity::key() const
{
    // Movie 42 gives "m42", with "@" and the digest added when the playlist is known.
    QString text = kindLetter(kind) + QString::number(id);
    if (hasPlaylist())
        text += u'@' + *playlist;
    return text;
}

TitleMatch compareTitles(const TitleIdentity &a, const TitleIdentity &b)
{
    // Checked before the playlists, so movie 5 and series 5 differ even when neither names one.
    if (a.kind != b.kind || a.id != b.id)
        return TitleMatch::different;
    if (!a.hasPlaylist() || !b.hasPlaylist())
        return TitleMatch::unknown;
    return *a.playlist == *b.playlist ? TitleMatch::same : TitleMatch::different;
}

bool sameTitleElse(TitleMatch match, const std::function<bool()> &byTitle)
{
    switch (match) {
    case TitleMatch::same:
        return true;
    case TitleMatch::different:
        return false;
    case TitleMatch::unknown:
        break;
    }
    // `byTitle` must hold a callable whenever the match can be unknown: calling an empty
    // std::function throws.
    return byTitle();
}

QString titleKindText(TitleKind kind)
{
    switch (kind) {
    case TitleKind::movie:
        return QStringLiteral("movie");
    case TitleKind::series:
        return QStringLiteral("series");
    case TitleKind::episode:
        return QStringLiteral("episode");
    case TitleKind::live:
        return QStringLiteral("live");
    }
    return {};
}

std::optional<TitleKind> titleKindFromText(const QString &text)
{
    // Matching through titleKindText keeps both directions in step, but a new kind must be added
    // to this list too. The comparison is case-sensitive.
    for (const TitleKind kind : {TitleKind::movie, TitleKind::series, TitleKind::episode, TitleKind::live}) {
        if (text == titleKindText(kind))
            return kind;
    }
    return std::nullopt;
}

} // namespace orvanel
