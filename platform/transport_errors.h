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

// An answer longer than its request's limit; the transfer stopped there.
class OversizeError : public TransportError {
public:
    using TransportError::TransportError;
};

}  // namespace platform
