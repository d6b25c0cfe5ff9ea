/*
 * Checks the limits that decide how a reply is handled: the size above which it is read on another
 * thread, the number of values above which it is refused, and the characters kept of its start.
 */
#include "platform/http_reply.h"

#include "platform/transport_errors.h"
#include "tests/support/coro.h"
#include "tests/support/qt_printers.h"

#include <QThread>

#include <gtest/gtest.h>

namespace {

TEST(HttpReply, ALargeReplyIsReadOffTheCallingThreadASmallOneAtOnce)
{
    QThread *const here = QThread::currentThread();
    const auto where = [] { return QThread::currentThread(); };
    // The limit itself still counts as small; one byte more moves the work to another thread.
    EXPECT_EQ(testsupport::runTask(platform::readReply(platform::largeReplyBytes, where)), here);
    EXPECT_NE(testsupport::runTask(platform::readReply(platform::largeReplyBytes + 1, where)), here);

    const QByteArray large = "{\"text\":\"" + QByteArray(platform::largeReplyBytes, 'x') + "\"}";
    const platform::Json parsed = testsupport::runTask(platform::parseReply(large)).value();
    EXPECT_EQ(parsed["text"].get_ref<const std::string &>().size(), size_t(platform::largeReplyBytes));
    EXPECT_FALSE(testsupport::runTask(platform::parseReply("{\"cut\":")).has_value());
}

TEST(HttpReply, AReplyOfMoreValuesThanTheMostIsRefused)
{
    // The array counts as a value too: for 4 this builds [0,0,0], three zeros and their list.
    const auto listOf = [](qsizetype values) { return "[" + QByteArray("0,").repeated(values - 2) + "0]"; };
    EXPECT_TRUE(testsupport::runTask(platform::parseReply(listOf(platform::maxReplyValues))).has_value());
    EXPECT_THROW(testsupport::runTask(platform::parseReply(listOf(platform::maxReplyValues + 1))),
                 platform::OversizeError);
}

TEST(HttpReply, LeadingTextDecodesOnlyTheStartAndNeverHalfACharacter)
{
    const QByteArray body = QStringLiteral("🍋λ").repeated(1000).toUtf8();
    // Three means characters, not bytes or UTF-16 units: these take ten bytes in UTF-8.
    EXPECT_EQ(platform::leadingText(body, 3), QStringLiteral("🍋λ🍋"));
    EXPECT_EQ(platform::leadingText("ab\xff", 5), QStringLiteral("ab\uFFFD"));
}

}  // namespace
