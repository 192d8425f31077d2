#pragma once

// The four rail sections under the hero: trending series, continue watching, the
// because-you-watched rails and the genre rails. Each watches its providers and publishes what
// it shows: "loading" (the loading bar, while its data first loads), "empty" (nothing at all)
// or "rail". Trending series and the title rows show the fresh value when it holds titles,
// else the copy stored for the profile.

#include "core/catalog_providers/selected_catalog_providers.h"
#include "core/media/history/continue_watching.h"
#include "core/media/history/history_title_match.h"
#include "core/offline/offline_download_record.h"
#include "core/offline/offline_playback_args.h"
#include "features/home/home_services.h"
#include "features/home/rails/home_title_list.h"
#include "shared/home/home_rail_sources.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

inline constexpr int kContinueWatchingCards = 15;
inline constexpr int kTrendingSeriesCards = 18;

// One history entry as a continue-watching card reads it, with the defaults of missing fields.
struct ContinueWatchingEntry {
    QString type = QStringLiteral("movie");
    qint64 id = 0;
    QString ext = QStringLiteral("mp4");
    QString name;
    std::optional<QString> poster;
    qint64 lastPositionMs = 0;
    double progress = 0.0;
    std::optional<qint64> seriesId;
    // The playlist the entry was watched under; none for an entry written before entries kept it.
    std::optional<QString> playlist;
};

ContinueWatchingEntry _continueWatchingEntry(const QVariantMap &entry);
// The progress as a whole percentage, cut (0.999 gives "99%").
QString _continueWatchingSubtitle(double progress);
// The player location of a card; every value percent-encoded, an unsafe extension as "mp4".
QString _continueWatchingRoute(const ContinueWatchingEntry &entry);
// What plays a card from a completed download of its title whose file is still there (none:
// the stream); the download pairs with the entry's title under the entry's own playlist
// (offlineDownloadPairsWith; an entry without one by its name), so another playlist's file under
// the same id never plays for it.
std::optional<OfflinePlaybackArgs> _continueWatchingOfflineArgs(
    const ContinueWatchingEntry &entry, const QList<OfflineDownloadRecord> &downloads);
QVariantMap _continueWatchingMenuTarget(const ContinueWatchingEntry &entry);
// The card's entry moved onto what the open catalog plays for it (`resolveHistoryEntry`): the
// copy's id, extension and name when it was found by name; none when the catalog holds no copy
// of the title. A series copy found by name has no episode yet (id 0).
std::optional<ContinueWatchingEntry> _continueWatchingPlayable(
    const ContinueWatchingEntry &entry, const std::optional<HistoryPlayItem> &item);
// The menu of a card that plays nothing here: no favourite, sending or casting, only removal.
QVariantMap _continueWatchingUnplayableMenuTarget(const ContinueWatchingEntry &entry);
// The visible entries, the copies of a title folded into one card (collapseContinueWatchingCards
// with the variant indexes of the open playlist `openPlaylist`), at most 15.
QList<QVariantMap> _continueWatchingEntries(const QList<QVariantMap> &history,
    const ContinueWatchingVariantIndex *movieIndex, const ContinueWatchingVariantIndex *seriesIndex,
    const std::optional<QString> &openPlaylist);
// The history entries a film or episode card stands for: those of its card
// (continueWatchingCards), never another playlist's entry under the same id.
QList<QVariantMap> _continueWatchingCardRemoval(const QVariantMap &card, const QList<QVariantMap> &history,
    const ContinueWatchingVariantIndex *movieIndex, const ContinueWatchingVariantIndex *seriesIndex,
    const std::optional<QString> &openPlaylist);

// The state the QML binds to, shared by the sections.
class HomeRailSection : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A base of the home sections")
    Q_PROPERTY(orvanel::HomeServices *services READ services WRITE setServices NOTIFY servicesChanged)
    // "loading", "empty" or "rail".
    Q_PROPERTY(QString state READ state NOTIFY stateChanged)

public:
    explicit HomeRailSection(QObject *parent = nullptr) : QObject(parent) { }

    HomeServices *services() const { return m_services; }
    void setServices(HomeServices *services);
    QString state() const { return m_state; }

    Q_INVOKABLE void hoverExit() const;

Q_SIGNALS:
    void servicesChanged();
    void stateChanged();

protected:
    virtual void connectInputs(Scope &scope) = 0;
    virtual void rebuild() = 0;
    void setState(const QString &state);
    void watchSignal(QObject *sender, const char *signal);
    void ambientFromPoster(const QString &poster) const;
    // A section whose rebuild makes many delegates: when a switch lets go of its inputs, it
    // shows nothing at once (`drop`, until the next rebuild) and rebuilds in a later turn.
    virtual bool rebuildsLaterOnASwitch() const { return false; }
    virtual void drop() { }

    QPointer<HomeServices> m_services;

private Q_SLOTS:
    void _rebuildNow();

private:
    QString m_state = QStringLiteral("loading");
    QList<QMetaObject::Connection> m_connections;
};

class ContinueWatchingSection : public HomeRailSection {
    Q_OBJECT
    QML_ELEMENT
    // {poster, name, subtitle, progress, isLive, menuTarget} per card.
    Q_PROPERTY(QVariantList cards READ cards NOTIFY cardsChanged)

public:
    // Its texts follow the application's language.
    explicit ContinueWatchingSection(QObject *parent = nullptr);

    QVariantList cards() const { return m_cards; }
    const QList<ContinueWatchingEntry> &entries() const { return m_entries; }

    // Pushes the player at the saved position on the open catalog's copy of the title (a show
    // found under another id opens its detail); a downloaded title plays its file. A title the
    // open catalog does not hold plays nothing: a message says so and offers its removal; while
    // the catalog cannot be read (its first load failed), a message says that and offers a retry.
    Q_INVOKABLE void play(int index) const;
    // Removes the entries the card stands for (_continueWatchingCardRemoval), then says so.
    Q_INVOKABLE void remove(int index);
    Q_INVOKABLE void hoverEnter(int index) const;
    // The card's poster failed to load: the history looks for another.
    Q_INVOKABLE void posterFailed(int index) const;

Q_SIGNALS:
    void cardsChanged();

protected:
    void connectInputs(Scope &scope) override;
    void rebuild() override;

private:
    void _removeCard(const QVariantMap &card);
    // A click on a card while the catalog could not be read: why it plays nothing, with a retry of
    // the failed load.
    void _sayCatalogFailed(const ContinueWatchingEntry &entry) const;
    static QCoro::Task<> removeEntry(
        QPointer<ContinueWatchingSection> self, QPointer<HomeServices> services, QVariantMap card);

    QList<ContinueWatchingEntry> m_entries;
    // The history entries of the cards, as stored.
    QList<QVariantMap> m_entryMaps;
    // Per entry: what it plays in the open catalog; none inside while the catalog has no copy
    // of the title; none outside while the catalog is not known yet.
    QList<std::optional<std::optional<ContinueWatchingEntry>>> m_playable;
    bool m_catalogWatched = false;
    // The open catalog's titles could not be read (its first load failed): the cards wait for
    // nothing and say so.
    bool m_catalogFailed = false;
    QVariantList m_cards;
    CardGeneration m_generation;
};

class TrendingSeriesSection : public HomeRailSection {
    Q_OBJECT
    QML_ELEMENT
    // {poster, name, menuTarget} per card.
    Q_PROPERTY(QVariantList cards READ cards NOTIFY cardsChanged)

public:
    explicit TrendingSeriesSection(QObject *parent = nullptr);

    QVariantList cards() const { return m_cards; }
    Q_INVOKABLE void open(int index) const;
    Q_INVOKABLE void hoverEnter(int index) const;

Q_SIGNALS:
    void cardsChanged();

protected:
    void connectInputs(Scope &scope) override;
    void rebuild() override;

private:
    HomeTitleList *m_list;
    QVariantList m_cards;
};

// The because-you-watched rails or the genre rails, from the installed rail sources.
class HomeTitleRowsSection : public HomeRailSection {
    Q_OBJECT
    QML_ELEMENT
    // "becauseYouWatched" or "genre".
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY kindChanged)
    // {title, list} per row.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)

public:
    explicit HomeTitleRowsSection(QObject *parent = nullptr) : HomeRailSection(parent) { }

    QString kind() const { return m_kind; }
    void setKind(const QString &kind);
    QVariantList rows() const { return m_rows; }

    // "Because you watched <title>", "Because you like <label> movies" or "… series"; a genre
    // rail's label in `contentLanguage`.
    static QString rowTitle(const QString &kind, const HomeTitleRow &row, const QString &contentLanguage);

Q_SIGNALS:
    void kindChanged();
    void rowsChanged();

protected:
    void connectInputs(Scope &scope) override;
    void rebuild() override;
    bool rebuildsLaterOnASwitch() const override { return true; }
    void drop() override;

private:
    QString m_kind = QStringLiteral("genre");
    QList<HomeTitleList *> m_lists;
    QVariantList m_rows;
};

} // namespace orvanel
