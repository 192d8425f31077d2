/*
 * Reads libmpv properties and copies them into Qt values that outlive libmpv's own memory.
 */
#include "features/player/engine/mpv_node.h"

#include <QVariantList>
#include <QVariantMap>

namespace orvanel {

bool MpvNodeResult::read(mpv_handle *handle, const char *name)
{
    // Frees what an earlier read left, so one object can be reused.
    reset();
    if (!handle)
        return false;
    m_filled = mpv_get_property(handle, name, MPV_FORMAT_NODE, &m_node) >= 0;
    return m_filled;
}

QVariant MpvNodeResult::toVariant() const
{
    return m_filled ? mpvNodeToVariant(m_node) : QVariant();
}

void MpvNodeResult::reset()
{
    // Only contents libmpv filled in are freed; clearing the flag makes a second reset harmless.
    if (m_filled)
        mpv_free_node_contents(&m_node);
    m_filled = false;
    m_node = mpv_node {};
}

QVariant mpvNodeToVariant(const mpv_node &node)
{
    switch (node.format) {
    case MPV_FORMAT_STRING:
    case MPV_FORMAT_OSD_STRING:
        return QString::fromUtf8(node.u.string);
    case MPV_FORMAT_FLAG:
        return QVariant(node.u.flag != 0);
    case MPV_FORMAT_INT64:
        return QVariant(static_cast<qlonglong>(node.u.int64));
    case MPV_FORMAT_DOUBLE:
        return QVariant(node.u.double_);
    case MPV_FORMAT_NODE_ARRAY: {
        QVariantList list;
        const mpv_node_list *l = node.u.list;
        list.reserve(l ? l->num : 0);
        // A null list counts as empty. Nested arrays and maps are converted by recursion.
        for (int i = 0; l && i < l->num; ++i)
            list.append(mpvNodeToVariant(l->values[i]));
        return list;
    }
    case MPV_FORMAT_NODE_MAP: {
        QVariantMap map;
        const mpv_node_list *l = node.u.list;
        for (int i = 0; l && i < l->num; ++i)
            map.insert(QString::fromUtf8(l->keys[i]), mpvNodeToVariant(l->values[i]));
        return map;
    }
    // Other formats, such as no value or a byte array, give an invalid variant.
    default:
        return {};
    }
}

std::optional<QByteArray> mpvPropertyText(mpv_handle *handle, const char *name)
{
    if (!handle)
        return std::nullopt;
    MpvString text(mpv_get_property_string(handle, name));
    // Null means no value; an empty string is a value and gives empty bytes.
    if (text.isNull())
        return std::nullopt;
    // The bytes are copied before the destructor of `text` frees the string.
    return text.bytes();
}

} // namespace orvanel
