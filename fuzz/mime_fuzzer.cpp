// Any bytes read as a mail message end in a MailRead, whatever their MIME tree,
// headers, encodings or attachments hold.
#include "mail/mime_message.h"
#include "mail/text_lines.h"

#include <QCoreApplication>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "mime_fuzzer";
    static char *argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    // A PDF attachment is read on a worker: wait for it on an event loop.
    const mail::MailRead read =
        QCoro::waitFor(mail::parseMessage(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size))));
    mail::bodyLines(read.content);
    return 0;
}
