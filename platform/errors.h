#pragma once

#include "base/user_error.h"

namespace platform {

// A failure of an operation the user started; QCoro carries it through co_await.
class AppError : public base::UserError {
public:
    using UserError::UserError;
};

// The Pylon ERP, its relay or their settings refused or failed.
class PylonError : public AppError {
public:
    using AppError::AppError;
};

// The maker's account service refused or failed.
class AccountError : public AppError {
public:
    using AppError::AppError;
};

// A cloud or local AI operation failed.
class CloudAiError : public AppError {
public:
    using AppError::AppError;
};

// The update check or the installation of an update failed.
class UpdateError : public AppError {
public:
    using AppError::AppError;
};

}  // namespace platform
