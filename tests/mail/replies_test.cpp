// A reply is read for its new text, whatever its program: the order it quotes
// is history. A forward, and a mail that only quotes, are read whole.
#include "mail/mime_message.h"
#include "mail/service_fields_p.h"
#include "mail/text_lines.h"

#include "tests/mail/fixtures.h"
#include "tests/support/coro.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

using mail::BodyKind;
using mail::bodyLines;

namespace {

const QString newOrder = QStringLiteral("Προσθέστε και 2 κιβ ΑΛΦΑ 330 κουτί");
const QStringList oldOrder{QStringLiteral("2 κιβ ΑΜΣΤΕΛ 330"), QStringLiteral("3 κιβ HEINEKEN 500")};

mail::MailRead reply(const char *file)
{
    return testsupport::runTask(
        mail::parseMessage(testsupport::fixtureBytes(QStringLiteral("mail/replies"), QString::fromLatin1(file))));
}

}  // namespace

TEST(Replies, OnlyTheNewTextOfEveryProgramsReply)
{
    const char *const files[] = {
        "gmail_greek_wrapped.eml",
        "gmail_english_wrapped.eml",
        "thunderbird_greek_wrapped.eml",
        "android_gmail_greek.eml",
        "apple_mail_greek.eml",
        "yahoo_english.eml",
        "outlook_english.eml",
        "outlook_greek.eml",
        "outlook_original_message.eml",
        "hotmail_quoted_header.eml",
        "no_attribution_in_reply_to.eml",
        "gmail_html_only.eml",
        "outlook_html_greek.eml",
    };
    for (const char *file : files) {
        SCOPED_TRACE(file);
        const mail::MailRead read = reply(file);
        EXPECT_EQ(read.lines, QStringList{newOrder});
        // The mail pane shows the whole message: the lines, then the history.
        QStringList whole;
        for (const QString &piece : mail::splitLines(read.content)) {
            if (!piece.trimmed().isEmpty())
                whole.append(piece.trimmed());
        }
        EXPECT_EQ(read.lines + read.history, whole);
    }
}

TEST(Replies, ForwardsBulletsAndQuotesOnlyAreReadWhole)
{
    const struct {
        const char *file;
        QStringList lines;
    } cases[] = {
        {"bullets_new_order.eml",
         {QStringLiteral("Παραγγελία για αύριο:"), QStringLiteral("> 2 κιβ νερό"), QStringLiteral("> 3 κιβ σόδα")}},
        {"forward_as_quote.eml",
         QStringList{QStringLiteral("Στις Δευ 14 Δεκ 2026 στις 10:02, Κάβα Νίκου <kava@example.gr> έγραψε:"),
                     QStringLiteral("> 2 κιβ ΑΜΣΤΕΛ 330"), QStringLiteral("> 3 κιβ HEINEKEN 500")}},
        {"gmail_forward.eml",
         QStringList{QStringLiteral("Σας προωθώ την παραγγελία της Κάβας."),
                     QStringLiteral("---------- Forwarded message ---------"),
                     QStringLiteral("From: Κάβα Νίκου <kava@example.gr>"),
                     QStringLiteral("Date: Mon, Dec 14, 2026 at 10:02 AM"), QStringLiteral("Subject: Παραγγελία"),
                     QStringLiteral("To: <giorgos@example.gr>")}
             + oldOrder},
        {"thunderbird_forward.eml",
         QStringList{QStringLiteral("Γιώργος"), QStringLiteral("Πωλητής"), QStringLiteral("τηλ. 2100000000"),
                     QStringLiteral("Ευχαριστώ"), QStringLiteral("-------- Forwarded Message --------"),
                     QStringLiteral("Subject: \tΠαραγγελία"), QStringLiteral("Date: \tMon, 14 Dec 2026 10:02:00 +0200"),
                     QStringLiteral("From: \tΚάβα Νίκου <kava@example.gr>"), QStringLiteral("To: \tgiorgos@example.gr")}
             + oldOrder},
        // The forwarded reply's own history is left out.
        {"outlook_forward_with_history.eml",
         {QStringLiteral("Για εκτέλεση."), QStringLiteral("________________________________"),
          QStringLiteral("From: Kava Nikou <kava@example.gr>"),
          QStringLiteral("Sent: Monday, December 14, 2026 10:30 AM"), QStringLiteral("To: giorgos@example.gr"),
          QStringLiteral("Subject: RE: Παραγγελία"), newOrder}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(reply(c.file).lines, c.lines);
    }
}

// The Microsoft, Outlook and relay sources give the body and the subject; the
// reply reads the same through them.
TEST(Replies, TheSameThroughTheServiceSources)
{
    for (const char *file : {"gmail_greek_wrapped.eml", "outlook_greek.eml", "hotmail_quoted_header.eml",
                             "gmail_forward.eml", "outlook_forward_with_history.eml"}) {
        SCOPED_TRACE(file);
        const mail::MailRead read = reply(file);
        const mail::MailRead serviced =
            mail::readMessage(read.fromEmail, read.fromName, read.subject, read.content, mail::Attachments());
        EXPECT_EQ(serviced.lines, read.lines);
    }
}

TEST(Replies, TheCutHoweverShortTheNewTextAndWhereItIsNone)
{
    const QString attribution = QStringLiteral("On Mon, Dec 14, 2026 at 10:02 AM Kava <kava@example.gr> wrote:");
    const struct {
        QString text;
        BodyKind kind;
        QStringList lines;
    } cases[] = {
        // One line of new text is enough.
        {QStringLiteral("Ευχαριστώ!\n") + attribution + QStringLiteral("\n> 2 κιβ νερό"),
         BodyKind::Message,
         {QStringLiteral("Ευχαριστώ!")}},
        // A bare From: line stands as text until 4 lines were kept.
        {QStringLiteral("a\nb\nFrom: x\nc"),
         BodyKind::Reply,
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("From: x"), QStringLiteral("c")}},
        // In a reply, lines quoted below new text are history, the new text
        // between them is kept.
        {QStringLiteral("Ναι\n> 2 κιβ νερό\nκαι 1 κιβ σόδα\n> 3 κιβ χυμός"),
         BodyKind::Reply,
         {QStringLiteral("Ναι"), QStringLiteral("και 1 κιβ σόδα")}},
        {QStringLiteral("Ναι\n> 2 κιβ νερό"),
         BodyKind::Message,
         {QStringLiteral("Ναι"), QStringLiteral("> 2 κιβ νερό")}},
        // Quoting before any new text is read: a reply written under the quote.
        {QStringLiteral("> 2 κιβ νερό\nκαι 1 κιβ σόδα"),
         BodyKind::Reply,
         {QStringLiteral("> 2 κιβ νερό"), QStringLiteral("και 1 κιβ σόδα")}},
        // A forward's first header is read through, the next one ends its text.
        {QStringLiteral("Για εκτέλεση\nFrom: a@example.gr\nSent: Mon\n2 κιβ νερό\nFrom: b@example.gr\nDate: Sun\nold"),
         BodyKind::Forward,
         {QStringLiteral("Για εκτέλεση"), QStringLiteral("From: a@example.gr"), QStringLiteral("Sent: Mon"),
          QStringLiteral("2 κιβ νερό")}},
        // "On" and "wrote:" two lines apart are no attribution.
        {QStringLiteral("On Monday\nplease\nsomeone wrote:"),
         BodyKind::Reply,
         {QStringLiteral("On Monday"), QStringLiteral("please"), QStringLiteral("someone wrote:")}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(bodyLines(c.text, c.kind), c.lines) << c.text.toStdString();
}

TEST(Replies, KindBySubjectPrefixThenByHeaders)
{
    const struct {
        const char16_t *subject;
        bool answers;
        BodyKind kind;
    } cases[] = {
        {u"Re: Παραγγελία", false, BodyKind::Reply},
        {u"RE: Παραγγελία", false, BodyKind::Reply},
        {u"ΑΠ: Παραγγελία", false, BodyKind::Reply},
        {u"Σχετ: Παραγγελία", false, BodyKind::Reply},
        {u"απ:x", false, BodyKind::Reply},
        {u"Fwd: Re: Παραγγελία", true, BodyKind::Forward},
        {u"FW: x", false, BodyKind::Forward},
        {u"ΠΡΘ: x", false, BodyKind::Forward},
        {u"Παραγγελία", true, BodyKind::Reply},
        {u"Παραγγελία", false, BodyKind::Message},
        {u"Rex: Παραγγελία", false, BodyKind::Message},
        {u"Re Παραγγελία", false, BodyKind::Message},
    };
    for (const auto &c : cases)
        EXPECT_EQ(mail::bodyKindOf(QString::fromUtf16(c.subject), c.answers), c.kind)
            << QString::fromUtf16(c.subject).toStdString();
}
