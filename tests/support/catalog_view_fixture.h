#pragma once

// A profile with a temporary storage and catalog folder for the catalog view tests: writes
// JSON-lines files where the disk store looks for them, fills the box cache, drives the cold
// window, and awaits or watches providers.

#include "catalog_fixture_files.h"
#include "catalog_test_records.h"
#include "core/catalog/catalog_cold_window.h"
#include "core/catalog_providers/catalog_generation.h"
#include "core/catalog_providers/catalog_view_provider.h"
#include "core/preferences/hidden_category_notifiers.h"
#include "core/preferences/preference_notifiers.h"
#include "core/storage/catalog_cache/catalog_cache.h"
#include "core/storage/catalog_disk/catalog_disk_store.h"
#include "core/storage/catalog_disk/catalog_pass.h"
#include "log_capture.h"
#include "temp_local_storage.h"
#include "test_support.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QStringList>
#include <QtTest>

#include <optional>

namespace orvanel::testing {

inline const QString kViewProfile = QStringLiteral("p1");

class CatalogViewFixture {
public:
    bool open(const QString &profile = kViewProfile)
    {
        if (!m_scoped.open(false, profile))
            return false;
        m_store = catalogDiskStoreProvider();
        if (!m_store)
            return false;
        m_store->createCatalogFolder();
        return true;
    }

    Scope &scope() { return *m_scoped.scope; }
    LocalStorage &storage() { return *m_scoped.local; }
    const CatalogDiskStore &store() const { return *m_store; }
    CatalogCache cache() { return CatalogCache(storage()); }

    // Writes the lines as they are (one per entry) to the raw or canonical file of the kind.
    void writeLines(const QString &kind, const QList<QByteArray> &lines, bool canonical = false,
        const QString &profile = kViewProfile)
    {
        writeFile(canonical ? CatalogFixtureFiles::of(*m_store, profile).canonicalPath(kind)
                            : CatalogFixtureFiles::of(*m_store, profile).rawPath(kind),
            lines);
    }
    template<typename T>
    void writeItems(
        const QString &kind, const QList<T> &items, bool canonical = false, const QString &profile = kViewProfile)
    {
        QList<QByteArray> lines;
        for (const T &item : items)
            lines.append(item.toJson());
        writeLines(kind, lines, canonical, profile);
    }
    void writeVariantIndex(const QString &kind, const QList<QByteArray> &lines)
    {
        writeFile(CatalogFixtureFiles::of(*m_store, kViewProfile).variantIndexPath(kind), lines);
    }
    static void writeFile(const QString &path, const QList<QByteArray> &lines)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (const QByteArray &line : lines)
            file.write(line + '\n');
    }

    void hide(CategoryKind kind, const QStringList &ids)
    {
        QVERIFY(runTask(hiddenCategoryIdsProvider(scope(), kind)->setHidden(ids)).ok());
    }
    void setShowRaw(bool on)
    {
        QVERIFY(runTask(catalogProfilePreferencesProvider(scope())->setShowRawIptvSources(on)).ok());
    }
    CatalogColdWindowNotifier *coldWindow() { return catalogColdWindowProvider(scope()); }
    // Opens the window for the first load of the open profile under its current generation, as
    // the refresh does.
    void openColdWindow(const QString &profile = kViewProfile)
    {
        coldWindow()->open(profile, catalogGenerationOf(storage(), profile).key());
    }
    // The storage gate's pass for the profile's adopted catalog (none when it gives none).
    std::optional<CatalogReadPass> readPass(const QString &profile = kViewProfile)
    {
        return catalogReadPassFor(storage(), profile);
    }

    // The provider's next settled value; fails the test when it does not settle.
    template<typename T> T valueOf(CatalogViewProvider<T> *provider, int timeoutMs = 10000)
    {
        auto result = runTask(awaitProviderValue<T>(provider), timeoutMs);
        if (!result.ok()) {
            QTest::qFail(
                qPrintable(QStringLiteral("provider did not settle: ") + result.errorText()), __FILE__, __LINE__);
            return T {};
        }
        return std::move(*result.value);
    }

    // Lets the event loop run for a while and tells whether the provider is still loading.
    static bool staysLoading(ProviderBase *provider, int ms = 150)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return provider->isLoading();
    }

    // Lets pending work finish (rebuilds that a change started).
    static void settle(int ms = 50)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

private:
    ScopedLocalStorage m_scoped;
    std::optional<CatalogDiskStore> m_store;
};

inline Movie movieIn(std::int64_t id, const QString &name, std::optional<QString> category = QStringLiteral("1"))
{
    Movie m;
    m.streamId = id;
    m.name = name;
    m.categoryId = std::move(category);
    return m;
}

inline Series seriesIn(std::int64_t id, const QString &name, std::optional<QString> category = QStringLiteral("1"))
{
    Series s;
    s.seriesId = id;
    s.name = name;
    s.categoryId = std::move(category);
    return s;
}

inline StreamItem channelIn(std::int64_t id, const QString &name, std::optional<QString> category = QStringLiteral("1"))
{
    StreamItem c = channel(id, name);
    c.categoryId = std::move(category);
    return c;
}

// A made-up word per number ("Film Baca", "Film Bace", ...): titles that no two numbers share.
inline QString distinctTitle(int n)
{
    static const QString consonants = QStringLiteral("bcdfghjklmnprstz"); // no "v": "Vo" reads as a tag
    static const QString vowels = QStringLiteral("aeiou");
    QString word;
    for (int rest = n; word.isEmpty() || rest > 0; rest /= 80)
        word += consonants[(rest % 80) / 5] + QString(vowels[rest % 5]);
    word[0] = word[0].toUpper();
    return QStringLiteral("Film ") + word;
}

// `count` movies, ids from `firstId`; every `copyEvery`-th one repeats the title before it
// (0: every title distinct).
inline QList<Movie> distinctMovies(int count, std::int64_t firstId = 1, int copyEvery = 0)
{
    QList<Movie> out;
    for (int i = 0; i < count; ++i) {
        const bool copy = copyEvery > 0 && i > 0 && i % copyEvery == 0;
        Movie m = movieIn(firstId + i, distinctTitle(copy ? i - 1 : i));
        m.streamIcon = QStringLiteral("http://img.test/%1.jpg").arg(firstId + i);
        out.append(m);
    }
    return out;
}

template<typename T> QList<std::int64_t> idsOf(const QList<T> &items, std::int64_t T::*id)
{
    QList<std::int64_t> out;
    for (const T &item : items)
        out.append(item.*id);
    return out;
}

inline QList<std::int64_t> movieIds(const QList<Movie> &items)
{
    return idsOf(items, &Movie::streamId);
}
inline QList<std::int64_t> seriesIds(const QList<Series> &items)
{
    return idsOf(items, &Series::seriesId);
}
inline QList<std::int64_t> channelIds(const QList<StreamItem> &items)
{
    return idsOf(items, &StreamItem::streamId);
}

} // namespace orvanel::testing
