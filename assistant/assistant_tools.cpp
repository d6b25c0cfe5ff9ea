/*
 * Carries out the tool calls of the model on the open order, the catalog and the mail list, and
 * returns JSON for it to read. A call enters through run, which picks the handler by name; wrong
 * arguments and impossible requests are raised as AppError with a message in Greek. Reading the
 * open order records which order the model has seen, and the handlers that change rows refuse to
 * work on another one, so get_current_order has to come first. Changes made are also noted as text
 * in m_changes. For a cloud provider, people's names become pseudonyms and mail lines are
 * filtered, while the local model gets them as they are.
 */
#include "assistant/assistant_tools.h"

#include "base/user_text.h"
#include "engine/item_lines.h"
#include "engine/quantity_format.h"
#include "platform/code_points.h"
#include "platform/errors.h"

#include <cmath>

namespace ai {

namespace {

using platform::AppError;
using platform::Json;

// Rows scoring below this are reported with needs_check. The description of get_current_order
// quotes the limit to the model as 90, so a change in the engine has to be carried over to that
// text.
constexpr int sureScore = engine::sureScore;
constexpr qsizetype subjectLength = 80;
// The largest whole value a double still tells from its neighbours.
constexpr double wholeLimit = 9007199254740992.0;  // 2^53

Json textJson(const QString &text)
{
    return platform::toUtf8(text);
}

// Whole values as whole numbers, so that 6 is not sent as 6.0.
Json numberJson(std::optional<double> value)
{
    // An unknown amount becomes JSON null, which the model can tell from a real 0.
    if (!value)
        return nullptr;
    // The size is tested before the cast, because converting a double outside the range of qint64
    // is undefined. So 6.0 gives 6, while 2.5 stays a double.
    if (std::trunc(*value) == *value && std::abs(*value) < wholeLimit)
        return static_cast<qint64>(*value);
    return *value;
}

// Null means the key is absent; a key that came with JSON null yields a pointer to that null, and
// the callers test for it separately. The pointer goes into args and is good only while args lives
// unchanged.
const Json *argument(const Json &args, const char *key)
{
    const auto found = args.find(key);
    return found == args.end() ? nullptr : &*found;
}

// A text argument as the text form of what came; absent, the empty text.
QString optionalText(const Json &args, const char *key)
{
    const Json *value = argument(args, key);
    return value && !value->is_null() ? platform::textForm(*value) : QString();
}

QString requiredText(const Json &args, const char *key)
{
    const Json *value = argument(args, key);
    // JSON null counts as missing, but an empty text passes and is left for the caller to refuse.
    if (!value || value->is_null())
        throw AppError(QStringLiteral("Λείπει το όρισμα {0}."), {QString::fromLatin1(key)});
    return platform::textForm(*value);
}

double number(const Json &args, const char *key)
{
    const Json *value = argument(args, key);
    // Digits inside a string are refused: 5 is accepted, "5" is not.
    if (!value || !value->is_number())
        throw AppError(QStringLiteral("Το όρισμα {0} πρέπει να είναι αριθμός."), {QString::fromLatin1(key)});
    return value->get<double>();
}

bool flag(const Json &args, const char *key)
{
    return platform::flagAt(args, key);
}

// The shortest decimal of a quantity above 0, with a decimal comma.
QString quantityText(const Json &args)
{
    const double quantity = number(args, "quantity");
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    if (!(quantity > 0))
        throw AppError(QStringLiteral("Η ποσότητα πρέπει να είναι θετικός αριθμός."));
    if (quantity > wholeLimit)
        throw AppError(QStringLiteral("Η ποσότητα είναι πολύ μεγάλη."));
    return engine::fmtNum(engine::shortestDecimal(quantity));
}

QString unitOf(const Json &args)
{
    // Surrounding spaces are forgiven, but the comparison is case-sensitive.
    const QString unit = requiredText(args, "unit").trimmed();
    if (unit != engine::unitPieces && unit != engine::unitBoxes)
        throw AppError(QStringLiteral("Η μονάδα πρέπει να είναι ΤΕΜ ή ΚΙΒ."));
    return unit;
}

QString isoMinutes(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm"));
}

// Shared by mailId and openEmail, so an unknown id and an entry that can't be opened read the same
// to the model.
const AppError mailNotFound()
{
    return AppError(QStringLiteral("Το email δεν βρέθηκε στη λίστα."));
}

}  // namespace

// The state and the privacy filter are held by reference and must outlive this object. Assistant
// ensures it by declaring its m_tools after both, since members are destroyed in reverse order.
AssistantTools::AssistantTools(AssistantState &state, QString provider, Privacy &privacy)
    : m_state(state)
    , m_cloud(provider != QStringLiteral("local"))
    , m_privacy(privacy)
{}

// The name and arguments are taken by value so that they live in the coroutine's frame across the
// awaits. Handlers that never wait get args by reference; the three that wait for the state get
// their own copy by move.
QCoro::Task<Json> AssistantTools::run(QString name, Json args)
{
    // Anything but an object is treated as no arguments, so a handler that needs one reports it by
    // name and get_current_order still works.
    if (!args.is_object())
        args = Json::object();
    if (name == u"get_current_order")
        co_return currentOrder();
    if (name == u"search_items")
        co_return searchItems(args);
    if (name == u"change_row_item") {
        QCoro::Task<Json> changing = changeRowItem(std::move(args));
        co_return co_await std::move(changing);
    }
    if (name == u"set_row_quantity")
        co_return setRowQuantity(args);
    if (name == u"add_row")
        co_return addRow(args);
    if (name == u"delete_row")
        co_return deleteRow(args);
    if (name == u"list_emails")
        co_return listEmails(args);
    if (name == u"read_email") {
        QCoro::Task<Json> reading = readEmail(std::move(args));
        co_return co_await std::move(reading);
    }
    if (name == u"open_email") {
        QCoro::Task<Json> opening = openEmail(std::move(args));
        co_return co_await std::move(opening);
    }
    throw AppError(QStringLiteral("Άγνωστο εργαλείο {0}"), {name});
}

std::shared_ptr<app::Order> AssistantTools::order() const
{
    std::shared_ptr<app::Order> open = m_state.currentOrder();
    if (!open)
        throw AppError(QStringLiteral("Δεν υπάρχει ανοιχτή παραγγελία."));
    return open;
}

// Row numbers mean something only for the order the model last read. If another order has been
// opened since, "row 3" would hit a row the model never saw, so the call is refused until
// get_current_order runs again. The order object is compared, not its content. An order that was
// destroyed locks to null and is refused as well.
std::shared_ptr<app::Order> AssistantTools::orderToChange() const
{
    std::shared_ptr<app::Order> open = order();
    if (open != m_described.lock())
        throw AppError(
            QStringLiteral("Η ανοιχτή παραγγελία δεν είναι αυτή που διάβασες. Διάβασέ την ξανά με get_current_order."));
    return open;
}

// Turns the 1-based "row" argument into a reference into order.rows. The reference is valid only
// until rows are added or removed.
engine::Row &AssistantTools::row(app::Order &order, const Json &args) const
{
    const double asked = number(args, "row");
    const qsizetype count = order.rows.size();
    // Checked as a number first: a huge value never becomes an integer.
    if (!(asked >= 1 && asked < double(count) + 1)) {
        // The message shows a whole number where the value fits, so asking for row 7 of 5 prints
        // 7. Larger values are printed from the argument itself, avoiding an overflowing cast.
        const QString shown = std::abs(asked) < wholeLimit ? QString::number(qint64(std::trunc(asked)))
                                                           : platform::textForm(*argument(args, "row"));
        throw AppError(QStringLiteral("Δεν υπάρχει γραμμή {0} (η παραγγελία έχει {1} γραμμές)."),
                       {shown, QString::number(count)});
    }
    // A fraction is cut off: 2.9 passes the check and selects row 2, at index 1. Callers that cast
    // the same argument to qint64 get the same row.
    return order.rows[qsizetype(asked) - 1];
}

const engine::Item &AssistantTools::item(const QString &code) const
{
    const std::shared_ptr<const engine::Catalog> catalog = m_state.catalog();
    if (!catalog)
        throw AppError(QStringLiteral("Δεν έχει φορτωθεί κατάλογος ειδών."));
    const engine::Item *found = catalog->byCode(code.trimmed());
    if (!found)
        throw AppError(QStringLiteral("Δεν υπάρχει είδος με κωδικό {0}. Βρες τον με search_items."), {code});
    return *found;
}

QString AssistantTools::who(const QString &name, const QString &kind)
{
    return cloud() ? m_privacy.alias(name, kind) : name;
}

// For a cloud provider the address is dropped altogether and the pseudonym replaces the name; the
// local model gets "name <address>".
QString AssistantTools::from(const QString &name, const QString &address)
{
    if (cloud())
        return who(name, Privacy::senderKind);
    return name + QStringLiteral(" <") + address + u'>';
}

// The limit counts lines kept, not lines read. With a cloud provider, blank lines and lines that
// don't look like items are skipped without using it up; the local model gets the first max lines,
// blank ones included.
QStringList AssistantTools::lines(const QStringList &lines, qsizetype max) const
{
    QStringList kept;
    for (const QString &line : lines) {
        if (kept.size() == max)
            break;
        if (!cloud() || (!line.trimmed().isEmpty() && engine::looksLikeItem(line)))
            kept.append(line);
    }
    return kept;
}

// Gives a mail id a short name for the model, "e1" for the first, "e2" for the next, and the same
// one whenever that mail comes up again. The number comes from the size of the map, so names stay
// unique only as long as entries are not removed singly. Both maps must be filled together, since
// mailId reads the reverse one.
QString AssistantTools::shortId(const QString &id)
{
    const auto known = m_shortOf.constFind(id);
    if (known != m_shortOf.constEnd())
        return *known;
    const QString made = u'e' + QString::number(m_shortOf.size() + 1);
    m_shortOf.insert(id, made);
    m_realOf.insert(made, id);
    return made;
}

// Accepts a short id or a real one and returns the real id.
QString AssistantTools::mailId(const QString &text) const
{
    const QString trimmed = text.trimmed();
    if (const auto real = m_realOf.constFind(trimmed); real != m_realOf.constEnd())
        return *real;
    // A real id that already has a short one is accepted without searching the list, so it still
    // resolves after the mail has left the list.
    if (m_shortOf.contains(trimmed))
        return trimmed;
    for (const mail::MailHeader &header : m_state.allMails())
        if (header.id == trimmed)
            return trimmed;
    throw mailNotFound();
}

Json AssistantTools::currentOrder()
{
    const std::shared_ptr<app::Order> open = m_state.currentOrder();
    // Recorded before the test for null: when nothing is open, the earlier order is forgotten, and
    // one opened later has to be read before it can be changed.
    m_described = open;
    if (!open)
        return {{"open_order", nullptr}, {"note", "Δεν είναι ανοιχτό κάποιο email."}};
    Json rows = Json::array();
    for (qsizetype at = 0; at < open->rows.size(); ++at) {
        const engine::Row &row = open->rows[at];
        // Numbered from 1, matching what row() expects back from the model.
        rows.push_back({{"row", at + 1},
                        {"code", textJson(row.code)},
                        {"name", textJson(row.name)},
                        {"quantity", textJson(row.qty)},
                        {"unit", textJson(row.unit)},
                        {"pieces", numberJson(row.pieces)},
                        {"boxes", numberJson(row.boxes)},
                        {"pieces_per_box", numberJson(row.piecesPerBox)},
                        {"confidence", row.score},
                        {"needs_check", row.score < sureScore},
                        {"email_text", textJson(row.src)}});
    }
    Json emailLines = Json::array();
    for (const QString &line : lines(open->read.lines, 80))
        emailLines.push_back(textJson(line));
    // The customer is an empty text when none is set, whereas a missing order number is null.
    return {{"customer", textJson(open->customer ? who(open->customer->name) : QString())},
            {"subject", textJson(open->read.subject)},
            {"from", textJson(from(open->read.fromName, open->read.fromEmail))},
            {"date", textJson(open->header.date.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")))},
            {"order_no", open->orderNo.isEmpty() ? Json(nullptr) : textJson(open->orderNo)},
            {"rows", std::move(rows)},
            {"email_lines", std::move(emailLines)}};
}

Json AssistantTools::searchItems(const Json &args) const
{
    const std::shared_ptr<const engine::Catalog> catalog = m_state.catalog();
    if (!catalog)
        throw AppError(QStringLiteral("Δεν έχει φορτωθεί κατάλογος ειδών."));
    const QString query = optionalText(args, "query");
    Json found = Json::array();
    for (const engine::Item &each : catalog->search(query, 10, !flag(args, "include_inactive"))) {
        Json entry = {{"code", textJson(each.code())},
                      {"name", textJson(each.name())},
                      {"pieces_per_box", numberJson(each.piecesPerBox())}};
        // The key appears only on inactive items; its absence means active.
        if (!each.active())
            entry["active"] = false;
        found.push_back(std::move(entry));
    }
    // Echoes the query as it came, so a code sent as a number stays a number and an absent query
    // is null.
    const Json *asked = argument(args, "query");
    Json result = {{"query", asked ? *asked : Json(nullptr)}};
    if (found.empty()) {
        result["best_match"] = nullptr;
        result["note"] = "Δεν βρέθηκε κανένα είδος.";
        return result;
    }
    // The first hit counts as the best match, which relies on the order in which the catalog
    // returns them. It is copied out before being erased from the rest, so three hits give one
    // best_match and two other_matches.
    result["best_match"] = found[0];
    found.erase(found.begin());
    result["other_matches"] = std::move(found);
    return result;
}

QCoro::Task<Json> AssistantTools::changeRowItem(Json args)
{
    const std::shared_ptr<app::Order> open = orderToChange();
    // The row and the item are both looked up before anything is written, so a wrong number or
    // code leaves the order untouched.
    engine::Row &changed = row(*open, args);
    const engine::Item &chosen = item(requiredText(args, "code"));
    // The cast is in range because row() has already checked this argument against the row count.
    const qint64 at = qint64(number(args, "row"));
    changed.code = chosen.code();
    changed.name = chosen.name();
    changed.score = 100;
    changed.how = engine::how::assistant;
    m_state.fillTotals(changed);
    // The last arg call takes code and name together, so a percent sign followed by a digit inside
    // the code isn't mistaken for a placeholder.
    m_changes.append(QStringLiteral("Γραμμή %1: είδος → %2 %3").arg(at).arg(chosen.code(), chosen.name()));
    // Built before the await: changed and chosen are references into the rows and the catalog, and
    // either may be replaced while learn is running.
    const Json result = {{"row", at}, {"code", textJson(chosen.code())}, {"name", textJson(chosen.name())}};
    // Copies: the order and the row as they were changed, whatever comes meanwhile.
    QCoro::Task<> learning = m_state.learn(*open, changed);
    co_await std::move(learning);
    co_return result;
}

Json AssistantTools::setRowQuantity(const Json &args)
{
    const std::shared_ptr<app::Order> open = orderToChange();
    engine::Row &changed = row(*open, args);
    // Quantity and unit are both checked before the row is touched, so a bad unit can't leave a
    // new quantity beside the old unit.
    const QString quantity = quantityText(args);
    const QString unit = unitOf(args);
    const qint64 at = qint64(number(args, "row"));
    changed.qty = quantity;
    changed.unit = unit;
    m_state.fillTotals(changed);
    m_changes.append(QStringLiteral("Γραμμή %1: %2 %3").arg(at).arg(quantity, unit));
    // The pieces and boxes are read back after fillTotals, so the model sees the totals that
    // follow from its change.
    return {{"row", at},
            {"quantity", textJson(quantity)},
            {"unit", textJson(unit)},
            {"pieces", numberJson(changed.pieces)},
            {"boxes", numberJson(changed.boxes)}};
}

Json AssistantTools::addRow(const Json &args)
{
    const std::shared_ptr<app::Order> open = orderToChange();
    const engine::Item &chosen = item(requiredText(args, "code"));
    // The row is completed on its own and appended last; a refused quantity or unit therefore
    // leaves no half-filled row in the order.
    engine::Row added;
    added.qty = quantityText(args);
    added.unit = unitOf(args);
    added.code = chosen.code();
    added.name = chosen.name();
    added.score = 100;
    added.how = engine::how::assistant;
    // Comes before the append because the order stores a copy, which must already carry the
    // identity and totals.
    m_state.adoptRow(added);
    open->rows.append(added);
    // Taken after the append, the size is also the new row's 1-based number: adding to 5 rows
    // gives 6.
    const qsizetype at = open->rows.size();
    m_changes.append(QStringLiteral("Νέα γραμμή %1: %2 %3").arg(at).arg(chosen.code(), chosen.name()));
    return {{"row", at}, {"code", textJson(chosen.code())}, {"name", textJson(chosen.name())}};
}

Json AssistantTools::deleteRow(const Json &args)
{
    const std::shared_ptr<app::Order> open = orderToChange();
    // A copy, not a reference, because the code and name are still needed after the row has been
    // removed. Later rows move up by one, so row 4 becomes row 3 after row 3 is deleted.
    const engine::Row removed = row(*open, args);
    const qint64 at = qint64(number(args, "row"));
    open->rows.removeAt(at - 1);
    m_changes.append(QStringLiteral("Διαγράφηκε η γραμμή %1: %2 %3").arg(at).arg(removed.code, removed.name));
    return {{"deleted_row", at}, {"code", textJson(removed.code)}, {"name", textJson(removed.name)}};
}

Json AssistantTools::listEmails(const Json &args)
{
    const bool onlyOrders = flag(args, "only_orders");
    const bool onlyNotSent = flag(args, "only_not_sent");
    const QDate today = m_state.now().date();
    Json kept = Json::array();
    int keptToday = 0;
    for (const mail::MailHeader &header : m_state.allMails()) {
        const bool isOrder = m_state.isOrder(header);
        const bool sent = m_state.isSent(header.id);
        if ((onlyOrders && !isOrder) || (onlyNotSent && sent))
            continue;
        const bool isToday = header.date.date() == today;
        keptToday += isToday ? 1 : 0;
        QString sender;
        // A blank name is replaced by a fixed word before it gets its pseudonym, so the address
        // doesn't slip in. The local model is shown the address instead.
        if (cloud())
            sender = m_privacy.alias(header.fromName.trimmed().isEmpty() ? QStringLiteral("άγνωστος") : header.fromName,
                                     Privacy::senderKind);
        else
            sender = header.fromName.isEmpty() ? header.fromEmail : header.fromName;
        // Counted and cut in code points, so a character stored as two UTF-16 units isn't split.
        const QString subject = platform::codePointCount(header.subject) > subjectLength
                                    ? platform::firstCodePoints(header.subject, subjectLength)
                                    : header.subject;
        // Short ids are handed out here even to mails that the cut below leaves out of the answer.
        kept.push_back({{"id", textJson(shortId(header.id))},
                        {"date", textJson(isoMinutes(header.date))},
                        {"today", isToday},
                        {"from", textJson(sender)},
                        {"subject", textJson(subject)},
                        {"is_order", isOrder},
                        {"sent", sent}});
    }
    // The cut comes after counting, so with 35 matching mails a cloud model gets 20 entries and a
    // total of 35. As allMails is newest first, the oldest are dropped.
    const qsizetype shown = cloud() ? 20 : 60;
    Json newest = Json::array();
    for (qsizetype at = 0; at < qsizetype(kept.size()) && at < shown; ++at)
        newest.push_back(kept[at]);
    return {{"today", textJson(today.toString(Qt::ISODate))},
            {"total", kept.size()},
            {"total_today", keptToday},
            {"emails_newest_first", std::move(newest)}};
}

QCoro::Task<Json> AssistantTools::readEmail(Json args)
{
    // Resolved before the first await, so an unknown id fails without a read being started.
    const QString id = mailId(requiredText(args, "email_id"));
    QCoro::Task<mail::MailRead> reading = m_state.readMail(id);
    const mail::MailRead read = co_await std::move(reading);
    Json readLines = Json::array();
    for (const QString &line : lines(read.lines, 150))
        readLines.push_back(textJson(line));
    Json result = {{"from", textJson(from(read.fromName, read.fromEmail))},
                   {"subject", textJson(read.subject)},
                   {"lines", std::move(readLines)}};
    // Tells the model that the text is partial, so that it doesn't take the missing lines for an
    // empty mail.
    if (cloud())
        result["note"] = "Για λόγους απορρήτου στέλνονται μόνο οι γραμμές με είδη.";
    Json notes = Json::array();
    // A hand-off's notes are its contact's address, phone and e-mail: never sent out.
    if (!cloud() || !m_state.isHandOff(id))
        for (const QString &note : base::greek(read.notes))
            notes.push_back(textJson(note));
    // The key is present even when the notes were withheld, as an empty array.
    result["notes"] = std::move(notes);
    co_return result;
}

QCoro::Task<Json> AssistantTools::openEmail(Json args)
{
    const QString id = mailId(requiredText(args, "email_id"));
    QCoro::Task<std::shared_ptr<app::Order>> opening = m_state.openMail(id);
    const std::shared_ptr<app::Order> opened = co_await std::move(opening);
    if (!opened)
        throw mailNotFound();
    // Returns the id in the form the model used. m_described isn't updated, so a newly opened
    // order has to be read with get_current_order before its rows can be changed.
    co_return Json{{"opened", args["email_id"]}};
}

}  // namespace ai
