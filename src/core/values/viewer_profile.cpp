/*
 * Turns viewer profiles into JSON and back, makes changed copies and new ids, and resolves avatar
 * ids. Single profiles and lists both go through writeJson, a list sharing one writer among its
 * elements. Reading goes through fromJson, which has defaults for the name, colour, avatar and
 * credentials flag, while listFromJsonString decides which elements are kept. The key names are
 * repeated in the writer and the reader, so a new field needs a line in both.
 */
#include "core/values/viewer_profile.h"

#include "core/utils/text.h"
#include "core/utils/whole_number.h"

#include <QRandomGenerator>

namespace orvanel {

namespace {
constexpr std::int64_t kDefaultAccent = 0xffe57373;

std::int64_t readColor(const json::Value *value)
{
    if (auto i = json::optInt(value))
        return *i;
    // A number that optInt did not accept gets a second chance here; if wholeNumber yields nothing
    // for it, the default accent is used.
    if (auto d = json::optNumber(value))
        return wholeNumber(*d).value_or(kDefaultAccent);
    return kDefaultAccent;
}

QString readEmoji(const json::Value *value)
{
    const auto text = json::optString(value);
    if (!text)
        return QStringLiteral("a01");
    const QString trimmed = trimUnicode(*text);
    if (trimmed.isEmpty())
        return QStringLiteral("a01");
    // The limit counts UTF-16 units after trimming, so surrounding spaces do not use up the eight.
    return trimmed.size() > 8 ? trimmed.left(8) : trimmed;
}

const QStringList &builtInAvatars()
{
    // Built on the first call and kept until the program ends, which is why a reference can be
    // returned.
    static const QStringList ids = {
        QStringLiteral("a01"),
        QStringLiteral("a02"),
        QStringLiteral("a03"),
        QStringLiteral("a04"),
        QStringLiteral("a05"),
        QStringLiteral("a06"),
        QStringLiteral("a07"),
        QStringLiteral("a08"),
        QStringLiteral("a09"),
        QStringLiteral("a10"),
        QStringLiteral("a11"),
        QStringLiteral("a12"),
    };
    return ids;
}
} // namespace

void ViewerProfile::writeJson(json::Writer &writer) const
{
    writer.startObject();
    writer.key("id").value(id);
    writer.key("name").value(name);
    writer.key("accentColor").value(accentColor);
    writer.key("emoji").value(emoji);
    writer.nullable("remoteId", remoteId);
    writer.key("remoteHasCredentials").value(remoteHasCredentials);
    writer.endObject();
}

QByteArray ViewerProfile::toJson() const
{
    json::Writer writer;
    writeJson(writer);
    return writer.data();
}

// An empty id is not rejected here; listFromJsonString does that for lists, and a direct caller
// has to check for itself.
ViewerProfile ViewerProfile::fromJson(const json::Value &map)
{
    ViewerProfile p;
    p.id = json::string(json::member(map, "id"));
    const QString name = trimUnicode(json::string(json::member(map, "name")));
    p.name = name.isEmpty() ? QStringLiteral("Profile") : name;
    p.accentColor = readColor(json::member(map, "accentColor"));
    p.emoji = readEmoji(json::member(map, "emoji"));
    if (auto remote = json::optString(json::member(map, "remoteId"))) {
        const QString trimmed = trimUnicode(*remote);
        if (!trimmed.isEmpty())
            p.remoteId = trimmed;
    }
    p.remoteHasCredentials = json::optBool(json::member(map, "remoteHasCredentials")).value_or(false);
    return p;
}

ViewerProfile ViewerProfile::copyWith(const Changes &changes) const
{
    ViewerProfile copy = *this;
    if (changes.name)
        copy.name = *changes.name;
    if (changes.emoji)
        copy.emoji = *changes.emoji;
    // The outer optional says whether to change the link and the inner one is the new link, so an
    // outer value holding none clears it.
    if (changes.remoteId)
        copy.remoteId = *changes.remoteId;
    // There is no "keep" state here: a Changes that sets just the name also turns this flag to
    // false unless the caller passes the current value along.
    copy.remoteHasCredentials = changes.remoteHasCredentials;
    return copy;
}

QByteArray ViewerProfile::listToJsonString(const QList<ViewerProfile> &profiles)
{
    json::Writer writer;
    writer.startArray();
    for (const ViewerProfile &p : profiles)
        p.writeJson(writer);
    writer.endArray();
    return writer.data();
}

QList<ViewerProfile> ViewerProfile::listFromJsonString(const std::optional<QString> &text)
{
    QList<ViewerProfile> out;
    if (!text || text->isEmpty())
        return out;
    const auto doc = json::parse(text->toUtf8());
    if (!doc || !doc->IsArray())
        return out;
    for (const auto &item : doc->GetArray()) {
        if (!item.IsObject())
            continue;
        // An id or name that is neither text nor null cannot come from this application:
        // the element is dropped, the others still decode.
        const json::Value *id = json::member(item, "id");
        const json::Value *name = json::member(item, "name");
        if ((id && !id->IsString() && !id->IsNull()) || (name && !name->IsString() && !name->IsNull()))
            continue;
        ViewerProfile p = fromJson(item);
        if (!p.id.isEmpty())
            out.append(std::move(p));
    }
    return out;
}

QString ViewerProfile::newId()
{
    quint8 bytes[16];
    // Four 32-bit words fill all sixteen bytes; the next two lines then overwrite six of the 128
    // random bits.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes), 4);
    // The high half becomes 4, the UUID version: 0xab turns into 0x4b.
    bytes[6] = static_cast<quint8>((bytes[6] & 0x0f) | 0x40);
    // The top two bits become 10, the UUID variant: 0xff turns into 0xbf, so the fourth group
    // starts with 8, 9, a or b.
    bytes[8] = static_cast<quint8>((bytes[8] & 0x3f) | 0x80);
    const QString hex = QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(bytes), 16).toHex());
    // Groups of 8, 4, 4, 4 and 12 digits use up the 32 hex digits, and four hyphens bring the text
    // to 36 characters.
    return hex.mid(0, 8) + QLatin1Char('-') + hex.mid(8, 4) + QLatin1Char('-') + hex.mid(12, 4) + QLatin1Char('-')
        + hex.mid(16, 4) + QLatin1Char('-') + hex.mid(20, 12);
}

QString profileAvatarAssetPath(const QString &avatarId)
{
    return QStringLiteral("assets/profile_avatars/") + trimUnicode(avatarId) + QStringLiteral(".webp");
}

bool isGeneratedProfileAvatar(const std::optional<QString> &value)
{
    // The comparison is case-sensitive: " a01 " matches after trimming, "A01" does not, and an
    // absent value gives false.
    return value && builtInAvatars().contains(trimUnicode(*value));
}

} // namespace orvanel
