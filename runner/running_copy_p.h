#pragma once

namespace runner {

// What a later start says, on either system, when a copy of the program runs but
// does not answer. The running copy owns the settings, so the language is not
// known: the notice is Greek.
inline constexpr char copyBusyError[] = "Brevanto is already running and does not answer.";
inline constexpr char copyBusyNotice[] = "Το Brevanto εκτελείται ήδη.";

}  // namespace runner
