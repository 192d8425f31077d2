#pragma once

// What plays: the one published record of the player, replaced on every change.

#include "features/player/engine/playback_engine.h"

#include <QList>
#include <QMetaType>
#include <QPointer>
#include <QString>

#include <optional>

namespace orvanel {

namespace player_types {
inline const QString live = QStringLiteral("live");
inline const QString movie = QStringLiteral("movie");
inline const QString series = QStringLiteral("series");
} // namespace player_types

// One playable variant of a title.
struct PlaybackSourceOption {
    qint64 streamId = 0; // for series options: the series id of the variant
    QString name;
    QString ext;
    QString url; // empty for series options and for an M3U item without a direct URL
    QString quality = QStringLiteral("Auto");
    QString languageLabel;
    bool isBackup = false;

    bool operator==(const PlaybackSourceOption &) const = default;
};

class PlayerState {
public:
    // A negative `selectedSourceIndex` is stored as 0.
    PlayerState(PlaybackEngine *engine, QString type, qint64 streamId, QString ext, QString title,
        std::optional<QString> poster, QString url, std::optional<qint64> seriesId,
        QList<PlaybackSourceOption> sourceOptions, int selectedSourceIndex);

    // The engine that plays this state; owned by the notifier.
    PlaybackEngine *engine() const { return m_engine.data(); }
    const QString &type() const { return m_type; } // "live", "movie" or "series"
    qint64 streamId() const { return m_streamId; } // the episode id for "series"
    const QString &ext() const { return m_ext; }
    const QString &title() const { return m_title; }
    const std::optional<QString> &poster() const { return m_poster; }
    // The URL handed to the engine. It may carry the provider's password: never log or show it.
    const QString &url() const { return m_url; }
    const std::optional<qint64> &seriesId() const { return m_seriesId; }
    const QList<PlaybackSourceOption> &sourceOptions() const { return m_sourceOptions; }
    int selectedSourceIndex() const { return m_selectedSourceIndex; }

    bool isLive() const { return m_type == player_types::live; }

    // The only partial update: new options and index, every other field kept.
    PlayerState copyWith(QList<PlaybackSourceOption> sourceOptions, int selectedSourceIndex) const;

    bool operator==(const PlayerState &) const = default;

private:
    QPointer<PlaybackEngine> m_engine;
    QString m_type;
    qint64 m_streamId;
    QString m_ext;
    QString m_title;
    std::optional<QString> m_poster;
    QString m_url;
    std::optional<qint64> m_seriesId;
    QList<PlaybackSourceOption> m_sourceOptions;
    int m_selectedSourceIndex;
};

} // namespace orvanel
