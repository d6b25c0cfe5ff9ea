/*
 * Lets the user narrow a list of customers by typing and answers with the one clicked.
 * CustomerPicker::open pushes the page on the context's stack and waits for its reply. pickRepeat
 * builds on that: it loads the order records, offers the customers they allow, and has the state
 * make the repeat of the chosen one. It returns the new id, or nothing when there is no order to
 * repeat, nobody is chosen or the making fails.
 */
#include "ui/order/customer_picker.h"

#include "app/app_state.h"
#include "app/storage/translation.h"
#include "app/system/error_text.h"
#include "platform/lifetime_guard.h"
#include "ui/common/screen_operation.h"
#include "ui/common/window_dialog.h"
#include "ui/order/picker_rules.h"
#include "ui/order/picker_widgets_p.h"

#include <QHash>
#include <QLineEdit>
#include <QListWidget>

namespace ui {

CustomerPicker::CustomerPicker(QList<engine::Customer> customers, Subtitle subtitle, QString hint, QWidget *parent)
    : ResultPage(parent)
    , m_customers(std::move(customers))
    , m_subtitle(std::move(subtitle))
{
    setObjectName(QStringLiteral("customerPicker"));
    const SearchBar bar = searchBar(this, hint);
    m_field = bar.field;
    m_list = pickerList(this);
    layOutPickerPage(this, bar, m_list);
    connect(m_field, &QLineEdit::textChanged, this, &CustomerPicker::showMatches);
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *row) {
        // m_shown holds positions in m_customers, so a click takes two steps: with m_shown at 4
        // and 7, row 1 is customer 7.
        const int index = m_list->row(row);
        if (index >= 0 && index < m_shown.size())
            finish(m_customers[m_shown[index]]);
    });
    // Fills the list for the still empty field, as textChanged comes only with the first change.
    showMatches();
}

void CustomerPicker::showMatches()
{
    // Must be replaced together with the list's rows, which the click handler maps back through
    // it.
    m_shown = customerMatches(m_customers, m_field->text());
    QList<PickerLine> lines;
    lines.reserve(m_shown.size());
    for (const qsizetype index : m_shown) {
        const engine::Customer &customer = m_customers[index];
        // The code is the second line when there is no subtitle function or it gives nothing; an
        // empty string from it counts as given.
        std::optional<QString> second = m_subtitle ? m_subtitle(customer) : std::nullopt;
        lines << PickerLine{customer.name, second.value_or(customer.code)};
    }
    fillPickerList(m_list, lines);
}

QCoro::Task<std::optional<engine::Customer>> CustomerPicker::open(QWidget *context, QList<engine::Customer> customers,
                                                                  Subtitle subtitle, QString hint)
{
    // Without a stack there is nowhere to show the page, and the caller gets the same answer as
    // for no choice.
    PageStack *stack = PageStack::of(context);
    if (!stack)
        co_return std::nullopt;
    auto *picker = new CustomerPicker(std::move(customers), std::move(subtitle), std::move(hint));
    stack->push(picker);
    // Held in a local so that nothing after the wait goes through the picker.
    const Reply<engine::Customer> reply = picker->reply();
    std::optional<engine::Customer> chosen = co_await reply;
    co_return chosen;
}

QCoro::Task<std::optional<QString>> pickRepeat(QWidget *context, app::AppState &state)
{
    // The context may go during any wait below, so each one passes through this guard.
    const platform::Guard guard(context);
    QCoro::Task<QList<app::OrderStat>> loading = state.loadStats();
    const QList<app::OrderStat> records = co_await guard(std::move(loading));
    const QList<RepeatChoice> choices = repeatChoices(records);
    if (choices.isEmpty()) {
        QCoro::Task<> telling = showInfo(
            context, app::i18n::tr(QStringLiteral("Ξανά την προηγούμενη")),
            app::i18n::tr(QStringLiteral("Δεν υπάρχει ακόμα παραγγελία που να στάλθηκε από αυτή τη συσκευή. Μόλις "
                                         "στείλετε την πρώτη παραγγελία ενός πελάτη, θα μπορείτε να την "
                                         "επαναλάβετε από εδώ.")));
        co_await guard(std::move(telling));
        co_return std::nullopt;
    }
    QList<engine::Customer> customers;
    // The picker hands its subtitle function only a customer, so this finds the text that belongs
    // to it. Of customers that compare equal, the last subtitle stays.
    QHash<engine::Customer, QString> subtitles;
    for (const RepeatChoice &choice : choices) {
        customers << choice.customer;
        subtitles.insert(choice.customer, choice.subtitle);
    }
    // Captures the map by copy, as the page keeps the function for every refill of its list.
    const CustomerPicker::Subtitle subtitle = [subtitles](const engine::Customer &customer) {
        return std::optional<QString>(subtitles.value(customer));
    };
    QCoro::Task<std::optional<engine::Customer>> picking = CustomerPicker::open(
        context, customers, subtitle, app::i18n::tr(QStringLiteral("Ποιου πελάτη την προηγούμενη παραγγελία;")));
    const std::optional<engine::Customer> chosen = co_await guard(std::move(picking));
    if (!chosen)
        co_return std::nullopt;
    // The job gets a pointer to the state and its own copy of the customer, so it relies on no
    // local of this coroutine.
    app::AppState *repeating = &state;
    const engine::Customer customer = *chosen;
    auto making = runOnScreen(
        context, [repeating, customer] { return repeating->addRepeat(customer); },
        [context](const base::UserError &error) {
            return showInfo(context, app::i18n::tr(QStringLiteral("Ξανά την προηγούμενη")), app::shownMessage(error));
        });
    const std::optional<std::optional<QString>> id = co_await guard(std::move(making));
    // Joins two layers into one: no result from runOnScreen and no id from addRepeat both come
    // back as nothing.
    co_return id.value_or(std::nullopt);
}

}  // namespace ui
