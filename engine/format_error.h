#pragma once

#include "engine/placeholders.h"

#include <QString>
#include <QStringList>
#include <stdexcept>

namespace engine {

// A file from outside (a workbook, an export, an attachment) that cannot be read
// as what it should be. The message is a Greek template with its values apart,
// so that a screen can translate the template before filling it; what() is the
// filled Greek message in UTF-8.
class FormatError : public std::runtime_error {
public:
    explicit FormatError(const QString &templateText, const QStringList &values = {})
        : std::runtime_error(fillPlaceholders(templateText, values).toStdString())
        , m_template(templateText)
        , m_values(values)
    {}

    QString message() const { return QString::fromUtf8(what()); }
    const QString &templateText() const { return m_template; }
    const QStringList &values() const { return m_values; }

private:
    QString m_template;
    QStringList m_values;
};

}  // namespace engine
