#pragma once

// The hero banner: which titles the hero shows (matched trending movies, else their stored
// copy, else TMDB trending movies), what its buttons do, and whether the carousel may show yet
// (its first backdrops in the image cache, unless this profile's session already put them
// there or the list is the stored one).

#include "features/home/hero/home_hero_item.h"
#include "features/home/rails/home_rails.h"

#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

struct MatchedTrendingMovie;
struct TmdbMovie;

inline constexpr int kHeroMatchedItems = 18;
inline constexpr int kHeroTmdbItems = 8;
inline constexpr int kHeroBackdropsPrecached = 5;

// The player location of a hero movie: every value percent-encoded, an extension that is
// missing or not 1-8 letters and digits as "mp4".
QString _playHomeHeroMovieLocation(const Movie &movie, const std::optional<QString> &posterUrl, qint64 resumeMs);

class HomeHeroBanner : public HomeRailSection {
    Q_OBJECT
    QML_ELEMENT
    // The item the banner precaches images for (its window paces the frames).
    Q_PROPERTY(QQuickItem *context READ context WRITE setContext NOTIFY contextChanged)
    // State: "loading" (the frame with its ring), "frame" (the frame without it), "none" (no
    // hero: the 90 px top padding) or "hero" (the slides, shown once `ready`).
    // {id, title, overview, rating, ratingLabel, backdropUrl, posterUrl, paletteUrl, isPreparing,
    //  chips, compactChips} per slide; chips are {label, highlighted}.
    Q_PROPERTY(QVariantList items READ items NOTIFY itemsChanged)
    Q_PROPERTY(QString key READ key NOTIFY itemsChanged)
    Q_PROPERTY(bool ready READ isReady NOTIFY readyChanged)

public:
    explicit HomeHeroBanner(QObject *parent = nullptr) : HomeRailSection(parent) { }

    QQuickItem *context() const { return m_context; }
    void setContext(QQuickItem *context);
    QVariantList items() const { return m_itemMaps; }
    QString key() const { return m_key; }
    bool isReady() const { return m_ready; }
    const QList<HomeHeroItem> &heroItems() const { return m_items; }

    // The slide's Watch button, and its Details button or a click on the slide.
    Q_INVOKABLE void play(int index) const;
    Q_INVOKABLE void details(int index) const;

Q_SIGNALS:
    void contextChanged();
    void itemsChanged();
    void readyChanged();

protected:
    void connectInputs(Scope &scope) override;
    void rebuild() override;

private:
    void showHero(QList<HomeHeroItem> items, const QString &key, bool precached);
    void clearHero(const QString &state);
    void buildMatched(const QList<MatchedTrendingMovie> &list, bool fromCache);
    void buildFallback();
    void buildTmdb();
    void onHeroAction() const;
    void setReady(bool ready);
    static QCoro::Task<> precache(QPointer<HomeHeroBanner> self, int generation, QStringList urls);

    QPointer<QQuickItem> m_context;
    QList<HomeHeroItem> m_items;
    QVariantList m_itemMaps;
    QString m_key;
    bool m_ready = false;
    int m_generation = 0;
};

} // namespace orvanel
