#include "core/utils/provider_memo.h"

#include "core/utils/provider.h"

namespace orvanel {

ProviderMemo::ProviderMemo(ProviderBase *provider, const QString &name) : QObject(provider)
{
    setObjectName(name);
    // Loading, new data or a failure: whatever the memo was built from may be on its way out.
    connect(provider, &ProviderBase::changed, this, [this] { value.reset(); });
}

ProviderMemo *ProviderMemo::of(ProviderBase *provider, const QString &name)
{
    for (QObject *child : provider->children()) {
        auto *memo = dynamic_cast<ProviderMemo *>(child);
        if (memo && memo->objectName() == name)
            return memo;
    }
    return new ProviderMemo(provider, name);
}

} // namespace orvanel
