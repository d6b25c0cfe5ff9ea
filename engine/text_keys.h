#pragma once

#include <QString>
#include <QStringList>

#include "engine/white_space.h"

namespace engine {

// Upper case (full mapping), "ß" as "SS", accents and other combining marks removed.
QString plainUpper(QStringView value);

// The system-wide matching key: plainUpper with every run of characters other
// than 0-9, A-Z and Α-Ω turned into one space, trimmed.
QString norm(QStringView value);
// The same, the text itself shared when it is its own key.
QString norm(const QString &value);

// Greek capitals that look like Latin ones become those Latin capitals.
QString lat(QStringView text);
// lat written over a buffer the caller reuses, so that it allocates nothing.
void latInto(QString &out, QStringView text);

// Each word of norm(value) written in one script.
QString oneScript(QStringView value);
// The same, the text itself shared when it is its own result.
QString oneScript(const QString &value);

// Round half to even.
long long pyRound(double x);

bool isAsciiAlpha(QStringView text);

// The text with every unpaired surrogate replaced by U+FFFD (the text itself
// when it has none): the expression engine finds nothing at all in broken UTF-16.
QString wellFormed(const QString &text);

}  // namespace engine
