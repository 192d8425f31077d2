#pragma once

// Computed providers and scopes. A provider publishes loading / data / error, keeps its
// previous data while it reloads or fails, drops the results of stale runs and retries
// through a retry policy. It recomputes when an input it watches signals a change; an
// input it only reads (plain call) does not trigger anything.

#include "core/utils/clock.h"
#include "core/utils/errors.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

// A provider failed because one it depends on failed: not retried.
class ProviderDependencyError : public AppException {
public:
    using AppException::AppException;
};

// Thrown by a computation that must stay loading (it has nothing to publish yet). With
// `withoutValue` the provider also lets go of the value it kept: that value belongs to what is
// being replaced (a catalog hidden while another one downloads), and no reader may use it.
struct StayLoading {
    bool withoutValue = false;
};

using RetryPolicy = std::function<std::optional<Millis>(int retryCount, const std::exception_ptr &)>;

class Scope;

class ProviderBase : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool loading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)

public:
    explicit ProviderBase(QObject *parent = nullptr, Clock &clock = Clock::system());

    bool isLoading() const { return m_loading; }
    bool hasError() const { return static_cast<bool>(m_error); }
    std::exception_ptr error() const { return m_error; }
    QString errorText() const;
    int generation() const { return m_generation; }
    // The catalog generation the published value was computed under (its scope's tag when its
    // run started); empty for a provider outside a scope or one that has published nothing.
    // Cards are stamped with it, not with the generation open when they are handed over.
    const QString &catalogTag() const { return m_valueTag; }
    // Whether a value is held (whatever its type).
    virtual bool holdsValue() const { return false; }

    // Recompute now (previous data stays visible while loading).
    void refresh();
    // While loading: lets go of the previous data and tells the readers, who then see loading
    // with no value. A settled provider keeps its value.
    virtual void forgetValue() { }
    // Recompute whenever `input` changes.
    void watch(ProviderBase *input);
    template<typename Sender, typename Signal> void watch(Sender *sender, Signal signal)
    {
        // One dependency however often it is declared, as for a provider input.
        connect(sender, signal, this, &ProviderBase::refresh, Qt::UniqueConnection);
    }

    void setRetryPolicy(RetryPolicy policy) { m_retry = std::move(policy); }
    // The policy every new provider starts with (the application installs appProviderRetry).
    static void setDefaultRetryPolicy(RetryPolicy policy);

Q_SIGNALS:
    void changed();

protected:
    // Runs one computation and stores its result through finishWithData / finishWithError.
    virtual QCoro::Task<> computeInto(int generation) = 0;
    // Called by computeInto of the subclass when its run finished.
    void finishWithData(int generation);
    void finishWithError(int generation, std::exception_ptr error);
    bool isCurrent(int generation) const { return generation == m_generation; }

private:
    friend class Scope;
    void start(bool isRetry);

    QPointer<Scope> m_tagScope;
    QString m_runTag;
    QString m_valueTag;
    Clock &m_clock;
    RetryPolicy m_retry;
    ClockTimer m_retryTimer;
    bool m_loading = false;
    std::exception_ptr m_error;
    int m_generation = 0;
    int m_retryCount = 0;
};

template<typename T> class ComputedProvider : public ProviderBase {
public:
    using Compute = std::function<QCoro::Task<T>()>;

    // Starts computing at once, like a provider read for the first time.
    explicit ComputedProvider(
        Compute compute, QObject *parent = nullptr, Clock &clock = Clock::system(), bool startNow = true)
        : ProviderBase(parent, clock), m_compute(std::move(compute))
    {
        if (startNow)
            refresh();
    }

    const std::optional<T> &value() const { return m_value; }
    bool hasValue() const { return m_value.has_value(); }
    bool holdsValue() const override { return m_value.has_value(); }
    void forgetValue() override
    {
        if (!isLoading() || !m_value)
            return;
        m_value.reset();
        Q_EMIT changed();
    }

protected:
    QCoro::Task<> computeInto(int generation) override
    {
        std::shared_ptr<bool> alive = m_aliveToken;
        try {
            // Made outside the co_await operand: g++ 12 can destroy such temporaries twice in a try.
            auto task = m_compute();
            T result = co_await std::move(task);
            if (!*alive || !isCurrent(generation))
                co_return;
            m_value = std::move(result);
            finishWithData(generation);
        } catch (const StayLoading &stay) {
            if (stay.withoutValue && *alive && isCurrent(generation))
                forgetValue();
        } catch (...) {
            if (*alive)
                finishWithError(generation, std::current_exception());
        }
    }

public:
    ~ComputedProvider() override { *m_aliveToken = false; }

private:
    Compute m_compute;
    std::optional<T> m_value;
    std::shared_ptr<bool> m_aliveToken = std::make_shared<bool>(true);
};

// Objects owned by one scope, created on first use and keyed by name (families add the
// family key to the name). Tests install overrides before first use.
class Scope : public QObject {
    Q_OBJECT

public:
    explicit Scope(QObject *parent = nullptr) : QObject(parent) { }

    template<typename T> T *get(const QString &key, const std::function<T *(Scope &)> &make)
    {
        if (auto it = m_objects.constFind(key); it != m_objects.constEnd() && it.value())
            return qobject_cast<T *>(it.value().data());
        T *object = make(*this);
        adopt(key, object);
        return object;
    }
    // Installs `object` under `key` (ownership passes to the scope).
    void override(const QString &key, QObject *object) { adopt(key, object); }
    bool contains(const QString &key) const { return m_objects.contains(key); }
    // The object under `key` when one exists (not created here), else null.
    QObject *find(const QString &key) const { return m_objects.value(key).data(); }
    // Forgets the object under `key` without destroying it: it stays a child of the scope,
    // so work still running on it ends safely, and the next read makes a new one.
    void forget(const QString &key) { m_objects.remove(key); }

    // What the scope's providers tag each run with: the catalog generation open when the run
    // starts (the catalog layer installs it). Empty until installed.
    void setCatalogTagSource(std::function<QString()> source) { m_tagSource = std::move(source); }
    QString catalogTag() const { return m_tagSource ? m_tagSource() : QString(); }

private:
    void adopt(const QString &key, QObject *object);

    QHash<QString, QPointer<QObject>> m_objects;
    std::function<QString()> m_tagSource;
};

// A computed provider kept in `scope` under `key`: ComputedProvider has no meta-object of its
// own, so the scope holds it as its base.
template<typename P>
P *scopedComputedProvider(Scope &scope, const QString &key, const std::function<P *(Scope &)> &make)
{
    return static_cast<P *>(
        scope.get<ProviderBase>(key, [&make](Scope &owner) -> ProviderBase * { return make(owner); }));
}

// Holds the profile scope: rebuilding it destroys every profile-scoped object, so the
// next reader gets fresh ones bound to the new profile or playlist.
class ScopeHolder : public QObject {
    Q_OBJECT

public:
    explicit ScopeHolder(QObject *parent = nullptr);
    Scope &current() { return *m_scope; }
    void rebuild();
    int generation() const { return m_generation; }

Q_SIGNALS:
    void rebuilt();

private:
    Scope *m_scope = nullptr;
    int m_generation = 0;
};

} // namespace orvanel
