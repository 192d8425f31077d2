// TMDB credit lists as the person page reads them: the combined credits' cast maps matched to
// a small catalog (keys, dates, media types and titles of any shape).

#include "fuzz_support.h"

#include "core/media/person/person_catalog.h"
#include "core/utils/json.h"

#include <QSet>

using namespace orvanel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::ensureApplication();
    fuzz::Input input(data, size);
    const std::uint8_t mode = input.byte();
    const std::optional<json::Document> document = json::parse(input.rest());
    if (!document || !document->IsObject())
        return 0;
    const json::Value *cast = json::member(*document, "cast");
    if (!cast || !cast->IsArray())
        return 0;
    QList<QVariantMap> credits;
    for (const json::Value &item : cast->GetArray()) {
        if (credits.size() >= 50)
            break;
        if (item.IsObject())
            credits.append(json::toVariant(item).toMap());
    }
    static const auto movies = std::make_shared<const QList<PersonCatalogEntry>>(QList<PersonCatalogEntry> {
        {QStringLiteral("heat"), 1, QStringLiteral("1995")}, {QStringLiteral("heat"), 2, std::nullopt},
        {QStringLiteral("the great journey"), 3, QStringLiteral("2019")}, {QString(), 4, std::nullopt}});
    static const auto series = std::make_shared<const QList<PersonCatalogEntry>>(
        QList<PersonCatalogEntry> {{QStringLiteral("dark"), 30, QStringLiteral("2017")}});
    const PersonCatalogMatchInput message {credits, mode % 2 ? movies : nullptr, series};
    const PersonCatalogMatchIds ids = matchCreditsToStreamIds(message);
    // A catalog title is taken by one credit only.
    if (QSet<std::int64_t>(ids.movieStreamIds.begin(), ids.movieStreamIds.end()).size() != ids.movieStreamIds.size())
        __builtin_trap();
    return 0;
}
