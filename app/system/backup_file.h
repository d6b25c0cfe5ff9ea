#pragma once

#include "platform/json.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <QCoroTask>

// The password-protected backup file: "BVDATA1", a 16-byte salt and a 12-byte
// nonce, then the AES-256-GCM ciphertext of the gzipped JSON record with its
// tag; the key is PBKDF2-HMAC-SHA256 of the password (200,000 rounds), and the
// magic is authenticated with it. The key derivation runs in a background worker.
namespace app {

// The file of the record, with a fresh salt and nonce.
QCoro::Task<QByteArray> encryptBackup(platform::Json record, QString password);

// The record of the file. Fails (AppError) with the wrong-password message when
// the password or any byte is wrong, with the not-a-backup message for other
// files, and with the damaged-file message when what the password opened is no
// record.
QCoro::Task<platform::Json> decryptBackup(QByteArray bytes, QString password);

// "Brevanto-αντίγραφο-05-03-2026.bvdata" for a backup made on that local day.
QString backupFileName(const QDateTime &time);

// The failure of a record whose contents cannot be restored.
QString damagedBackupMessage();

}  // namespace app
