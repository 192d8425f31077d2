#pragma once

// RAII over libmpv's allocations: every node or string libmpv hands back is freed by its owner,
// on every path, and converted into Qt values before anything else sees it.

#include <QByteArray>
#include <QVariant>

#include <mpv/client.h>

#include <optional>

namespace orvanel {

// The contents of a node that libmpv filled in (mpv_get_property with MPV_FORMAT_NODE).
class MpvNodeResult {
public:
    MpvNodeResult() = default;
    ~MpvNodeResult() { reset(); }
    MpvNodeResult(const MpvNodeResult &) = delete;
    MpvNodeResult &operator=(const MpvNodeResult &) = delete;

    // Reads `name` into the node; false (and nothing to free) when libmpv refuses.
    bool read(mpv_handle *handle, const char *name);
    const mpv_node &node() const { return m_node; }
    QVariant toVariant() const;
    void reset();

private:
    mpv_node m_node {};
    bool m_filled = false;
};

// A string libmpv allocated (mpv_get_property_string), freed with mpv_free.
class MpvString {
public:
    MpvString() = default;
    explicit MpvString(char *text) : m_text(text) { }
    ~MpvString() { mpv_free(m_text); }
    MpvString(const MpvString &) = delete;
    MpvString &operator=(const MpvString &) = delete;

    bool isNull() const { return m_text == nullptr; }
    QByteArray bytes() const { return m_text ? QByteArray(m_text) : QByteArray(); }

private:
    char *m_text = nullptr;
};

// Converts a node libmpv owns (an event's data, a filled node) into Qt values: maps become
// QVariantMap, arrays QVariantList, flags bool, int64 qlonglong, doubles double, strings QString.
QVariant mpvNodeToVariant(const mpv_node &node);

// Reads a property as text; nullopt when libmpv has no value.
std::optional<QByteArray> mpvPropertyText(mpv_handle *handle, const char *name);

} // namespace orvanel
