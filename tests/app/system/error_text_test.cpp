/*
 * Turns failures into the text a user sees and compares it in Greek and in English. An error of
 * the program's own keeps its template apart from its values, so the template can be translated
 * first and the values, such as a column name or a path, put in unchanged. Errors wrapped in a
 * QUnhandledException or held in an exception_ptr are unpacked to the same text, and every other
 * failure tried here gives one general message.
 */
#include "app/system/error_text.h"

#include "app/storage/translation.h"
#include "engine/format_error.h"
#include "mail/smtp_message.h"
#include "platform/errors.h"
#include "platform/free_file_name.h"

#include <QException>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace app;

namespace {

// The chosen language stays in force after a test ends. Going back to Greek here matters because
// tests of this fixture compare Greek texts before they choose a language.
class ShownMessage : public testing::Test {
protected:
    void TearDown() override { i18n::use(u"el"); }
};

const QString columnsTemplate =
    QStringLiteral("Το αρχείο χρειάζεται στήλη «Κωδικός» και στήλη «Τεμ/Κιβώτιο».\n\nΣτήλες του αρχείου: {0}");

}  // namespace

TEST_F(ShownMessage, OurErrorsTranslateTheTemplateThenFillIt)
{
    // The value is a word of the file, which must stay as it is in English too.
    const engine::FormatError format(columnsTemplate, {QStringLiteral("Είδη, Β")});
    const platform::UpdateError update(QStringLiteral("Δεν ήταν δυνατή η εγγραφή του αρχείου {0}."),
                                       {QStringLiteral("/tmp/Είδη.xlsx")});
    // With no English entry for this template the Greek one is used, and its {0} is still filled
    // with x.
    const platform::AppError untranslated(QStringLiteral("Κάτι χωρίς μετάφραση: {0}"), {QStringLiteral("x")});
    EXPECT_EQ(
        format.message(),
        QStringLiteral("Το αρχείο χρειάζεται στήλη «Κωδικός» και στήλη «Τεμ/Κιβώτιο».\n\nΣτήλες του αρχείου: Είδη, Β"));
    EXPECT_STREQ(update.what(), "Δεν ήταν δυνατή η εγγραφή του αρχείου /tmp/Είδη.xlsx.");
    EXPECT_EQ(shownMessage(format), format.message());
    EXPECT_EQ(shownMessage(update), update.message());

    i18n::use(u"en");
    EXPECT_EQ(shownMessage(format),
              QStringLiteral("The file needs a «Κωδικός» (code) column and a «Τεμ/Κιβώτιο» (pieces "
                             "per box) column.\n\nColumns in the file: Είδη, Β"));
    EXPECT_EQ(shownMessage(update), QStringLiteral("The file /tmp/Είδη.xlsx could not be written."));
    EXPECT_EQ(shownMessage(untranslated), QStringLiteral("Κάτι χωρίς μετάφραση: x"));
}

// The failures that name what they failed on reach an English screen in
// English, the name as it stands.
TEST_F(ShownMessage, FailuresThatNameAnAddressOrAFileAreEnglishOnAnEnglishScreen)
{
    QTemporaryDir root;
    // A plain file takes the name that the folder's parent needs, so creating Παραγγελίες/Μάιος
    // beneath it must fail.
    QFile blocking(root.filePath(QStringLiteral("Παραγγελίες")));
    ASSERT_TRUE(blocking.open(QIODevice::WriteOnly));
    const QString folder = root.filePath(QStringLiteral("Παραγγελίες/Μάιος"));
    i18n::use(u"en");
    try {
        mail::checkMailAddress(QStringLiteral("kava@mail.gr\r\nBcc: x@y.gr"));
        ADD_FAILURE() << "the address was taken";
    } catch (const platform::AppError &error) {
        // The carriage return and the line feed each show as one space, hence the two spaces
        // before Bcc and a message that stays on one line.
        EXPECT_EQ(shownMessage(error), QStringLiteral("The e-mail address «kava@mail.gr  Bcc: x@y.gr» is not valid."));
    }
    try {
        platform::writeUnderFreeName(folder, u"order.xlsx", "x");
        ADD_FAILURE() << "the file was written";
    } catch (const platform::AppError &error) {
        EXPECT_EQ(shownMessage(error), QStringLiteral("The folder %1 could not be created.").arg(folder));
    }
}

TEST_F(ShownMessage, FindsOurErrorInsideAWrappedOrStoredFailure)
{
    // Both errors are made while Greek is in force and shown after the switch: the language at the
    // time of showing decides.
    const auto stored = std::make_exception_ptr(platform::PylonError(QStringLiteral("Άγνωστο σφάλμα.")));
    const QUnhandledException wrapped(
        std::make_exception_ptr(engine::FormatError(columnsTemplate, {QStringLiteral("Α")})));
    i18n::use(u"en");
    EXPECT_EQ(shownMessage(stored), QStringLiteral("Unknown error."));
    EXPECT_EQ(shownMessage(wrapped),
              QStringLiteral("The file needs a «Κωδικός» (code) column and a «Τεμ/Κιβώτιο» (pieces per box) "
                             "column.\n\nColumns in the file: Α"));
}

TEST_F(ShownMessage, AnyOtherFailureShowsTheGeneralMessage)
{
    // Their texts are English and written for developers.
    const std::exception_ptr others[] = {
        std::make_exception_ptr(std::runtime_error("Exception: basic_string::_M_create")),
        std::make_exception_ptr(42),
        std::make_exception_ptr(QUnhandledException()),
        std::exception_ptr(),
    };
    // The int is no std::exception, the QUnhandledException holds nothing, and the last pointer is
    // null, which must be noticed before any rethrow because rethrowing a null exception_ptr is
    // undefined.
    for (const auto &other : others)
        EXPECT_EQ(shownMessage(other), QStringLiteral("Άγνωστο σφάλμα."));
    i18n::use(u"en");
    EXPECT_EQ(shownMessage(std::logic_error("")), QStringLiteral("Unknown error."));
}
