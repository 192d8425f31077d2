#pragma once

#include "core/utils/errors.h"

namespace orvanel {

// Failures of the local box store and the storage service built on it.
class StorageException : public AppException {
public:
    using AppException::AppException;
};

// The database could not be opened, read or written.
class BoxStoreError : public StorageException {
public:
    using StorageException::StorageException;
};

// A box was used before it was opened (or after the store closed).
class BoxNotOpenError : public StorageException {
public:
    using StorageException::StorageException;
};

// The key that protects secrets at rest could not be obtained or used.
class SecretStoreError : public StorageException {
public:
    using StorageException::StorageException;
};

// A profile id that would name keys or files is not of the form [A-Za-z0-9_-]{1,64}.
class InvalidProfileIdError : public StorageException {
public:
    using StorageException::StorageException;
};

} // namespace orvanel
