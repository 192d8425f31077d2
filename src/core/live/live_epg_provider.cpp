/*
 * Fetches the short guide of a live channel and decides when it is fetched again. Each channel has
 * one member in the scope whose value comes from shortEpg, which checks the setting, the
 * credential and the service before it queues a request through LiveEpgRequests. That object
 * passes requests through a gate, drops answers that belong to an earlier epoch, and holds one
 * expiry timer per channel. A fired timer, or the views being shown again, leads back to
 * refreshMember, which refreshes the member if it exists.
 */
#include "core/live/live_epg_provider.h"

#include "core/api/xtream_service.h"
#include "core/live/epg_time.h"
#include "core/models/credential_notifier.h"
#include "core/preferences/preference_notifiers.h"
#include "core/utils/error_words.h"
#include "core/utils/errors.h"

#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>

namespace orvanel {

Q_LOGGING_CATEGORY(lcLiveEpg, "orvanel.live.epg", QtInfoMsg)

namespace {

// Making and finding a member both build the key here, so they cannot drift apart: stream 42 gives
// "shortEpgForStreamProvider|42".
QString memberKey(std::int64_t streamId)
{
    return live_provider_keys::shortEpgForStream + QLatin1Char('|') + QString::number(streamId);
}

QCoro::Task<QList<ShortEpgListing>> shortEpg(QPointer<Scope> scope, std::int64_t streamId, ViewRun run)
{
    if (!scope)
        co_return QList<ShortEpgListing> {};
    EpgVisibleForLiveNotifier *visible = epgVisibleForLiveProvider(*scope);
    // Each source is watched before its value is tested, so a run that ends early with an empty
    // list is still tied to the change that could give it a guide.
    run.watch(visible, &StateNotifier::changed);
    if (!visible->state())
        co_return QList<ShortEpgListing> {};
    CredentialNotifier *credential = credentialProvider(*scope);
    run.watch(credential, &CredentialNotifier::changed);
    if (credential->isM3u())
        co_return QList<ShortEpgListing> {};
    XtreamServiceNotifier *services = xtreamServiceProvider(*scope);
    run.watch(services, &XtreamServiceNotifier::changed);
    const std::shared_ptr<const XtreamService> service = services->service();
    if (!service)
        co_return QList<ShortEpgListing> {};

    LiveEpgRequests *requests = liveEpgRequestsProvider(*scope);
    QList<ShortEpgListing> listings;
    bool failed = false;
    try {
        // The request holds its own reference to the service, which may be replaced while the
        // request waits for a slot.
        LiveEpgRequests::Request request = [service, streamId] { return service->getShortEpg(streamId); };
        auto fetched = requests->run(streamId, std::move(request));
        listings = co_await std::move(fetched);
    } catch (const OperationCancelled &) {
        // Giving up is not an answer: returning an empty list here would look like a channel
        // without a guide.
        throw StayLoading {};
    } catch (const std::exception &error) {
        // Never the message: a request error could carry the signed query of the provider.
        qCInfo(lcLiveEpg).noquote() << "[LIVE] short guide unavailable for" << streamId << "-"
                                    << errorKindForLog(error);
        failed = true;
    }
    // A stale run must not reach scheduleExpiry, where it would replace the timer set by a newer
    // run.
    if (failed || run.isStale())
        co_return QList<ShortEpgListing> {};
    requests->scheduleExpiry(streamId, listings);
    co_return listings;
}

} // namespace

LiveEpgRequests::LiveEpgRequests(Scope &scope, Clock &clock, QObject *parent)
    : QObject(parent), m_scope(&scope), m_clock(&clock)
{
}

QCoro::Task<QList<ShortEpgListing>> LiveEpgRequests::run(std::int64_t streamId, Request request)
{
    QPointer<LiveEpgRequests> self(this);
    // Compared again after each wait. The epoch moves on at every hide, so a request begun before
    // a hide is recognised even if the views are shown again by then, which m_active alone would
    // not tell.
    const int epoch = m_epoch;
    if (!m_active) {
        m_givenUp.insert(streamId);
        throw OperationCancelled();
    }
    // The gate outlives this object while a request still holds one of its slots.
    const std::shared_ptr<AsyncGate> gate = m_gate;
    AsyncGate::Slot slot = co_await gate->acquire();
    if (!self)
        throw OperationCancelled();
    if (epoch != m_epoch) {
        m_givenUp.insert(streamId);
        throw OperationCancelled();
    }
    ++m_inFlight;
    QList<ShortEpgListing> listings;
    std::exception_ptr failure;
    try {
        auto fetched = request();
        listings = co_await std::move(fetched);
    } catch (...) {
        // Held back rather than passed on at once, so that the count and the slot are settled for
        // failures too. A failure from an earlier epoch then ends as a cancellation.
        failure = std::current_exception();
    }
    // The object may have been destroyed during the wait, so no member may be touched before this
    // test.
    if (!self)
        throw OperationCancelled();
    --m_inFlight;
    slot.release();
    if (epoch != m_epoch) {
        m_givenUp.insert(streamId);
        throw OperationCancelled();
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return listings;
}

void LiveEpgRequests::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    if (!active) {
        ++m_epoch;
        return;
    }
    // The set is emptied before the loop, since a refresh may lead to run, which can insert into
    // m_givenUp. m_active is already true here, so these new requests are let through.
    const QSet<std::int64_t> givenUp = std::exchange(m_givenUp, {});
    for (const std::int64_t streamId : givenUp)
        refreshMember(streamId);
}

void LiveEpgRequests::scheduleExpiry(std::int64_t streamId, const QList<ShortEpgListing> &listings)
{
    // The old timer goes first, even when the new list is empty or its end time cannot be read;
    // otherwise it would fire for listings that were replaced.
    m_expiries.remove(streamId);
    if (listings.isEmpty())
        return;
    const auto end = parseProgramTime(listings.first().end);
    if (!end)
        return;
    // With an end at 20:30 and the clock at 20:10 the delay is 1,200,000 ms. An end at 20:05 gives
    // a negative rest, so kEndedRetry applies and a provider that keeps sending an ended listing
    // is not asked in a tight loop.
    const qint64 left = m_clock->now().msecsTo(*end);
    const Millis delay = left > 0 ? Millis(left) : kEndedRetry;
    auto timer = std::make_shared<ClockTimer>(*m_clock);
    QPointer<LiveEpgRequests> self(this);
    timer->start(delay, [self, streamId] {
        if (!self)
            return;
        // The timer is dropped after its callback returns: keep it alive until then.
        const auto keep = self->m_expiries.take(streamId);
        self->refreshMember(streamId);
    });
    m_expiries.insert(streamId, std::move(timer));
}

void LiveEpgRequests::refreshMember(std::int64_t streamId)
{
    // Looks up without creating, so a channel that has no member causes no request.
    if (ShortEpgProvider *member = existingShortEpgForStream(*m_scope, streamId))
        member->refresh();
}

LiveEpgRequests *liveEpgRequestsProvider(Scope &scope, Clock &clock)
{
    return scope.get<LiveEpgRequests>(live_provider_keys::liveEpgRequests,
        [&clock](Scope &owner) { return new LiveEpgRequests(owner, clock, &owner); });
}

ShortEpgProvider *shortEpgForStreamProvider(Scope &scope, std::int64_t streamId)
{
    QPointer<Scope> guarded(&scope);
    return scopedView<QList<ShortEpgListing>>(
        scope, memberKey(streamId), [guarded, streamId](ViewRun run) { return shortEpg(guarded, streamId, run); });
}

ShortEpgProvider *existingShortEpgForStream(Scope &scope, std::int64_t streamId)
{
    // A missing key gives null through both casts. The static cast relies on keys of this form
    // being used for ShortEpgProvider members alone.
    return static_cast<ShortEpgProvider *>(qobject_cast<ProviderBase *>(scope.find(memberKey(streamId))));
}

} // namespace orvanel
