/*
 * Turns a caught exception into text for the user, trying the program's own errors first, then the
 * exception inside a Qt wrapper, then what(). The exception_ptr form unpacks its exception and
 * hands it to the other one.
 */
#include "platform/error_message.h"

#include "platform/errors.h"

#include <QException>

#include <array>

namespace platform {

namespace {

QString unknownFailure()
{
    return QStringLiteral("Άγνωστο σφάλμα.");
}

}  // namespace

QString withoutTypePrefix(QStringView text)
{
    static constexpr std::array prefixes{u"Exception: ", u"FormatException: ", u"Bad state: "};
    for (const char16_t *prefix : prefixes) {
        // Returns at the first match, so "Exception: Bad state: x" becomes "Bad state: x".
        if (text.startsWith(QStringView(prefix)))
            return text.mid(QStringView(prefix).size()).toString();
    }
    return text.toString();
}

QString userMessage(const std::exception &error)
{
    if (const auto *ours = dynamic_cast<const AppError *>(&error))
        return ours->message();
    // A raw QtConcurrent job wraps what it throws.
    if (const auto *wrapped = dynamic_cast<const QUnhandledException *>(&error); wrapped && wrapped->exception())
        return userMessage(wrapped->exception());
    const QString text = withoutTypePrefix(QString::fromUtf8(error.what()));
    // An exception whose text is empty, or was nothing but a prefix, still gives the user a
    // message.
    return text.isEmpty() ? unknownFailure() : text;
}

QString userMessage(std::exception_ptr error)
{
    // An exception_ptr can be inspected only by rethrowing it. A null pointer, or a thrown value
    // that is not a std::exception, falls through to the general message.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception &caught) {
        return userMessage(caught);
    } catch (...) {}
    return unknownFailure();
}

}  // namespace platform
