#pragma once

#include <exception>

namespace orvanel {

// Whether `error` is an OperationCancelled: work stopped on purpose, not a failure to report.
bool isOperationCancelled(const std::exception_ptr &error);

} // namespace orvanel
