#include "ui/order/missed_line.h"

#include "app/app_state.h"
#include "app/storage/translation.h"
#include "platform/background.h"
#include "ui/common/screen_operation.h"
#include "ui/common/snack_host.h"
#include "ui/common/tooltips.h"
#include "ui/common/window_dialog.h"
#include "ui/order/mail_pane_rules.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <tuple>

namespace ui {

namespace i18n = app::i18n;

QCoro::Task<std::optional<MissedLineChoice>> askMissedLine(QWidget *context, QString line)
{
    auto *dialog = new WindowDialog(context);
    dialog->setObjectName(QStringLiteral("missDialog"));
    const int cardWidth = 480;
    dialog->setTitle(context->fontMetrics().elidedText(line, Qt::ElideRight, 3 * (cardWidth - 60)));
    auto *content = new QWidget(dialog->card());
    auto *choices = new QVBoxLayout(content);
    choices->setContentsMargins(0, 0, 0, 0);
    const std::tuple<MissedLineChoice, QString, QString, QString> offered[] = {
        {MissedLineChoice::pickItem, QStringLiteral("🔎"), QStringLiteral("Διάλεξε είδος…"),
         QStringLiteral("Μπαίνει στην παραγγελία και η εφαρμογή το μαθαίνει")},
        {MissedLineChoice::notItem, QStringLiteral("🚫"), QStringLiteral("Δεν είναι είδος"),
         QStringLiteral("Π.χ. διεύθυνση ή υπογραφή: δεν θα ξαναβγεί κόκκινη, σε κανένα email")},
    };
    for (const auto &[value, icon, title, explanation] : offered) {
        auto *choice = new QPushButton(icon + u' ' + i18n::tr(title) + u'\n' + i18n::tr(explanation), content);
        choice->setObjectName(value == MissedLineChoice::pickItem ? QStringLiteral("missPick")
                                                                  : QStringLiteral("missNotItem"));
        choice->setStyleSheet(QStringLiteral("text-align: left;"));
        tipped(title, choice);
        const int answer = int(value);
        QObject::connect(choice, &QPushButton::clicked, dialog, [dialog, answer] { dialog->answer(answer); });
        choices->addWidget(choice);
    }
    dialog->setContent(content);
    dialog->setCardWidth(cardWidth);
    const Reply<int> reply = dialog->open();
    const std::optional<int> answer = co_await reply;
    if (!answer)
        co_return std::nullopt;
    co_return MissedLineChoice(*answer);
}

namespace {

QCoro::Task<> undoNotItem(QPointer<QWidget> shown, app::AppState *state, QString line, std::function<void()> undone,
                          std::function<void(const base::UserError &)> failed)
{
    auto unmarking = runOnScreen(
        shown.data(), [state, line] { return state->setNotItem(line, false); }, failed);
    const bool unmarked = co_await std::move(unmarking);
    if (unmarked)
        undone();
}

}  // namespace

QCoro::Task<bool> markNotItem(QWidget *context, app::AppState &state, QString line, std::function<void()> undone,
                              std::function<void(const base::UserError &)> failed)
{
    app::AppState *marked = &state;
    auto marking = runOnScreen(
        context, [marked, line] { return marked->setNotItem(line, true); }, failed);
    const bool stored = co_await std::move(marking);
    if (!stored)
        co_return false;
    const QPointer<QWidget> shown(context);
    showSnack(context, i18n::tr(QStringLiteral("Η γραμμή δεν θα ξαναβγεί κόκκινη.")),
              SnackAction{i18n::tr(QStringLiteral("Αναίρεση")),
                          [marked, line, shown, undone, failed] {
                              platform::runInBackground(undoNotItem(shown, marked, line, undone, failed));
                          }},
              notItemUndoShown);
    co_return true;
}

engine::Row addLineRow(app::AppState &state, app::Order &order, const QString &line, const engine::Item &item)
{
    engine::Row row = rowFromLine(line, item);
    state.adoptRow(row);
    order.rows << row;
    return row;
}

}  // namespace ui
