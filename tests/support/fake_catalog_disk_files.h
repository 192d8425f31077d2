/*
 * Answers catalog file queries from a map of profile id to the set of kinds it holds, without
 * touching the disk. The add methods seed the map; the presence checks, deletes and copies then
 * read or change that same map. The overridden methods trim the ids they get but the add methods
 * do not, so seeds need ids that are already trimmed.
 */
#pragma once

// The catalog files of each profile, kept in memory by kind ("movies", "series_canonical", ...).

#include "core/storage/catalog_cache/catalog_cache.h"
#include "core/utils/text.h"

#include <QMap>
#include <QSet>
#include <QStringList>

namespace orvanel::testing {

class FakeCatalogDiskFiles final : public CatalogDiskFiles {
public:
    QMap<QString, QSet<QString>> files;
    int deleteAllExceptCalls = 0;

    // Kinds add up across calls. After only {"movies"}, hasAnyCatalogFile answers true but
    // hasRawCatalog false, since that needs all three.
    void addRaw(const QString &profileId, const QStringList &kinds = {"movies", "series", "live"})
    {
        for (const QString &kind : kinds)
            files[profileId].insert(kind);
    }
    void addCanonical(const QString &profileId)
    {
        for (const char *kind : {"movies_canonical", "series_canonical", "live_canonical"})
            files[profileId].insert(QString::fromLatin1(kind));
    }

    QCoro::Task<bool> hasRawCatalog(QString profileId) override
    {
        co_return hasAll(trimUnicode(profileId), rawKinds());
    }
    QCoro::Task<bool> hasCanonicalCatalog(QString profileId) override
    {
        co_return hasAll(trimUnicode(profileId), canonicalKinds());
    }
    QCoro::Task<bool> hasAnyCatalogFile(QString profileId) override
    {
        co_return !files.value(trimUnicode(profileId)).isEmpty();
    }
    QCoro::Task<> deleteProfile(QString profileId) override
    {
        files.remove(trimUnicode(profileId));
        co_return;
    }
    QCoro::Task<> deleteAllExcept(QString keepProfileId) override
    {
        ++deleteAllExceptCalls;
        // Taken by value before the clear, which would otherwise drop these files too.
        const auto kept = files.value(trimUnicode(keepProfileId));
        files.clear();
        if (!kept.isEmpty())
            files.insert(trimUnicode(keepProfileId), kept);
        co_return;
    }
    QCoro::Task<bool> copyProfile(QString source, QString target) override
    {
        source = trimUnicode(source);
        target = trimUnicode(target);
        // The same id is refused before the target is removed, or the copy would delete its own
        // source.
        if (source.isEmpty() || target.isEmpty() || source == target)
            co_return false;
        // The target is emptied even when the source turns out to have no files; the answer is
        // then false.
        files.remove(target);
        const auto copied = files.value(source);
        if (copied.isEmpty())
            co_return false;
        files.insert(target, copied);
        co_return true;
    }

private:
    static QStringList rawKinds() { return {"movies", "series", "live"}; }
    static QStringList canonicalKinds() { return {"movies_canonical", "series_canonical", "live_canonical"}; }
    bool hasAll(const QString &profileId, const QStringList &kinds) const
    {
        if (profileId.isEmpty())
            return false;
        for (const QString &kind : kinds) {
            if (!files.value(profileId).contains(kind))
                return false;
        }
        return true;
    }
};

} // namespace orvanel::testing
