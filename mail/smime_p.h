#pragma once

#include <QByteArray>

namespace mail {

// What an S/MIME body (application/pkcs7-mime) holds for reading.
struct SmimeBody {
    enum Kind {
        Signed,      // signed data with its content inside: `content`, a MIME entity
        Encrypted,   // enveloped for its recipients' keys, which we do not hold
        Unreadable,  // not CMS, or signed data without content (certificates only)
    };
    Kind kind = Unreadable;
    QByteArray content;
};

// Opens the DER bytes of a CMS structure. The signature of signed data is not
// checked: its content is read as any unsigned mail is, and the caller says so.
SmimeBody openSmime(const QByteArray &der);

}  // namespace mail
