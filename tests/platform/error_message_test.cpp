/*
 * Checks how an exception becomes the text shown to the user. The program's own errors keep their
 * message untouched, while other exceptions lose one leading type name. The same function takes an
 * exception, an exception_ptr or Qt's wrapper around one, and falls back to a fixed text when
 * there is nothing to show.
 */
#include "platform/error_message.h"
#include "platform/errors.h"

#include <QException>

#include <gtest/gtest.h>

#include <stdexcept>

TEST(ErrorMessage, DropsOneLeadingTypePrefix)
{
    // A prefix counts only at the very start, with its exact case and the space after the colon,
    // and only one is taken off: a doubled "Exception: " keeps its second.
    const struct {
        QString text, shown;
    } cases[] = {
        {QStringLiteral("Exception: Δεν βρέθηκε το αρχείο /a/b.xlsx"),
         QStringLiteral("Δεν βρέθηκε το αρχείο /a/b.xlsx")},
        {QStringLiteral("FormatException: Λάθος μορφή"), QStringLiteral("Λάθος μορφή")},
        {QStringLiteral("Bad state: Κλειστό"), QStringLiteral("Κλειστό")},
        {QStringLiteral("Exception: Exception: διπλό"), QStringLiteral("Exception: διπλό")},
        {QStringLiteral("Σφάλμα: Exception: μέσα"), QStringLiteral("Σφάλμα: Exception: μέσα")},
        {QStringLiteral("Exception:χωρίς κενό"), QStringLiteral("Exception:χωρίς κενό")},
        {QStringLiteral("exception: πεζά"), QStringLiteral("exception: πεζά")},
    };
    for (const auto &[text, shown] : cases)
        EXPECT_EQ(platform::withoutTypePrefix(text), shown) << text.toStdString();
}

TEST(ErrorMessage, OurErrorsShowTheirMessageAsItIs)
{
    // The message starts with a prefix on purpose, to show that it is not stripped from our own
    // types.
    const platform::AccountError account(QStringLiteral("Exception: λάθος κωδικός"));
    EXPECT_EQ(platform::userMessage(account), QStringLiteral("Exception: λάθος κωδικός"));
    EXPECT_STREQ(account.what(), "Exception: λάθος κωδικός");
    try {
        throw platform::PylonError(QStringLiteral("Το Pylon δεν απαντά."));
    } catch (const platform::AppError &error) {
        // current_exception() holds the error only while a handler is running, so this has to stay
        // inside the catch.
        EXPECT_EQ(platform::userMessage(std::current_exception()), QStringLiteral("Το Pylon δεν απαντά."));
    }
}

TEST(ErrorMessage, OtherExceptionsShowTheirTextWithoutPrefix)
{
    EXPECT_EQ(platform::userMessage(std::runtime_error("Bad state: κλειστό")), QStringLiteral("κλειστό"));
    EXPECT_EQ(platform::userMessage(std::make_exception_ptr(std::runtime_error("FormatException: x"))),
              QStringLiteral("x"));
    // A thrown int is no std::exception and has no text, so the fixed message stands in, as it
    // does for an empty text.
    EXPECT_EQ(platform::userMessage(std::make_exception_ptr(42)), QStringLiteral("Άγνωστο σφάλμα."));
    EXPECT_EQ(platform::userMessage(std::runtime_error("")), QStringLiteral("Άγνωστο σφάλμα."));
    // The wrapper's own what() would not carry the message, so the exception inside it has to be
    // looked at.
    const QUnhandledException wrapped(
        std::make_exception_ptr(platform::CloudAiError(QStringLiteral("Το AI δεν απάντησε."))));
    EXPECT_EQ(platform::userMessage(wrapped), QStringLiteral("Το AI δεν απάντησε."));
}
