#pragma once

// The checks and messages of making and restoring a backup.
#include <QString>

#include <optional>

namespace ui {

inline constexpr int backupPasswordMinimum = 6;

// Why a new backup's password is refused, in the display language; none when
// the two fields agree and are long enough.
std::optional<QString> newBackupPasswordError(const QString &password, const QString &again);

// The message after a restore; the copy's date (DD/MM/YYYY) when it has one.
QString restoredMessage(const QString &date);

}  // namespace ui
