#pragma once

#include "platform/errors.h"

namespace platform {

// The other side (a server, the browser, a program we started) did not answer
// within its time limit. Callers that word a time-out their own way catch this
// before TransportError.
class TimeoutError : public AppError {
public:
    using AppError::AppError;
};

// A service could not be reached or its answer could not be used: no
// connection, a broken or refused transfer, an answer over its size limit.
// An HTTP status is an answer, never this.
class TransportError : public AppError {
public:
    using AppError::AppError;
};

// No connection could be made, so nothing of the request reached the other
// side: the one failure after which sending it again (once the other side is
// up) cannot repeat it.
class UnreachableError : public TransportError {
public:
    using TransportError::TransportError;
};

// The connection ended before the whole answer had come.
class CutShortError : public TransportError {
public:
    using TransportError::TransportError;
};

// An answer longer than its request's limit; the transfer stopped there.
class OversizeError : public TransportError {
public:
    using TransportError::TransportError;
};

}  // namespace platform
