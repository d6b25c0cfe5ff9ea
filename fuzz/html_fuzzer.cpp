// Any text turned from HTML into lines ends, in time linear in its length, in
// lines without line breaks or surrounding white space.
#include "mail/html_text.h"

#include "engine/white_space.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString html = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = mail::htmlToText(html);
    if (text.isEmpty())
        return 0;
    for (const QStringView line : QStringView(text).split(u'\n')) {
        if (line.isEmpty() || engine::trimmed(line) != line || line.contains(u'\r'))
            std::abort();
    }
    return 0;
}
