#pragma once

#include <QString>
#include <stdexcept>

namespace engine {

// A file from outside (a workbook, an export, an attachment) that cannot be read
// as what it should be. what() is the finished Greek message in UTF-8.
class FormatError : public std::runtime_error {
public:
    explicit FormatError(const QString &message) : std::runtime_error(message.toStdString()) {}

    QString message() const { return QString::fromUtf8(what()); }
};

}  // namespace engine
