#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace platform {

// A failure of an operation the user started. The message is finished Greek
// text, shown to the user as it is; QCoro carries it through co_await.
class AppError : public std::exception {
public:
    explicit AppError(QString message);
    const QString &message() const noexcept { return m_message; }
    // The message in UTF-8.
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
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
