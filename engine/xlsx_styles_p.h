#pragma once

#include <QString>
#include <vector>

namespace engine {

// Whether a custom number format code shows a date or a time: after its quoted
// literals, bracketed sections and escaped characters are removed, it still
// holds a date or time letter and is not a "General" format.
bool isDateFormatCode(const QString &code);

// The cell formats of "xl/styles.xml", by index from 0: true where the format
// shows a date or a time.
std::vector<bool> readDateStyles(const QByteArray &stylesXml);

}  // namespace engine
