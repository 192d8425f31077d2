#pragma once

// Stack traces for crash reports: the calling thread's stack, and the stack at the moment an
// exception was thrown by this program (recorded by a hook on the throw itself). Frames are
// demangled function names with their module and offset, one frame a line; a RelWithDebInfo
// build turns module + offset into file and line with addr2line.

#include <QString>

#include <exception>

namespace orvanel {

// The calling thread's stack, leaving out the `skipFrames` innermost frames.
QString currentStackTrace(int skipFrames = 1);

// Where `error` was thrown, when this program threw it and the record is still kept (those of
// the last few dozen throws whose exception objects still live are); empty otherwise.
QString thrownStackTrace(const std::exception_ptr &error);

// `thrownStackTrace` when known, else the caller's stack.
QString stackTraceFor(const std::exception_ptr &error);

} // namespace orvanel
