/*
 * Lists the mail lines marked as not an item in a dialog, where each can be unmarked in place.
 * showNotItems puts a NotItemsList into a WindowDialog and waits for the reply. The list fills
 * itself from the state when it is built and again after a removal that succeeded, so the rows and
 * the count in the title come from the same reading. A click starts unmark in the background; a
 * failure ends in the status line under the list and leaves the rows as they were.
 */
#include "ui/order/not_items_dialog.h"

#include "app/app_state.h"
#include "app/storage/translation.h"
#include "app/system/error_text.h"
#include "platform/background.h"
#include "platform/lifetime_guard.h"
#include "ui/common/form_field.h"
#include "ui/common/screen_operation.h"
#include "ui/common/tooltips.h"
#include "ui/common/window_dialog.h"
#include "ui/order/picker_rules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ui {

namespace {

constexpr QSize contentSize{520, 360};

// The list, read afresh from the state at every rebuild, with the line that
// tells of a removal that failed.
class NotItemsList final : public QWidget {
public:
    // The dialog must exist before the list, because it supplies the card used as parent and
    // rebuild sets its title.
    NotItemsList(app::AppState &state, WindowDialog *dialog)
        : QWidget(dialog->card())
        , m_state(state)
        , m_dialog(dialog)
        , m_pages(new QStackedWidget(this))
        , m_empty(new QLabel(m_pages))
        , m_scroll(new QScrollArea(m_pages))
        , m_status(statusLine(this, QStringLiteral("notItemsStatus")))
    {
        m_pages->setObjectName(QStringLiteral("notItemsList"));
        // One fixed size for both pages keeps the dialog from changing shape when the last row
        // goes and the empty text takes over.
        m_pages->setFixedSize(contentSize);
        m_empty->setObjectName(QStringLiteral("notItemsEmpty"));
        m_empty->setAlignment(Qt::AlignCenter);
        m_empty->setWordWrap(true);
        m_scroll->setWidgetResizable(true);
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setProperty("plain", true);
        m_pages->addWidget(m_empty);
        m_pages->addWidget(m_scroll);
        m_status->setFixedWidth(contentSize.width());
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_pages);
        layout->addWidget(m_status);
        // Comes last, since it fills the two pages and switches between them.
        rebuild();
    }

    void rebuild()
    {
        const QList<NotItemEntry> entries = notItemEntries(m_state.notItems());
        m_dialog->setTitle(notItemsTitle(entries.size()));
        m_empty->setText(notItemsEmptyText());
        // Made without a parent: the scroll area takes ownership once the rows are complete.
        auto *rows = new QWidget;
        auto *layout = new QVBoxLayout(rows);
        layout->setContentsMargins(0, 0, 8, 0);
        layout->setSpacing(0);
        for (const NotItemEntry &entry : entries) {
            auto *row = new QWidget(rows);
            auto *text = new QLabel(entry.shown, row);
            text->setObjectName(QStringLiteral("notItemText"));
            // The text comes from a mail, so anything in it that resembles markup must appear as
            // typed.
            text->setTextFormat(Qt::PlainText);
            auto *remove = new QPushButton(app::i18n::tr(QStringLiteral("Αφαίρεση")), row);
            remove->setObjectName(QStringLiteral("removeNotItem"));
            remove->setProperty("flat", true);
            tipped(QStringLiteral("Αφαίρεση"), remove);
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(4, 0, 0, 0);
            line->addWidget(text, 1);
            line->addWidget(remove);
            layout->addWidget(row);
            // The key is copied into the handler because entries ends with this call, while the
            // button stays until the next rebuild.
            connect(remove, &QPushButton::clicked, this,
                    [this, key = entry.key] { platform::runInBackground(unmark(key)); });
        }
        // Takes up the spare height, so that a few rows stay together at the top.
        layout->addStretch(1);
        // Deletes the previous rows along with their buttons and connections, so rebuilding does
        // not pile up old widgets.
        m_scroll->setWidget(rows);
        m_pages->setCurrentWidget(entries.isEmpty() ? static_cast<QWidget *>(m_empty) : m_scroll);
    }

private:
    // Takes the key by value: the coroutine goes on after the click handler has returned.
    QCoro::Task<> unmark(QString key)
    {
        const platform::Guard guard(this);
        // The operation captures the state itself, so its call does not have to reach through this
        // widget.
        app::AppState *state = &m_state;
        // Clears the message of an earlier failure before the new attempt.
        showStatus(m_status, {});
        auto unmarking = m_unmarking.run([state, key] { return state->setNotItem(key, false); },
                                         [this](const base::UserError &error) {
                                             showStatus(m_status, QStringLiteral("✖ ") + app::shownMessage(error));
                                         });
        const bool unmarked = co_await guard(std::move(unmarking));
        // Without success the row keeps its button, and the removal can be tried again.
        if (unmarked)
            rebuild();
    }

    app::AppState &m_state;
    WindowDialog *m_dialog;
    QStackedWidget *m_pages;
    QLabel *m_empty;
    QScrollArea *m_scroll;
    QLabel *m_status;
    ScreenOperation m_unmarking{this};
};

}  // namespace

QCoro::Task<> showNotItems(QWidget *context, app::AppState &state)
{
    auto *dialog = new WindowDialog(context);
    dialog->setObjectName(QStringLiteral("notItemsDialog"));
    dialog->setContentWidth(contentSize.width());
    dialog->setContent(new NotItemsList(state, dialog));
    dialog->addButton(QStringLiteral("Κλείσιμο"), 0);
    const Reply<int> reply = dialog->open();
    co_await reply;
}

}  // namespace ui
