/*
 * Turns the search notifier's state into a status word, a phase word and two grids of hits that
 * QML can bind to. readState derives all of them, on each change the notifier signals and once
 * after the services are replaced. submit and cancel just forward to the notifier, so their
 * visible effect comes back through that signal. The column and cell functions work out the grid
 * layout from the available width alone.
 */
#include "ai_search_screen_model.h"

#include "ai_search_services.h"
#include "core/ai_search/ai_search_notifier.h"
#include "core/utils/async.h"

#include <QtMath>

#include <algorithm>

namespace orvanel {

namespace {

QString phaseKey(AiSearchPhase phase)
{
    switch (phase) {
    case AiSearchPhase::understanding:
        return QStringLiteral("understanding");
    case AiSearchPhase::matching:
        return QStringLiteral("matching");
    case AiSearchPhase::refining:
        return QStringLiteral("refining");
    }
    // Reached for a value outside the listed phases; the switch has no default.
    return QStringLiteral("understanding");
}

QString failureKey(const AiSearchFailure &failure)
{
    switch (failure.kind) {
    case AiSearchFailureKind::unavailable:
        return QStringLiteral("unavailable");
    case AiSearchFailureKind::quota:
        // A quota scope other than minute is reported as the daily one.
        return failure.scope == AiQuotaScope::minute ? QStringLiteral("quotaMinute") : QStringLiteral("quotaDay");
    case AiSearchFailureKind::generic:
        break;
    }
    return QStringLiteral("failed");
}

} // namespace

AiSearchScreenModel::AiSearchScreenModel(QObject *parent)
    : QObject(parent), m_movies(new MovieGridModel(this)), m_series(new SeriesGridModel(this))
{
}

AiSearchScreenModel::~AiSearchScreenModel() = default;

void AiSearchScreenModel::setServices(AiSearchServices *services)
{
    if (m_services == services)
        return;
    m_services = services;
    // The old notifier is disconnected before the new one is taken, otherwise both would drive
    // readState. With null services m_notifier becomes null too, and readState then falls back to
    // idle and empties the grids.
    QObject::disconnect(m_connection);
    m_notifier = services ? services->notifier() : nullptr;
    if (m_notifier)
        m_connection = connect(m_notifier, &AiSearchNotifier::stateChanged, this, &AiSearchScreenModel::readState);
    Q_EMIT servicesChanged();
    readState();
}

void AiSearchScreenModel::readState()
{
    // These defaults stand when there is no notifier or when its state matches none of the cases
    // below.
    QString status = QStringLiteral("idle");
    QString phase;
    QList<Movie> movies;
    QList<Series> series;
    if (m_notifier) {
        const AiSearchState &state = m_notifier->state();
        if (const auto *loading = std::get_if<AiSearchLoading>(&state)) {
            status = QStringLiteral("loading");
            phase = phaseKey(loading->phase);
        } else if (const auto *data = std::get_if<AiSearchData>(&state)) {
            for (const AiSearchHit &hit : data->hits) {
                if (const auto *movie = std::get_if<AiMovieHit>(&hit))
                    movies.append(movie->movie);
                else if (const auto *show = std::get_if<AiSeriesHit>(&hit))
                    series.append(show->series);
            }
            // A finished search is "empty" when neither list got a hit; one hit of either kind
            // makes it "results".
            status = movies.isEmpty() && series.isEmpty() ? QStringLiteral("empty") : QStringLiteral("results");
        } else if (const auto *failure = std::get_if<AiSearchFailure>(&state)) {
            status = failureKey(*failure);
        }
    }
    // The grids keep the last results while a new search runs; they are shown only with hits.
    // Their titles are the catalog generation's the search ran under, and open only in it.
    if (status == QLatin1String("results") || status == QLatin1String("empty")) {
        // Both statuses are set inside the notifier check above, so m_notifier is not null here.
        // The generation goes in before the cards that belong to it.
        const CardGeneration generation = CardGeneration::of(m_notifier->catalogKey());
        m_movies->setGeneration(generation);
        m_series->setGeneration(generation);
        m_movies->setMovies(movies);
        m_series->setSeries(series);
    } else if (status == QLatin1String("idle")) {
        // Another generation (or a cancelled search): nothing of the old results stays behind.
        m_movies->setMovies({});
        m_series->setSeries({});
    }
    // The grids are already updated at this point, so new hits under an unchanged status reach the
    // view through the grid models, without stateChanged.
    if (status == m_status && phase == m_phase)
        return;
    m_status = status;
    m_phase = phase;
    Q_EMIT stateChanged();
}

QString AiSearchScreenModel::clampedPrompt(const QString &text)
{
    if (text.size() <= kMaxPromptLength)
        return text;
    qsizetype end = kMaxPromptLength;
    // If unit 499 is the first half of a surrogate pair, the cut moves back one and 499 units
    // remain, not 500.
    if (text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end);
}

bool AiSearchScreenModel::submit(const QString &text)
{
    if (!m_notifier || isLoading())
        return false;
    const QString prompt = text.trimmed();
    if (prompt.isEmpty())
        return false;
    // The search runs on by itself: true means it was started, and its outcome arrives later
    // through readState.
    runDetached(m_notifier->search(prompt), QStringLiteral("ai_search_screen"));
    return true;
}

void AiSearchScreenModel::cancel()
{
    if (m_notifier)
        m_notifier->cancel();
}

int AiSearchScreenModel::columnsFor(double availableWidth)
{
    using namespace ai_search_grid;
    // Written as a negation so that NaN is caught along with zero and negative widths.
    if (!(availableWidth > 0))
        return 1;
    // One spacing is added to the width because n tiles have n - 1 gaps. A width of 1000 gives
    // 1014 / 214 = 4.74, so 5 columns; 200 gives exactly 1 and 201 already 2. Rounding up is what
    // keeps a tile from exceeding kMaxTileWidth.
    return std::max(1, static_cast<int>(qCeil((availableWidth + kColumnSpacing) / (kMaxTileWidth + kColumnSpacing))));
}

double AiSearchScreenModel::cellWidthFor(double availableWidth)
{
    using namespace ai_search_grid;
    if (!(availableWidth > 0))
        return 0;
    const int columns = columnsFor(availableWidth);
    // At 1000 wide, 5 columns leave 1000 - 4 * 14 = 944, so 188.8 per tile; cellHeightFor turns
    // that into about 363.
    return std::max(0.0, (availableWidth - (columns - 1) * kColumnSpacing) / columns);
}

double AiSearchScreenModel::cellHeightFor(double availableWidth)
{
    return cellWidthFor(availableWidth) / ai_search_grid::kAspectRatio;
}

} // namespace orvanel
