// The catalog's JSON-lines readers on any file: they fail only with CatalogDiskError, a file's
// three line endings read alike, and the id lookup agrees with the plain stream.

#include "fuzz_support.h"

#include "catalog_fixture_files.h"
#include "core/storage/catalog_disk/catalog_disk_paths.h"
#include "core/storage/catalog_disk/catalog_disk_readers.h"

#include <QFile>
#include <QTemporaryDir>

using namespace orvanel;

namespace {

const QString &scratchPath()
{
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("catalog.jsonl"));
    return path;
}

// The readers take a file only a pass names; the fixtures' door names the scratch file.
CatalogFile scratchFile()
{
    return testing::CatalogFixtureFiles::file(scratchPath());
}

void writeFile(const QByteArray &bytes)
{
    QFile file(scratchPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        fuzz::fail("cannot write the scratch file");
}

// The objects of the plain stream as compact JSON, or none when the reader failed.
std::optional<QList<QByteArray>> streamObjects()
{
    QList<QByteArray> objects;
    try {
        readCatalogJsonl(scratchFile(), [&](const json::Value &map) {
            FUZZ_CHECK(map.IsObject());
            objects.append(json::serialize(map));
            return true;
        });
    } catch (const CatalogDiskError &) {
        return std::nullopt;
    }
    return objects;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::ensureApplication();
    fuzz::Input input(data, size);
    const std::uint8_t mode = input.byte();
    const QByteArray bytes = input.rest();

    // Every other line's id is looked up below.
    QSet<std::int64_t> wanted {mode};
    const QList<QByteArray> lines = bytes.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const std::optional<std::int64_t> id = extractJsonlIntField(lines[i], "id");
        if (id && i % 2 == 0)
            wanted.insert(*id);
    }
    if (isValidUtf8(bytes))
        FUZZ_CHECK(QString::fromUtf8(bytes).toUtf8() == bytes);

    writeFile(bytes);
    const std::optional<QList<QByteArray>> lf = streamObjects();

    // The same lines with CRLF or a lone CR read the same objects.
    if (!bytes.contains('\r')) {
        QByteArray other = bytes;
        other.replace('\n', mode % 2 ? QByteArrayView("\r\n") : QByteArrayView("\r"));
        writeFile(other);
        FUZZ_CHECK(streamObjects() == lf);
        writeFile(bytes);
    }

    try {
        const auto found = readCatalogJsonlByIds(scratchFile(), QStringLiteral("id"), wanted);
        for (auto it = found.begin(); it != found.end(); ++it) {
            FUZZ_CHECK(wanted.contains(it.key()));
            FUZZ_CHECK(it.value() && it.value()->IsObject());
        }
        if (lf && !bytes.contains('\r')) {
            // A line with one plain "id" key holding a wanted id is found.
            for (const QByteArray &line : lines) {
                const std::optional<json::Document> parsed = json::parse(line);
                if (!parsed || !parsed->IsObject() || line.count("\"id\"") != 1)
                    continue;
                const json::Value *idValue = json::member(*parsed, "id");
                if (idValue && idValue->IsInt64() && idValue->GetInt64() >= 0 && wanted.contains(idValue->GetInt64()))
                    FUZZ_CHECK(found.contains(idValue->GetInt64()));
            }
        }
    } catch (const CatalogDiskError &) {
    }
    try {
        readCatalogScoringJsonl(scratchFile(), CatalogFile(), [](const json::Value &) { return true; });
    } catch (const CatalogDiskError &) {
    }
    try {
        const auto index = readCatalogVariantIndex(scratchFile());
        for (const CatalogVariantGroup &group : index)
            FUZZ_CHECK(group && group->IsArray());
    } catch (const CatalogDiskError &) {
    }
    return 0;
}
