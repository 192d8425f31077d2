/*
 * Pulls the ids out of a variant group's JSON array in array order, leaving out unusable members
 * instead of failing the group.
 */
#include "core/catalog_providers/variant_group_members.h"

#include "core/utils/json.h"
#include "core/utils/whole_number.h"

namespace orvanel {

QList<std::int64_t> variantGroupMemberIds(const CatalogVariantGroup &group)
{
    QList<std::int64_t> ids;
    if (!group || !group->IsArray())
        return ids;
    for (const auto &member : group->GetArray()) {
        if (!member.IsObject())
            continue;
        const auto it = member.FindMember("id");
        if (it == member.MemberEnd() || !it->value.IsNumber())
            continue;
        // Integers are taken exactly; only other numbers go through a double, which may yield no
        // id.
        const std::optional<std::int64_t> id
            = it->value.IsInt64() ? it->value.GetInt64() : wholeNumber(it->value.GetDouble());
        if (id)
            ids.append(*id);
    }
    return ids;
}

} // namespace orvanel
