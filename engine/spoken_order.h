#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace engine {

// What one spoken phrase changes in a dictated order. The empty update changes nothing.
struct VoiceUpdate {
    QString customer{};             // the customer phrase said, empty when none
    QStringList lines{};            // new order lines, to be appended
    bool undoLast = false;          // remove the last line
    bool clearAll = false;          // remove every line
    bool done = false;              // the order is complete; the page stops listening
    std::optional<QString> qty{};   // new quantity for the last line
    std::optional<QString> unit{};  // new unit word for the last line: "τεμάχια" or "κιβώτια"
    bool replaceLast = false;       // the new lines take the place of the last line

    bool operator==(const VoiceUpdate &) const = default;
};

// One final phrase of the speech recogniser read as order lines with the quantity
// first («2 κιβώτια martini bianco»), a customer phrase or a command. The lines
// are not matched against the catalog: the stored dictation is read like any order.
VoiceUpdate parseSpoken(QStringView phrase);

// The lines after the update (the customer and the end of dictation are the page's
// business). The given list is left as it is.
QStringList applyVoice(const QStringList &lines, const VoiceUpdate &update);

// Greek number words as decimal digits, the words joined with single spaces:
// «εκατόν είκοσι πέντε» gives "125", «ενάμισι λίτρο» "1,5 λίτρο".
QString numbersToDigits(QStringView text);

}  // namespace engine
