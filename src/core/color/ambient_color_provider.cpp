/*
 * Keeps one colour result per trimmed image URL and signals when it arrives. The first read stores
 * an unfinished entry and starts a detached computation, whose callback finishes the entry and
 * emits resolved; later reads answer from the entry alone. A prefetch is a read whose answer is
 * dropped.
 */
#include "ambient_color_provider.h"

#include "core/color/color_extractor.h"
#include "core/utils/async.h"

#include <QPointer>

namespace orvanel {
namespace {

bool isHttp(const QString &url)
{
    return url.startsWith(u"http://") || url.startsWith(u"https://");
}

QCoro::Task<> compute(QPointer<AmbientColorProvider> provider, QString url,
    std::function<void(const QString &, std::optional<QColor>)> done)
{
    std::optional<QColor> color;
    try {
        auto task = ColorExtractor::fromUrl(url);
        color = co_await std::move(task);
    } catch (...) {
        // An error becomes none, so the entry is still finished and isLoading does not stay true.
        color.reset();
    }
    if (provider)
        done(url, color);
}

} // namespace

AmbientColorProvider &AmbientColorProvider::instance()
{
    static AmbientColorProvider provider;
    return provider;
}

std::optional<QColor> AmbientColorProvider::read(const QString &url)
{
    const QString key = url.trimmed();
    if (key.isEmpty() || !isHttp(key))
        return std::nullopt;
    if (auto it = m_entries.constFind(key); it != m_entries.constEnd())
        return it->done ? it->color : std::nullopt;
    // Stored before the work starts: a colour that is ready at once finds an entry to fill, and a
    // second read starts nothing.
    m_entries.insert(key, Entry {});
    QPointer<AmbientColorProvider> self(this);
    runDetached(compute(self, key,
                    [self](const QString &u, std::optional<QColor> color) {
                        auto it = self->m_entries.find(u);
                        // clear() may have dropped the entry meanwhile; the late result is then
                        // discarded without a signal.
                        if (it == self->m_entries.end())
                            return;
                        it->done = true;
                        it->color = color;
                        Q_EMIT self->resolved(u);
                    }),
        QStringLiteral("ambient colour"));
    // A colour already cached completes at once.
    const Entry &entry = m_entries[key];
    return entry.done ? entry.color : std::nullopt;
}

bool AmbientColorProvider::isLoading(const QString &url) const
{
    const auto it = m_entries.constFind(url.trimmed());
    return it != m_entries.constEnd() && !it->done;
}

void prefetchAmbientColor(const QString &url)
{
    const QString trimmed = url.trimmed();
    if (trimmed.isEmpty() || !isHttp(trimmed))
        return;
    AmbientColorProvider::instance().read(trimmed);
}

} // namespace orvanel
