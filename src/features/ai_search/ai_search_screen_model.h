#pragma once

// The AI search screen's state: what the body shows for the notifier's state, the hits split
// into the movies and series sections, and the prompt bar's rules (the length cap, a submit
// ignored while a search runs, stop). The prompt's text itself stays in the field: leaving the
// screen loses it, while the search's state lives on in the notifier.

#include "ai_search_services.h"
#include "shared/widgets/movie_grid_model.h"
#include "shared/widgets/series/series_grid_model.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace orvanel {

class AiSearchNotifier;

namespace ai_search_grid {
inline constexpr double kMaxTileWidth = 200;
inline constexpr double kColumnSpacing = 14;
inline constexpr double kRowSpacing = 18;
inline constexpr double kAspectRatio = 0.52; // width : height
} // namespace ai_search_grid

class AiSearchScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvanel::AiSearchServices *services READ services WRITE setServices NOTIFY servicesChanged)
    // "idle", "loading", "results", "empty", "unavailable", "quotaMinute", "quotaDay" or "failed".
    Q_PROPERTY(QString status READ status NOTIFY stateChanged)
    // "understanding", "matching" or "refining" while loading; empty otherwise.
    Q_PROPERTY(QString phase READ phase NOTIFY stateChanged)
    Q_PROPERTY(bool loading READ isLoading NOTIFY stateChanged)
    Q_PROPERTY(bool hasHits READ hasHits NOTIFY stateChanged)
    Q_PROPERTY(orvanel::MovieGridModel *movies READ movies CONSTANT)
    Q_PROPERTY(orvanel::SeriesGridModel *series READ series CONSTANT)
    Q_PROPERTY(int maxPromptLength READ maxPromptLength CONSTANT)

public:
    static constexpr int kMaxPromptLength = 500;

    explicit AiSearchScreenModel(QObject *parent = nullptr);
    ~AiSearchScreenModel() override;

    AiSearchServices *services() const { return m_services; }
    void setServices(AiSearchServices *services);

    QString status() const { return m_status; }
    QString phase() const { return m_phase; }
    bool isLoading() const { return m_status == QLatin1String("loading"); }
    bool hasHits() const { return m_status == QLatin1String("results"); }
    MovieGridModel *movies() const { return m_movies; }
    SeriesGridModel *series() const { return m_series; }
    int maxPromptLength() const { return kMaxPromptLength; }

    // The text cut to the first 500 characters, never inside a surrogate pair; the same text
    // when it is short enough.
    Q_INVOKABLE static QString clampedPrompt(const QString &text);
    // Starts a search with the trimmed text. False (nothing happens) while a search runs or when
    // the text is blank.
    Q_INVOKABLE bool submit(const QString &text);
    // Stops the running search; the showcase comes back.
    Q_INVOKABLE void cancel();

    // The result grid's layout: tiles at most 200 wide sharing the width.
    Q_INVOKABLE static int columnsFor(double availableWidth);
    Q_INVOKABLE static double cellWidthFor(double availableWidth);
    Q_INVOKABLE static double cellHeightFor(double availableWidth);

Q_SIGNALS:
    void servicesChanged();
    void stateChanged();

private:
    void readState();

    QPointer<AiSearchServices> m_services;
    QPointer<AiSearchNotifier> m_notifier;
    QMetaObject::Connection m_connection;
    QString m_status = QStringLiteral("idle");
    QString m_phase;
    MovieGridModel *m_movies;
    SeriesGridModel *m_series;
};

} // namespace orvanel
