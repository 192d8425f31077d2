/*
 * Provides the pool and the gate that catalog work shares across the process, each built on first
 * use. The gate's size is fixed at construction from the processor count.
 */
#include "core/utils/gated_catalog.h"

#include <algorithm>

namespace orvanel {

Q_LOGGING_CATEGORY(lcGate, "orvanel.gate", QtInfoMsg)

namespace {

int _resolveCatalogIsolateConcurrency(int processorCount)
{
    if (processorCount <= 3)
        return 1;
    if (processorCount <= 6)
        return 2;
    return 3;
}

} // namespace

QThreadPool &catalogThreadPool()
{
    // Allocated and never deleted, so no static destructor waits for running jobs at exit.
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setObjectName(QStringLiteral("catalog"));
        // At least 8 threads: 4 cores give 8, 16 cores give 16.
        p->setMaxThreadCount(std::max(8, QThread::idealThreadCount()));
        return p;
    }();
    return *pool;
}

CatalogIsolateGate::CatalogIsolateGate(int processorCount, Clock &clock)
    : m_clock(&clock), m_gate(_resolveCatalogIsolateConcurrency(processorCount))
{
}

void CatalogIsolateGate::_logGatedCatalogIsolate(const QString &label, qint64 waitedMs, qint64 ranMs) const
{
    // run() releases the slot before calling this, so the counts are read after the finished job
    // has given up its place.
    qCInfo(lcGate).noquote() << QStringLiteral("[GATE] %1 waited=%2ms ran=%3ms active=%4 queued=%5")
                                    .arg(label)
                                    .arg(waitedMs)
                                    .arg(ranMs)
                                    .arg(active())
                                    .arg(queued());
}

CatalogIsolateGate &catalogIsolateGate()
{
    // Lives as long as the process; nothing resets it.
    static CatalogIsolateGate *gate = new CatalogIsolateGate(QThread::idealThreadCount());
    return *gate;
}

} // namespace orvanel
