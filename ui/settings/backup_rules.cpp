/*
 * Words the backup flows' texts: why a new password is refused, with length tested before
 * agreement, and the message after a restore.
 */
#include "ui/settings/backup_rules.h"

#include "app/storage/translation.h"

namespace ui {

std::optional<QString> newBackupPasswordError(const QString &password, const QString &again)
{
    if (password.size() < backupPasswordMinimum)
        return app::i18n::tr(QStringLiteral("Τουλάχιστον 6 χαρακτήρες."));
    if (password != again)
        return app::i18n::tr(QStringLiteral("Οι δύο κωδικοί δεν είναι ίδιοι."));
    return std::nullopt;
}

QString restoredMessage(const QString &date)
{
    // The leading space belongs to the date's part, so without a date none is left before the full
    // stop.
    const QString of = date.isEmpty() ? QString() : app::i18n::trf(QStringLiteral(" της {0}"), date);
    return app::i18n::trf(QStringLiteral("Έγινε επαναφορά του αντιγράφου{0}."), of);
}

}  // namespace ui
