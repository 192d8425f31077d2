#pragma once

// Puts playlist credentials into the box store with their fixed field layout (type id 0).

#include "core/storage/boxes/box_value_codec.h"

namespace orvanel {

class CredentialBoxAdapter final : public BoxRecordAdapter {
public:
    int typeId() const override;
    int metaTypeId() const override;
    QByteArray encode(const QVariant &record, const BoxValueCodec &codec) const override;
    std::optional<QVariant> decode(const QByteArray &bytes, const BoxValueCodec &codec) const override;
};

} // namespace orvanel
