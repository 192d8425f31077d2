#pragma once

#include "core/storage/local_storage.h"
#include "core/utils/errors.h"

#include <QPointer>

namespace orvanel {

// Work that waits may outlive the storage (the app closes it meanwhile): after each wait it
// checks, and ends as cancelled when the storage has gone.
inline void throwIfStorageGone(const QPointer<LocalStorage> &storage)
{
    if (!storage)
        throw OperationCancelled();
}

} // namespace orvanel
