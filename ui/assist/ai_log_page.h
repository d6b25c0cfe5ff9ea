#pragma once

// The page "what was sent to the AI": a privacy notice above the log's entries,
// newest first, each opening to the text that was sent. It reads the log once.
#include "platform/json.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

namespace app {
class AppState;
}

namespace ui {

class AiLogEntryCard;

class AiLogPage final : public QWidget {
    Q_OBJECT

public:
    explicit AiLogPage(app::AppState &state, QWidget *parent = nullptr);

    // Pushes a new page over the stack that holds the context.
    static void open(QWidget *context, app::AppState &state);

    bool loaded() const { return m_entries.has_value(); }

protected:
    // The icons and muted texts are drawn in the theme's colours.
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<> load();
    void showEntries();
    void refresh();

    app::AppState &m_state;
    std::optional<QList<platform::Json>> m_entries;  // oldest first, as read
    QStackedLayout *m_body;
    QLabel *m_title;
    QPushButton *m_back;
    QLabel *m_shield;
    QLabel *m_privacyTitle;
    QLabel *m_privacyText;
    QLabel *m_empty;
    QVBoxLayout *m_cards;
    QList<AiLogEntryCard *> m_entryCards;
};

}  // namespace ui
