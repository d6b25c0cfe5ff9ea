#include "platform/error_message.h"
#include "platform/errors.h"

#include <QException>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

TEST(ErrorMessage, DropsOneLeadingTypePrefix)
{
    const struct {
        QString text, shown;
    } cases[] = {
        {u"Exception: Δεν βρέθηκε το αρχείο /a/b.xlsx"_s, u"Δεν βρέθηκε το αρχείο /a/b.xlsx"_s},
        {u"FormatException: Λάθος μορφή"_s, u"Λάθος μορφή"_s},
        {u"Bad state: Κλειστό"_s, u"Κλειστό"_s},
        {u"Exception: Exception: διπλό"_s, u"Exception: διπλό"_s},
        {u"Σφάλμα: Exception: μέσα"_s, u"Σφάλμα: Exception: μέσα"_s},
        {u"Exception:χωρίς κενό"_s, u"Exception:χωρίς κενό"_s},
        {u"exception: πεζά"_s, u"exception: πεζά"_s},
    };
    for (const auto &[text, shown] : cases)
        EXPECT_EQ(platform::withoutTypePrefix(text), shown) << text.toStdString();
}

TEST(ErrorMessage, OurErrorsShowTheirMessageAsItIs)
{
    const platform::AccountError account(u"Exception: λάθος κωδικός"_s);
    EXPECT_EQ(platform::userMessage(account), u"Exception: λάθος κωδικός"_s);
    EXPECT_STREQ(account.what(), "Exception: λάθος κωδικός");
    try {
        throw platform::PylonError(u"Το Pylon δεν απαντά."_s);
    } catch (const platform::AppError &error) {
        EXPECT_EQ(platform::userMessage(std::current_exception()), u"Το Pylon δεν απαντά."_s);
    }
}

TEST(ErrorMessage, OtherExceptionsShowTheirTextWithoutPrefix)
{
    EXPECT_EQ(platform::userMessage(std::runtime_error("Bad state: κλειστό")), u"κλειστό"_s);
    EXPECT_EQ(platform::userMessage(std::make_exception_ptr(std::runtime_error("FormatException: x"))), u"x"_s);
    EXPECT_EQ(platform::userMessage(std::make_exception_ptr(42)), u"Άγνωστο σφάλμα."_s);
    EXPECT_EQ(platform::userMessage(std::runtime_error("")), u"Άγνωστο σφάλμα."_s);
    const QUnhandledException wrapped(std::make_exception_ptr(platform::CloudAiError(u"Το AI δεν απάντησε."_s)));
    EXPECT_EQ(platform::userMessage(wrapped), u"Το AI δεν απάντησε."_s);
}
