#pragma once

// A LocalStorage on a fresh store in a temporary folder, with fixed system locales so the
// automatic language does not depend on the machine. One per test function.

#include "core/storage/local_storage.h"
#include "core/storage/secret_store.h"
#include "test_support.h"

#include <QTemporaryDir>

#include <memory>

namespace orvanel::testing {

class TempLocalStorage {
public:
    TempLocalStorage()
    {
        LocalStorageInitOptions options;
        options.appSupportDir = m_dir.path();
        options.secrets = std::make_shared<InMemorySecretService>();
        m_ok = runTask(LocalStorage::init(options)).ok();
        if (m_ok) {
            m_storage = std::make_unique<LocalStorage>();
            m_storage->setSystemLocalesSource(
                [] { return QList<AppLocale> {AppLocale::parse(QStringLiteral("de-DE"))}; });
        }
    }
    ~TempLocalStorage()
    {
        m_storage.reset();
        LocalStorage::closeSharedStore();
    }

    bool ok() const { return m_ok; }
    LocalStorage &operator*() { return *m_storage; }
    LocalStorage *operator->() { return m_storage.get(); }
    LocalStorage *get() { return m_storage.get(); }
    Box &box(const QString &name) { return *m_storage->box(name); }
    // Hands the storage to a scope (which then owns it).
    LocalStorage *release() { return m_storage.release(); }

private:
    QTemporaryDir m_dir;
    bool m_ok = false;
    std::unique_ptr<LocalStorage> m_storage;
};

} // namespace orvanel::testing
