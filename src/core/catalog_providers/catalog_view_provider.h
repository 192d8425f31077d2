#pragma once

// The machinery under the catalog view providers. Unlike a plain ComputedProvider, whose inputs
// are fixed when it is made, a view chooses its inputs run by run: a run that is served by the
// disk file never looks at the preferences, so a change of those must not rebuild it. Each run
// gets a `ViewRun`; what it watches through it is connected for that run only and dropped when
// the next run starts.

#include "core/utils/provider.h"
#include "core/utils/signal_wait.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <exception>
#include <functional>
#include <utility>

#include <qcoro/qcorotask.h>

namespace orvanel {

// The connections of one provider's current run.
class ViewDependencies : public QObject {
    Q_OBJECT

public:
    explicit ViewDependencies(ProviderBase *owner) : QObject(owner), m_owner(owner) { }

    // Drops every connection of the previous run.
    void beginRun(int generation);
    int generation() const { return m_generation; }
    ProviderBase *owner() const { return m_owner; }

    // Refreshes the owner on every emission of `signal` while `generation` is the current run.
    template<typename Sender, typename Signal> void watch(int generation, Sender *sender, Signal signal)
    {
        if (!sender || !accepts(generation, sender))
            return;
        m_connections.append(QObject::connect(sender, signal, this, [this] { m_owner->refresh(); }));
    }
    // Refreshes the owner when `input` starts a new computation; its finishing is awaited by the
    // run itself, so it does not start the owner over.
    void watchProvider(int generation, ProviderBase *input);

    // Where the current run took its value from (diagnostics); a stale run cannot change it.
    void setSource(int generation, const QString &source);
    const QString &source() const { return m_source; }

private:
    bool accepts(int generation, const QObject *sender);

    ProviderBase *m_owner;
    int m_generation = -1;
    QSet<const QObject *> m_watched;
    QList<QMetaObject::Connection> m_connections;
    QString m_source;
};

// What one run of a view may do with its provider: watch inputs and tell whether it is stale.
class ViewRun {
public:
    ViewRun(ViewDependencies *dependencies, int generation) : m_dependencies(dependencies), m_generation(generation) { }

    template<typename Sender, typename Signal> void watch(Sender *sender, Signal signal) const
    {
        if (m_dependencies)
            m_dependencies->watch(m_generation, sender, signal);
    }
    void watchProvider(ProviderBase *input) const
    {
        if (m_dependencies)
            m_dependencies->watchProvider(m_generation, input);
    }
    void setSource(const QString &source) const
    {
        if (m_dependencies)
            m_dependencies->setSource(m_generation, source);
    }
    // Whether a newer run has started since (the result of this one will be dropped).
    bool isStale() const { return !m_dependencies || m_dependencies->owner()->generation() != m_generation; }
    // The provider of this run lets go of its previous value (see ProviderBase::forgetValue).
    void forgetOwnerValue() const
    {
        if (!isStale())
            m_dependencies->owner()->forgetValue();
    }

private:
    QPointer<ViewDependencies> m_dependencies;
    int m_generation;
};

template<typename T> class CatalogViewProvider : public ComputedProvider<T> {
public:
    using Build = std::function<QCoro::Task<T>(ViewRun run)>;

    explicit CatalogViewProvider(Build build, QObject *parent = nullptr)
        : ComputedProvider<T>([this]() { return startRun(); }, parent, Clock::system(), /*startNow=*/false),
          m_build(std::move(build)),
          m_dependencies(new ViewDependencies(this))
    {
        this->refresh();
    }

    // Where the last finished run took its value from ("file", "cache", "inline", "gate", ...).
    QString source() const { return m_dependencies->source(); }

private:
    QCoro::Task<T> startRun()
    {
        const int generation = this->generation();
        m_dependencies->beginRun(generation);
        return m_build(ViewRun(m_dependencies, generation));
    }

    Build m_build;
    ViewDependencies *m_dependencies;
};

// The view under `key` in `scope`, made with `build` on first use. (A class template has no
// meta-object of its own, so the scope keeps it as its base.)
template<typename T>
CatalogViewProvider<T> *scopedView(Scope &scope, const QString &key, typename CatalogViewProvider<T>::Build build)
{
    ProviderBase *provider = scope.get<ProviderBase>(
        key, [&build](Scope &owner) -> ProviderBase * { return new CatalogViewProvider<T>(std::move(build), &owner); });
    return static_cast<CatalogViewProvider<T> *>(provider);
}

// The provider's next settled value: waits while it loads (for ever when it never completes)
// and rethrows the error it published. A provider destroyed meanwhile (its scope was disposed)
// ends the wait with OperationCancelled.
template<typename T> QCoro::Task<T> awaitProviderValue(ComputedProvider<T> *provider)
{
    const QPointer<ProviderBase> alive(provider);
    while (provider->isLoading()) {
        SignalWait changed = nextSignal(provider, &ProviderBase::changed);
        co_await changed;
        if (!alive)
            throw OperationCancelled();
    }
    if (provider->hasError())
        std::rethrow_exception(provider->error());
    co_return static_cast<const T &>(*provider->value()); // a copy: QCoro moves from lvalues
}

// Watches `provider` for this run and awaits its value. While the input is loading with no
// value (it let go of another profile's or another playlist's), and when it failed with no value
// (the new playlist's first load failed), the run's provider lets go of the value it made from it
// too.
template<typename T> QCoro::Task<T> watchProviderValue(ViewRun run, ComputedProvider<T> *provider)
{
    run.watchProvider(provider);
    const QPointer<ProviderBase> alive(provider);
    while (provider->isLoading()) {
        if (!provider->hasValue())
            run.forgetOwnerValue();
        SignalWait changed = nextSignal(provider, &ProviderBase::changed);
        co_await changed;
        if (!alive)
            throw OperationCancelled();
    }
    if (provider->hasError()) {
        if (!provider->hasValue())
            run.forgetOwnerValue();
        std::rethrow_exception(provider->error());
    }
    co_return static_cast<const T &>(*provider->value()); // a copy: QCoro moves from lvalues
}

} // namespace orvanel
