/*
 * Runs a full-page catalog search in which typing drives the search and a tap ends the page with
 * an item. Text changes go to CatalogSearch, its found signal refills the list, and a tapped row
 * is turned back into a result by its index. The list and the results must therefore keep the same
 * order.
 */
#include "ui/order/item_picker.h"

#include "app/storage/translation.h"
#include "ui/common/tooltips.h"
#include "ui/order/catalog_search.h"
#include "ui/order/picker_rules.h"
#include "ui/order/picker_widgets_p.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace ui {

ItemPicker::ItemPicker(std::shared_ptr<const engine::Catalog> catalog, const QString &query, QWidget *parent)
    : ResultPage(parent)
    , m_search(new CatalogSearch(std::move(catalog), listed, this))
{
    setObjectName(QStringLiteral("itemPicker"));
    const SearchBar bar = searchBar(this, app::i18n::tr(QStringLiteral("Όνομα ή κωδικός είδους")));
    m_field = bar.field;
    // Set before textChanged is connected, so filling in the first query starts no search. The
    // explicit call at the end of the constructor does that, for an empty query too.
    m_field->setText(query);
    auto *clear = new QPushButton(QStringLiteral("✕"), bar.bar);
    clear->setObjectName(QStringLiteral("clearSearch"));
    clear->setProperty("flat", true);
    setPlainToolTip(clear, app::i18n::tr(QStringLiteral("Καθαρισμός αναζήτησης")));
    bar.layout->addWidget(clear);
    m_list = pickerList(this);
    layOutPickerPage(this, bar, m_list);

    connect(clear, &QPushButton::clicked, m_field, &QLineEdit::clear);
    connect(m_field, &QLineEdit::textChanged, m_search, [this](const QString &text) { m_search->search(text); });
    connect(m_search, &CatalogSearch::found, this, &ItemPicker::showResults);
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *row) {
        const int index = m_list->row(row);
        // The row number indexes the results, so a tap counts only while the search reports them
        // as current and the index lies within them: with 5 results, 0 to 4 pass.
        if (m_search->current() && index >= 0 && index < m_search->results().size())
            finish(m_search->results()[index]);
    });
    m_search->search(query);
}

void ItemPicker::showResults()
{
    QList<PickerLine> lines;
    for (const engine::Item &item : m_search->results())
        lines << PickerLine{item.name(), itemResultLine(item)};
    fillPickerList(m_list, lines);
}

QCoro::Task<std::optional<engine::Item>> ItemPicker::open(QWidget *context,
                                                          std::shared_ptr<const engine::Catalog> catalog, QString query)
{
    PageStack *stack = PageStack::of(context);
    if (!stack)
        co_return std::nullopt;
    auto *picker = new ItemPicker(std::move(catalog), query);
    stack->push(picker);
    // The reply is taken before the first suspension; after the wait only the reply's value is
    // used, not the picker.
    const Reply<engine::Item> reply = picker->reply();
    std::optional<engine::Item> chosen = co_await reply;
    co_return chosen;
}

}  // namespace ui
