// The catalog's JSON-lines readers on any file: they fail only with CatalogDiskError, a file's
// three line endings read alike, and the id lookup agrees with the plain stream.

#include "fuzz_support.h"

#include "core/storage/catalog_disk_paths.h"
#include "core/storage/catalog_disk_readers.h"

#include <QFile>
#include <QTemporaryDir>

using namespace orvanel;

namespace {

const QString &scratchFile()
{
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("catalog.jsonl"));
    return path;
}

void writeFile(const QByteArray &bytes)
{
    QFile file(scratchFile());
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

    for (const QByteArray &line : bytes.split('\n')) {
        const std::optional<std::int64_t> id = extractJsonlIntField(line, "id");
        Q_UNUSED(id);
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

    QSet<std::int64_t> wanted;
    for (int i = 0; i < 4; ++i)
        wanted.insert(static_cast<std::int8_t>(input.byte()) + (mode & 0x0F));
    wanted.insert(mode);
    try {
        const auto found = readCatalogJsonlByIds(scratchFile(), QStringLiteral("id"), wanted);
        for (auto it = found.begin(); it != found.end(); ++it) {
            FUZZ_CHECK(wanted.contains(it.key()));
            FUZZ_CHECK(it.value() && it.value()->IsObject());
        }
        if (lf) {
            // Every object of the plain stream whose integer id is wanted is found.
            for (const QByteArray &object : *lf) {
                const std::optional<json::Document> parsed = json::parse(object);
                const json::Value *idValue = json::member(*parsed, "id");
                if (idValue && idValue->IsInt64() && wanted.contains(idValue->GetInt64()))
                    FUZZ_CHECK(found.contains(idValue->GetInt64()));
            }
        }
    } catch (const CatalogDiskError &) {
    }
    try {
        readCatalogScoringJsonl(scratchFile(), QString(), [](const json::Value &) { return true; });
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
