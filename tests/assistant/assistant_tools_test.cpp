/*
 * Calls the assistant's tools by name with JSON arguments and compares their JSON answers, for the
 * local provider, which gets mail as it is, and for cloud providers, which get pseudonyms and
 * shortened content. Over the demo state, tables of calls run in turn through one AssistantTools
 * object, which remembers the listed mails and the order it last read, so the sequence of the
 * cases matters. Failures are turned into JSON as well, so refusals and results are compared in
 * the same way. A small state written by hand supplies a mail list that the demo inbox lacks.
 */
#include "assistant/assistant_tools.h"

#include "engine/row_json.h"
#include "platform/errors.h"
#include "tests/assistant/assistant_fixture.h"
#include "tests/support/coro.h"

#include <QFile>

#include <gtest/gtest.h>

using platform::Json;
using testsupport::runTask;

namespace {

// A result, or {"error": its message} for a failure.
Json outcome(ai::AssistantTools &tools, const char *name, const Json &args)
{
    // Only platform::AppError becomes an answer. Any other exception leaves the helper and fails
    // the test.
    try {
        return runTask(tools.run(QString::fromUtf8(name), args));
    } catch (const platform::AppError &error) {
        return {{"error", platform::toUtf8(error.message())}};
    }
}

// args and expected are JSON text, parsed when the case runs.
struct ToolCase {
    const char *name;
    const char *args;
    const char *expected;
};

// Keeps the tools and what they are built over alive for the whole test. A test asks tools() for a
// provider and passes the result to runCases or outcome.
class AssistantToolsTest : public AssistantTest {
protected:
    // A second call replaces the tools of the first, so a reference obtained earlier must not be
    // used afterwards. m_privacy stays the same across calls.
    ai::AssistantTools &tools(const QString &provider)
    {
        m_reach = ai::assistantStateOf(*m_state, {});
        m_tools = std::make_unique<ai::AssistantTools>(*m_reach, provider, m_privacy);
        return *m_tools;
    }

    // Each case in turn on the same tools, compared as ordered JSON.
    void runCases(ai::AssistantTools &tools, std::initializer_list<ToolCase> cases)
    {
        for (const ToolCase &each : cases) {
            // Names the call in each failure below, because all cases of a table fail at the same
            // line.
            SCOPED_TRACE(std::string(each.name) + " " + each.args);
            const Json expected = Json::parse(each.expected);
            const Json got = outcome(tools, each.name, Json::parse(each.args));
            EXPECT_EQ(got, expected) << got.dump() << "\n  expected " << expected.dump();
        }
    }

    // Destruction runs from the bottom up: the tools go first, then the state adapter and the
    // privacy object they were built with.
    ai::Privacy m_privacy;
    std::unique_ptr<ai::AssistantState> m_reach;
    std::unique_ptr<ai::AssistantTools> m_tools;
};

}  // namespace

// Compares the list with a stored JSON file, found through an environment variable that the test
// run has to set. The two conversions are checked at fixed positions, 3 in the one and 0 and 7 in
// the other, so a tool inserted before them shifts these numbers.
TEST(AssistantToolList, IsTheWrittenListAndItsTwoConversions)
{
    QFile golden(qEnvironmentVariable("BREVANTO_SOURCE_DIR")
                 + QStringLiteral("/tests/fixtures/assistant/tool_list.json"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    const std::optional<Json> expected = platform::parseJson(golden.readAll());
    ASSERT_TRUE(expected);
    // Ordered: the keys in the order written.
    EXPECT_EQ(platform::encodeJson(ai::AssistantTools::list()), platform::encodeJson(*expected));

    const Json &functions = ai::AssistantTools::functions();
    ASSERT_EQ(functions.size(), expected->size());
    EXPECT_EQ(functions[3], Json::parse(R"({"type":"function","function":{"name":"set_row_quantity",
        "description":"Ορίζει ποσότητα και μονάδα μιας γραμμής. Η άλλη μονάδα υπολογίζεται μόνη της.",
        "parameters":{"type":"object","properties":{"row":{"type":"integer"},"quantity":{"type":"number"},
        "unit":{"type":"string","enum":["ΤΕΜ","ΚΙΒ"]}},"required":["row","quantity","unit"],
        "additionalProperties":false}}})"));

    // The search covers the encoded text, so additionalProperties is found at any depth. The first
    // entry shows that a tool without arguments has no parameters key at all in this form.
    const Json &declarations = ai::AssistantTools::geminiDeclarations();
    EXPECT_EQ(platform::encodeJson(declarations).indexOf("additionalProperties"), -1);
    EXPECT_EQ(declarations[0], Json::parse(R"({"name":"get_current_order","description":)"
                                           + (*expected)[0]["description"].dump() + "}"));
    EXPECT_EQ(declarations[7]["parameters"], Json::parse(R"({"type":"object","properties":{"email_id":
        {"type":"string","description":"Το id από list_emails"}},"required":["email_id"]})"));
}

// The calls build on each other: list_emails hands out e1 to e5, and the later cases use them. "
// e2 " is accepted with spaces around it, while e9 was not handed out and is refused.
TEST_F(AssistantToolsTest, TheLocalModelReadsAndSearchesTheDemoCatalogAndInbox)
{
    ai::AssistantTools &local = tools(QStringLiteral("local"));
    runCases(
        local,
        {
            {"get_current_order", "{}", R"({"open_order":null,"note":"Δεν είναι ανοιχτό κάποιο email."})"},
            {"search_items", R"({"query":"σοδα"})",
             R"({"query":"σοδα","best_match":{"code":"D4003","name":"ΣΟΔΑ 330ML","pieces_per_box":24},"other_matches":[]})"},
            {"search_items", R"({"query":"μαστιχα","include_inactive":true})",
             R"({"query":"μαστιχα","best_match":{"code":"D3003","name":"ΛΙΚΕΡ ΜΑΣΤΙΧΑ 700ML","pieces_per_box":6,
             "active":false},"other_matches":[]})"},
            {"search_items", R"({"query":"ξυλοκάρβουνα"})",
             R"({"query":"ξυλοκάρβουνα","best_match":null,"note":"Δεν βρέθηκε κανένα είδος."})"},
            {"list_emails", R"({"only_orders":true,"only_not_sent":"yes"})",
             R"({"today":"2026-12-16","total":5,"total_today":5,"emails_newest_first":[
           {"id":"e1","date":"2026-12-16T09:58","today":true,"from":"Κάβα Παράδειγμα","subject":"ΠΑΡΑΓΓΕΛΙΑ ΓΙΑ ΑΥΡΙΟ","is_order":true,"sent":false},
           {"id":"e2","date":"2026-12-16T09:51","today":true,"from":"Bar Demo","subject":"Παραγγελία","is_order":true,"sent":false},
           {"id":"e3","date":"2026-12-16T09:35","today":true,"from":"ΠΩΛΗΤΗΣ ΔΟΚΙΜΗΣ","subject":"Cafe Demo","is_order":true,"sent":false},
           {"id":"e4","date":"2026-12-16T09:02","today":true,"from":"Hotel Demo","subject":"Order 2045","is_order":true,"sent":false},
           {"id":"e5","date":"2026-12-16T07:50","today":true,"from":"Κάβα Δεύτερη","subject":"ΣΥΜΠΛΗΡΩΜΑ","is_order":true,"sent":false}]})"},
            {"read_email", R"({"email_id":" e2 "})",
             R"({"from":"Bar Demo <info@bar-demo.gr>","subject":"Παραγγελία","lines":["Καλησπέρα,","για την Παρασκευή:",
             "3 κιβ σόδα","12 τεμ τονικ","1 κιβ καφές espresso","Ευχαριστώ"],"notes":[]})"},
            // A full id of the list is taken too; one the model made up is not.
            {"read_email", R"({"email_id":"m4"})",
             R"({"from":"Newsletter <newsletter@prosfores-demo.gr>","subject":"Νέες προσφορές του μήνα",
             "lines":["Δείτε τις νέες προσφορές μας!"],"notes":[]})"},
            {"read_email", R"({"email_id":"m99"})", R"({"error":"Το email δεν βρέθηκε στη λίστα."})"},
            {"read_email", R"({"email_id":"e9"})", R"({"error":"Το email δεν βρέθηκε στη λίστα."})"},
            {"open_email", R"({"email_id":"e3"})", R"({"opened":"e3"})"},
            {"frobnicate", "{}", R"({"error":"Άγνωστο εργαλείο frobnicate"})"},
        });
    // The short id e3 has led back to the mail with the id m3 and made it the current order.
    EXPECT_EQ(m_state->currentOrder()->header.id, QStringLiteral("m3"));
}

// Takes one order through a sequence in which each call finds what the previous one left: a change
// before any read, calls with bad arguments, valid changes, and finally a change after another
// order was opened.
TEST_F(AssistantToolsTest, ChangesLandOnlyOnTheOrderTheModelReadAndAreCheckedFirst)
{
    const std::shared_ptr<app::Order> order = openDemo(QStringLiteral("m1"));
    ASSERT_EQ(order->rows.size(), 5);
    ai::AssistantTools &local = tools(QStringLiteral("local"));
    // The order is open, but these tools have not read it yet, so a change that is otherwise valid
    // is refused.
    runCases(
        local,
        {
            {"add_row", R"({"code":"D4003","quantity":1,"unit":"ΚΙΒ"})",
             R"({"error":"Η ανοιχτή παραγγελία δεν είναι αυτή που διάβασες. Διάβασέ την ξανά με get_current_order."})"},
        });
    // This read ties the tools to the order; without it, the valid changes further down would be
    // refused like the one above.
    const Json described = outcome(local, "get_current_order", Json::object());
    EXPECT_EQ(described["customer"], "Κάβα Παράδειγμα");
    EXPECT_EQ(described["from"], "Κάβα Παράδειγμα <orders@kava-paradeigma.gr>");
    EXPECT_EQ(described["date"], "2026-12-16T09:58:00");
    EXPECT_EQ(described["order_no"], nullptr);
    EXPECT_EQ(described["email_lines"].size(), 9);
    // Two boxes of 6 give 12 pieces. The score is taken from the row itself, and a score below 90
    // is what sets needs_check.
    EXPECT_EQ(described["rows"][0], Json::parse(R"({"row":1,"code":"D1001","name":"ΣΙΡΟΠΙ ΒΑΝΙΛΙΑ 1L","quantity":"2",
        "unit":"ΚΙΒ","pieces":12,"boxes":2,"pieces_per_box":6,"confidence":)"
                                                + std::to_string(order->rows[0].score) + R"(,"needs_check":)"
                                                + (order->rows[0].score < 90 ? "true" : "false")
                                                + R"(,"email_text":"2 κιβ σιρόπι βανίλια"})"));
    // QList shares its data until one side writes, so this copy keeps the old rows even if a call
    // changes those of the order.
    const QList<engine::Row> before = order->rows;
    // Rows count from 1, so with 5 rows both 0 and 6 are outside. The first case has a wrong row
    // and an unknown code, and the row is reported. 1e300 fits no integer type, and converting
    // such a double is undefined in C++, so the range has to be settled beforehand.
    // 9007199254740994 is 2^53 + 2, beyond the range where a double can hold every whole number.
    // Units must match exactly: lower-case κιβ is refused.
    runCases(local, {
                        {"change_row_item", R"({"row":0,"code":"ZZZ"})",
                         R"({"error":"Δεν υπάρχει γραμμή 0 (η παραγγελία έχει 5 γραμμές)."})"},
                        {"change_row_item", R"({"row":6,"code":"D1003"})",
                         R"({"error":"Δεν υπάρχει γραμμή 6 (η παραγγελία έχει 5 γραμμές)."})"},
                        {"delete_row", R"({"row":1e300})",
                         R"({"error":"Δεν υπάρχει γραμμή 1e+300 (η παραγγελία έχει 5 γραμμές)."})"},
                        {"delete_row", R"({"row":-1e300})",
                         R"({"error":"Δεν υπάρχει γραμμή -1e+300 (η παραγγελία έχει 5 γραμμές)."})"},
                        {"delete_row", R"({"row":"2"})", R"({"error":"Το όρισμα row πρέπει να είναι αριθμός."})"},
                        {"change_row_item", R"({"row":2,"code":"ZZZ"})",
                         R"({"error":"Δεν υπάρχει είδος με κωδικό ZZZ. Βρες τον με search_items."})"},
                        {"change_row_item", R"({"row":2})", R"({"error":"Λείπει το όρισμα code."})"},
                        {"set_row_quantity", R"({"row":1,"quantity":0,"unit":"ΤΕΜ"})",
                         R"({"error":"Η ποσότητα πρέπει να είναι θετικός αριθμός."})"},
                        {"set_row_quantity", R"({"row":1,"quantity":-2,"unit":"ΤΕΜ"})",
                         R"({"error":"Η ποσότητα πρέπει να είναι θετικός αριθμός."})"},
                        {"set_row_quantity", R"({"row":1,"quantity":9007199254740994,"unit":"ΤΕΜ"})",
                         R"({"error":"Η ποσότητα είναι πολύ μεγάλη."})"},
                        {"set_row_quantity", R"({"row":1,"quantity":1e300,"unit":"ΤΕΜ"})",
                         R"({"error":"Η ποσότητα είναι πολύ μεγάλη."})"},
                        {"set_row_quantity", R"({"row":1,"quantity":2,"unit":"κιβ"})",
                         R"({"error":"Η μονάδα πρέπει να είναι ΤΕΜ ή ΚΙΒ."})"},
                        {"add_row", R"({"code":"D4003","quantity":2,"unit":"BOX"})",
                         R"({"error":"Η μονάδα πρέπει να είναι ΤΕΜ ή ΚΙΒ."})"},
                    });
    // Nothing that failed changed a row.
    for (qsizetype at = 0; at < before.size(); ++at)
        EXPECT_EQ(engine::rowToJson(order->rows[at]), engine::rowToJson(before[at]));

    // Row 1.9 is cut to 1, not rounded to 2. With 6 pieces to a box, 0.3 pieces are 0.3 / 6 = 0.05
    // boxes, and 2.5 boxes are 15 pieces. The quantity is text with a decimal comma, while pieces
    // and boxes stay numbers. The new row makes the order 6 rows long, and deleting row 3 brings
    // it back to 5.
    runCases(local,
             {
                 {"set_row_quantity", R"({"row":1.9,"quantity":0.3,"unit":"ΤΕΜ"})",
                  R"({"row":1,"quantity":"0,3","unit":"ΤΕΜ","pieces":0.3,"boxes":0.05})"},
                 {"set_row_quantity", R"({"row":2,"quantity":2.0,"unit":"ΚΙΒ"})",
                  R"({"row":2,"quantity":"2","unit":"ΚΙΒ","pieces":12,"boxes":2})"},
                 {"set_row_quantity", R"({"row":2,"quantity":2.5,"unit":"ΚΙΒ"})",
                  R"({"row":2,"quantity":"2,5","unit":"ΚΙΒ","pieces":15,"boxes":2.5})"},
                 {"change_row_item", R"({"row":5,"code":" D1003 "})",
                  R"({"row":5,"code":"D1003","name":"ΣΙΡΟΠΙ ΦΟΥΝΤΟΥΚΙ 1L"})"},
                 {"add_row", R"({"code":"D4003","quantity":3,"unit":"ΚΙΒ"})",
                  R"({"row":6,"code":"D4003","name":"ΣΟΔΑ 330ML"})"},
                 {"delete_row", R"({"row":3})", R"({"deleted_row":3,"code":"D3001","name":"ΛΙΚΕΡ ΜΑΝΤΑΡΙΝΙ 700ML"})"},
             });
    // This is the former row 5: deleting row 3 moved it from index 4 to index 3. An item chosen
    // through the assistant is marked as such and gets the full score.
    EXPECT_EQ(order->rows[3].how, engine::how::assistant);
    EXPECT_EQ(order->rows[3].score, 100);
    const engine::Row &added = order->rows.last();
    // 3 boxes of 24 pieces. The source text below is empty because no line of the mail led to this
    // row.
    EXPECT_EQ(added.pieces, 72.0);
    EXPECT_TRUE(added.src.isEmpty());
    // Stops before the last row, which is the added one and would equal itself.
    for (qsizetype at = 0; at + 1 < order->rows.size(); ++at)
        EXPECT_NE(order->rows[at].id, added.id) << "the new row took the id of row " << at + 1;
    EXPECT_NE(added.id, 0U);
    // Row numbers are those that held at the moment of each change: the new row is called 6,
    // although it became row 5 once row 3 was gone. The refused calls left no entry.
    EXPECT_EQ(local.changes(), (QStringList{
                                   QStringLiteral("Γραμμή 1: 0,3 ΤΕΜ"),
                                   QStringLiteral("Γραμμή 2: 2 ΚΙΒ"),
                                   QStringLiteral("Γραμμή 2: 2,5 ΚΙΒ"),
                                   QStringLiteral("Γραμμή 5: είδος → D1003 ΣΙΡΟΠΙ ΦΟΥΝΤΟΥΚΙ 1L"),
                                   QStringLiteral("Νέα γραμμή 6: D4003 ΣΟΔΑ 330ML"),
                                   QStringLiteral("Διαγράφηκε η γραμμή 3: D3001 ΛΙΚΕΡ ΜΑΝΤΑΡΙΝΙ 700ML"),
                               }));
    // The new item was learned for the line: opened again, the line finds it.
    EXPECT_EQ(openDemo(QStringLiteral("m1"))->rows[4].code, QStringLiteral("D1003"));

    // The clerk opened another mail meanwhile: no change lands on either order.
    const std::shared_ptr<app::Order> other = openDemo(QStringLiteral("m2"));
    // The tools still remember m1 as the order they read. Row 1 exists in both orders, so the
    // refusal below can only come from the switch.
    m_state->setCurrentOrder(other);
    const Json otherBefore = engine::rowToJson(other->rows.first());
    runCases(
        local,
        {
            {"delete_row", R"({"row":1})",
             R"({"error":"Η ανοιχτή παραγγελία δεν είναι αυτή που διάβασες. Διάβασέ την ξανά με get_current_order."})"},
        });
    EXPECT_EQ(engine::rowToJson(other->rows.first()), otherBefore);
    // Still the 5 rows left by one addition and one deletion, so the call did not land on the
    // order read earlier either.
    EXPECT_EQ(order->rows.size(), 5);
    // With nothing open the message is a different one, since there is no order to read again.
    m_state->setCurrentOrder(nullptr);
    runCases(local, {{"delete_row", R"({"row":1})", R"({"error":"Δεν υπάρχει ανοιχτή παραγγελία."})"}});
}

// Reads an order, the list and a hand-off as a cloud provider and looks for real names and contact
// details in the answers. The same hand-off read by the local provider at the end shows that the
// details were there to be withheld.
TEST_F(AssistantToolsTest, ACloudModelGetsPseudonymsItemLinesAndNoContactNotes)
{
    // Added before the list is asked for, so the hand-off is among its mails. The file holds one
    // item row and a contact block, whose address is the text searched for below.
    addScanFile(QStringLiteral("tradeloom_0f8fad5b-d9cb-469f-a165-70867728950e.repeat"),
                R"({"c":"Ταβέρνα Θάλασσα","cc":"Π042","rows":[["D4003","ΣΟΔΑ 330ML","2","ΚΙΒ"]],"tradeloom":true,)"
                R"("tradeloom_contact":{"name":"Μαρία","address":"Λιμάνι 4, Πάρος","phone":"2284012345",)"
                R"("email":"maria@thalassa.gr"}})");
    openDemo(QStringLiteral("m1"));
    ai::AssistantTools &cloud = tools(QStringLiteral("claude"));
    const Json described = outcome(cloud, "get_current_order", Json::object());
    // Customer and sender share one pseudonym here, where the local model gets a name and an
    // address.
    EXPECT_EQ(described["customer"], "Πελάτης 1");
    EXPECT_EQ(described["from"], "Πελάτης 1");
    // The local model gets 9 lines of this mail, the cloud only these 5 that name items.
    EXPECT_EQ(described["email_lines"],
              Json::parse(R"(["2 κιβ σιρόπι βανίλια","9 τεμ πουρέ σύκο","6 μπουκάλια λικέρ μανταρίνι",
                              "1 κιβ αναψυκτικό lime","2 πασιον"])"));

    const Json listed = outcome(cloud, "list_emails", Json::object());
    EXPECT_EQ(listed["total"], 7);
    QStringList senders;
    for (const Json &entry : listed["emails_newest_first"])
        senders.append(QString::fromStdString(entry["id"].get<std::string>() + " " + entry["from"].get<std::string>()));
    EXPECT_EQ(senders.size(), 7);
    // The pseudonym given out with the order turns up again in the list, so the model can connect
    // the two without learning the name.
    EXPECT_TRUE(senders.contains(QStringLiteral("e2 Πελάτης 1"))) << senders.join(u',').toStdString();
    for (const QString &sender : senders)
        EXPECT_FALSE(sender.contains(QStringLiteral("Bar Demo")) || sender.contains(QStringLiteral("Θάλασσα")));

    const QString handOff = QStringLiteral("scan:tradeloom_0f8fad5b-d9cb-469f-a165-70867728950e.repeat");
    const Json read = outcome(cloud, "read_email", {{"email_id", platform::toUtf8(handOff)}});
    // Two similar keys: notes is the list of remarks from the mail, empty here, and note tells the
    // model why lines are absent.
    EXPECT_EQ(read["notes"], Json::array()) << read.dump();
    EXPECT_EQ(read["note"], "Για λόγους απορρήτου στέλνονται μόνο οι γραμμές με είδη.");
    // Searches the whole encoded answer, so the address would be found under any key.
    EXPECT_EQ(platform::encodeJson(read).indexOf("Λιμάνι"), -1);
    // The local model, on this computer, reads them.
    const Json readHere =
        outcome(tools(QStringLiteral("local")), "read_email", {{"email_id", platform::toUtf8(handOff)}});
    // The call above replaced the tools that cloud refers to, so cloud must not be used from here
    // on.
    EXPECT_TRUE(readHere["notes"].dump().find("Λιμάνι 4, Πάρος") != std::string::npos) << readHere.dump();
}

namespace {

// Only a mail list, for what the demo inbox cannot show.
class MailListState final : public ai::AssistantState {
public:
    explicit MailListState(QList<mail::MailHeader> mails) : m_mails(std::move(mails)) {}

    // Null is enough for the catalog and the order, because the test over this state calls
    // list_emails only.
    std::shared_ptr<const engine::Catalog> catalog() const override { return nullptr; }
    std::shared_ptr<app::Order> currentOrder() const override { return nullptr; }
    QList<mail::MailHeader> allMails() const override { return m_mails; }
    bool isOrder(const mail::MailHeader &) const override { return true; }
    // Exactly one mail counts as sent, so the filter for unsent mails turns 25 into 24.
    bool isSent(const QString &id) const override { return id == u"id3"; }
    bool isHandOff(const QString &) const override { return false; }
    QCoro::Task<mail::MailRead> readMail(QString) override { co_return mail::MailRead{}; }
    QCoro::Task<std::shared_ptr<app::Order>> openMail(QString) override { co_return std::shared_ptr<app::Order>(); }
    void fillTotals(engine::Row &) const override {}
    void adoptRow(engine::Row &) override {}
    QCoro::Task<> learn(app::Order, engine::Row) override { co_return; }
    void changed() override {}
    bool localOnly() const override { return false; }
    bool localThink() const override { return false; }
    QCoro::Task<> logAi(QString, QString, QString) override { co_return; }
    // Fixes what counts as today: the mails dated 5 March are today's, and those of 4 March are
    // not.
    QDateTime now() const override { return QDateTime(QDate(2026, 3, 5), QTime(12, 0)); }

private:
    QList<mail::MailHeader> m_mails;
};

}  // namespace

// Two AssistantTools objects over the same 25 mails and the same privacy object show what differs
// between a cloud and a local provider. The first of them lists twice, to show that short ids
// outlast a change of filter.
TEST(AssistantToolsMailList, ShortIdsStayCloudListsAreCutAndSubjectsNeverSplitAPair)
{
    QList<mail::MailHeader> mails;
    // Mails 1 to 3 get today's date, hence total_today is 3 later on. Odd mails have a sender
    // name; even ones have only an address.
    for (int at = 1; at <= 25; ++at)
        mails.append({QStringLiteral("id%1").arg(at), QStringLiteral("a%1@shop.gr").arg(at),
                      at % 2 ? QStringLiteral("Shop %1").arg(at) : QString(), QStringLiteral("Order %1").arg(at),
                      QDateTime(QDate(2026, 3, at <= 3 ? 5 : 4), QTime(9, 0)), false});
    // 79 letters and an emoji: the cut after 80 characters keeps the whole pair.
    mails[0].subject = QString(79, u'x') + QStringLiteral("🍋") + QStringLiteral("tail");
    // An emoji takes two units in UTF-16. After 80 letters it lies wholly beyond the cut and is
    // dropped. After 79 it fills units 80 and 81, so that subject comes out one unit longer rather
    // than with half a character.
    mails[1].subject = QString(80, u'x') + QStringLiteral("🍋");
    MailListState state(mails);
    ai::Privacy privacy;
    ai::AssistantTools cloud(state, QStringLiteral("openai"), privacy);
    const Json all = runTask(cloud.run(QStringLiteral("list_emails"), {{"only_orders", false}}));
    EXPECT_EQ(all["total"], 25);
    EXPECT_EQ(all["total_today"], 3);
    EXPECT_EQ(all["today"], "2026-03-05");
    // A cloud provider gets 20 entries at most, while total still says 25, so the model can tell
    // that the list was cut.
    ASSERT_EQ(all["emails_newest_first"].size(), 20);
    EXPECT_EQ(all["emails_newest_first"][0]["subject"], platform::toUtf8(QString(79, u'x') + QStringLiteral("🍋")));
    EXPECT_EQ(all["emails_newest_first"][1]["subject"], platform::toUtf8(QString(80, u'x')));
    // Entry 2 is id3, the one mail the state reports as sent.
    EXPECT_EQ(all["emails_newest_first"][2]["sent"], true);
    // Senders without a name share one pseudonym.
    EXPECT_EQ(all["emails_newest_first"][1]["from"], all["emails_newest_first"][3]["from"]);
    // Shop 1 and Shop 3 have names of their own and so get different pseudonyms.
    EXPECT_NE(all["emails_newest_first"][0]["from"], all["emails_newest_first"][2]["from"]);
    const Json again = runTask(cloud.run(QStringLiteral("list_emails"), {{"only_not_sent", true}}));
    EXPECT_EQ(again["total"], 24);
    // Without the sent mail the list runs e1, e2, e4: a mail keeps the short id it was given and
    // is not numbered anew. Index 19 is therefore the 20th unsent mail, which is number 21 because
    // one was skipped.
    EXPECT_EQ(again["emails_newest_first"][2]["id"], "e4");
    EXPECT_EQ(again["emails_newest_first"][19]["id"], "e21");

    // It shares the privacy object with the cloud tools, yet its list has real names, an address
    // where the name is empty, and no cut at 20.
    ai::AssistantTools local(state, QStringLiteral("local"), privacy);
    const Json here = runTask(local.run(QStringLiteral("list_emails"), Json::object()));
    EXPECT_EQ(here["emails_newest_first"].size(), 25);
    EXPECT_EQ(here["emails_newest_first"][1]["from"], "a2@shop.gr");
    EXPECT_EQ(here["emails_newest_first"][0]["from"], "Shop 1");
}
