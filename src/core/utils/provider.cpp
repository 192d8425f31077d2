#include "core/utils/provider.h"

#include "core/utils/async.h"
#include "core/utils/provider_retry.h"

namespace orvanel {

namespace {
RetryPolicy &defaultRetryPolicy()
{
    static RetryPolicy policy = appProviderRetry;
    return policy;
}
} // namespace

ProviderBase::ProviderBase(QObject *parent, Clock &clock)
    : QObject(parent), m_clock(clock), m_retry(defaultRetryPolicy()), m_retryTimer(clock)
{
}

void ProviderBase::setDefaultRetryPolicy(RetryPolicy policy)
{
    defaultRetryPolicy() = std::move(policy);
}

QString ProviderBase::errorText() const
{
    return m_error ? exceptionText(m_error) : QString();
}

void ProviderBase::refresh()
{
    m_retryTimer.stop();
    m_retryCount = 0;
    start(false);
}

void ProviderBase::watch(ProviderBase *input)
{
    // One dependency, however often it is declared: a computation that watches an input from
    // inside its run would otherwise add a connection per run, and every change of the input
    // would start as many runs, each adding another.
    connect(input, &ProviderBase::changed, this, &ProviderBase::refresh, Qt::UniqueConnection);
}

void ProviderBase::start(bool isRetry)
{
    Q_UNUSED(isRetry);
    const int generation = ++m_generation;
    m_runTag = m_tagScope ? m_tagScope->catalogTag() : QString();
    const bool wasLoading = m_loading;
    m_loading = true;
    if (!wasLoading)
        Q_EMIT changed();
    // The run owns itself; results of older generations are dropped by isCurrent().
    runDetached(computeInto(generation), QStringLiteral("provider"));
}

void ProviderBase::finishWithData(int generation)
{
    if (!isCurrent(generation))
        return;
    m_valueTag = m_runTag;
    m_loading = false;
    m_error = nullptr;
    m_retryCount = 0;
    Q_EMIT changed();
}

void ProviderBase::finishWithError(int generation, std::exception_ptr error)
{
    if (!isCurrent(generation))
        return;
    if (m_retry) {
        if (const auto delay = m_retry(m_retryCount, error)) {
            ++m_retryCount;
            // Still loading while the retry waits; the error is not published yet.
            m_retryTimer.start(*delay, [this] { start(true); });
            return;
        }
    }
    m_loading = false;
    m_error = std::move(error);
    Q_EMIT changed();
}

void Scope::adopt(const QString &key, QObject *object)
{
    if (auto old = m_objects.value(key))
        old->deleteLater();
    object->setParent(this);
    if (auto *provider = qobject_cast<ProviderBase *>(object)) {
        provider->m_tagScope = this;
        // Made and started before the scope held it: its first run is tagged now.
        if (provider->m_runTag.isEmpty())
            provider->m_runTag = catalogTag();
        if (provider->m_valueTag.isEmpty() && !provider->isLoading())
            provider->m_valueTag = provider->m_runTag;
    }
    m_objects.insert(key, object);
}

ScopeHolder::ScopeHolder(QObject *parent) : QObject(parent), m_scope(new Scope(this)) { }

void ScopeHolder::rebuild()
{
    Scope *old = m_scope;
    m_scope = new Scope(this);
    ++m_generation;
    delete old;
    Q_EMIT rebuilt();
}

} // namespace orvanel
