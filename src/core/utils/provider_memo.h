#pragma once

// A value derived from a provider's current data (an id map of its list), kept as the
// provider's child: it goes with the provider, and so with the profile's scope, and it is
// dropped each time the provider changes, so it never keeps alive a list the provider has
// let go of. Touched on the UI thread only.

#include <QObject>
#include <QString>

#include <memory>

namespace orvanel {

class ProviderBase;

class ProviderMemo : public QObject {
public:
    // The memo named `name` of `provider`, made on first use.
    static ProviderMemo *of(ProviderBase *provider, const QString &name);

    std::shared_ptr<const void> value;

private:
    ProviderMemo(ProviderBase *provider, const QString &name);
};

} // namespace orvanel
