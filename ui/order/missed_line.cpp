/*
 * Handles a message line that looked like an item but gave no row. The user is asked whether to
 * pick an item or to declare the line not an item; addLineRow carries out the first choice and
 * markNotItem the second, with an undo offered in a snack. The asking function only returns the
 * choice, and its caller has to act on it. The waiting functions take their texts and callbacks by
 * value, because they are used after the caller has moved on.
 */
#include "ui/order/missed_line.h"

#include "app/app_state.h"
#include "app/storage/translation.h"
#include "platform/background.h"
#include "ui/common/plain_label.h"
#include "ui/common/screen_operation.h"
#include "ui/common/snack_host.h"
#include "ui/common/tooltips.h"
#include "ui/common/window_dialog.h"
#include "ui/order/mail_pane_rules.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <tuple>

namespace ui {

namespace i18n = app::i18n;

namespace {

// A choice of the missed-line dialog: its sign and title over its explanation,
// which wraps as the card's width asks.
QPushButton *choiceButton(QWidget *parent, const QString &objectName, const QString &sign, const QString &greekTitle,
                          const QString &greekExplanation)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(objectName);
    // A button is as high as one line of its own text; this one grows with its labels.
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    tipped(greekTitle, button);
    QLabel *title = plainLabel(button, QStringLiteral("choiceTitle"));
    // The sign is joined after translation, so the translated text is looked up without it.
    title->setText(sign + u' ' + i18n::tr(greekTitle));
    QLabel *explanation = plainLabel(button, QStringLiteral("choiceExplanation"));
    explanation->setText(i18n::tr(greekExplanation));
    explanation->setWordWrap(true);
    explanation->setProperty("tone", QStringLiteral("muted"));
    auto *texts = new QVBoxLayout(button);
    texts->setContentsMargins(16, 10, 16, 10);
    texts->setSpacing(2);
    for (QLabel *label : {title, explanation}) {
        // The labels lie on top of the button and would otherwise receive the mouse themselves;
        // this lets a click anywhere on the text reach the button.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(label);
    }
    return button;
}

}  // namespace

QCoro::Task<std::optional<MissedLineChoice>> askMissedLine(QWidget *context, QString line)
{
    auto *dialog = new WindowDialog(context);
    dialog->setObjectName(QStringLiteral("missDialog"));
    const int cardWidth = 480;
    // Keeps a very long line from filling the dialog: the width allowed is 3 * (480 - 60) = 1260
    // pixels, about three lines of 420. The rest is replaced by an ellipsis on the right.
    dialog->setTitle(context->fontMetrics().elidedText(line, Qt::ElideRight, 3 * (cardWidth - 60)));
    auto *content = new QWidget(dialog->card());
    auto *choices = new QVBoxLayout(content);
    choices->setContentsMargins(0, 0, 0, 0);
    const std::tuple<MissedLineChoice, QString, QString, QString, QString> offered[] = {
        {MissedLineChoice::pickItem, QStringLiteral("missPick"), QStringLiteral("🔎"), QStringLiteral("Διάλεξε είδος…"),
         QStringLiteral("Μπαίνει στην παραγγελία και η εφαρμογή το μαθαίνει")},
        {MissedLineChoice::notItem, QStringLiteral("missNotItem"), QStringLiteral("🚫"),
         QStringLiteral("Δεν είναι είδος"),
         QStringLiteral("Π.χ. διεύθυνση ή υπογραφή: δεν θα ξαναβγεί κόκκινη, σε κανένα email")},
    };
    for (const auto &[value, objectName, sign, title, explanation] : offered) {
        QPushButton *choice = choiceButton(content, objectName, sign, title, explanation);
        // The dialog answers with integers, so the choice is converted here and back to
        // MissedLineChoice after the wait. The click handler copies the number, as the array is
        // local to this function.
        const int answer = int(value);
        QObject::connect(choice, &QPushButton::clicked, dialog, [dialog, answer] { dialog->answer(answer); });
        choices->addWidget(choice);
    }
    dialog->setContent(content);
    dialog->setCardWidth(cardWidth);
    const Reply<int> reply = dialog->open();
    // From here on neither the context nor the dialog is touched, so the function does not depend
    // on the screen still being there.
    const std::optional<int> answer = co_await reply;
    if (!answer)
        co_return std::nullopt;
    co_return MissedLineChoice(*answer);
}

namespace {

// The screen comes as a QPointer because the snack's button may be pressed after the screen is
// gone; the pointer is then null instead of dangling.
QCoro::Task<> undoNotItem(QPointer<QWidget> shown, app::AppState *state, QString line, std::function<void()> undone,
                          std::function<void(const base::UserError &)> failed)
{
    auto unmarking = runOnScreen(
        shown.data(), [state, line] { return state->setNotItem(line, false); }, failed);
    const bool unmarked = co_await std::move(unmarking);
    // The undone callback runs only when the mark was really taken back, so the caller does not
    // refresh for an undo that failed.
    if (unmarked)
        undone();
}

}  // namespace

QCoro::Task<bool> markNotItem(QWidget *context, app::AppState &state, QString line, std::function<void()> undone,
                              std::function<void(const base::UserError &)> failed)
{
    // The closures below copy this pointer. The undo can run after this coroutine has ended, so
    // the AppState must outlive the offer as well.
    app::AppState *marked = &state;
    auto marking = runOnScreen(
        context, [marked, line] { return marked->setNotItem(line, true); }, failed);
    const bool stored = co_await std::move(marking);
    // Without a stored mark there is nothing to undo, so no snack is shown.
    if (!stored)
        co_return false;
    const QPointer<QWidget> shown(context);
    showSnack(context, i18n::tr(QStringLiteral("Η γραμμή δεν θα ξαναβγεί κόκκινη.")),
              SnackAction{i18n::tr(QStringLiteral("Αναίρεση")),
                          [marked, line, shown, undone, failed] {
                              // A click handler cannot wait for a coroutine, so the undo is
                              // started on its own and reports through the two callbacks.
                              platform::runInBackground(undoNotItem(shown, marked, line, undone, failed));
                          }},
              notItemUndoShown);
    // True means that the mark was stored. It is returned without waiting for the snack, so a
    // later undo reaches the caller only through undone.
    co_return true;
}

engine::Row addLineRow(app::AppState &state, app::Order &order, const QString &line, const engine::Item &item)
{
    engine::Row row = rowFromLine(line, item);
    // Adopted before it is appended, so whatever adoptRow sets is in both the order's row and the
    // returned one. The returned row is a copy: changing it later does not change the order.
    state.adoptRow(row);
    order.rows << row;
    return row;
}

}  // namespace ui
