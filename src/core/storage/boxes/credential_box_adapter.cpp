/*
 * Lets the box codec store a Credential by wrapping and unwrapping the QVariant around
 * CredentialAdapter, which owns the byte layout.
 */
#include "core/storage/boxes/credential_box_adapter.h"

#include "core/models/credential.h"

namespace orvanel {

int CredentialBoxAdapter::typeId() const
{
    // The codec stores this id before each record, so changing it makes existing ones unreadable.
    return CredentialAdapter::typeId;
}

int CredentialBoxAdapter::metaTypeId() const
{
    return QMetaType::fromType<Credential>().id();
}

QByteArray CredentialBoxAdapter::encode(const QVariant &record, const BoxValueCodec &) const
{
    return CredentialAdapter::write(record.value<Credential>());
}

std::optional<QVariant> CredentialBoxAdapter::decode(const QByteArray &bytes, const BoxValueCodec &) const
{
    auto credential = CredentialAdapter::read(bytes);
    if (!credential)
        return std::nullopt;
    return QVariant::fromValue(*credential);
}

} // namespace orvanel
