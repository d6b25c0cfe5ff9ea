#pragma once

// What the assistant page shows, decided without widgets: the messages, the
// busy state with its seconds, and the answer streamed so far.
#include <QList>
#include <QString>

#include <optional>

namespace ui {

struct ChatMessage {
    enum class Role { you, bot, info };
    Role role;
    QString text;
    // The page's own Greek text, shown in the display language; the rest is
    // shown as it came.
    bool ours = false;
};

class AssistantChat {
public:
    AssistantChat();

    const QList<ChatMessage> &messages() const { return m_messages; }
    bool busy() const { return m_busy; }
    const QString &partial() const { return m_partial; }
    int seconds() const { return m_seconds; }

    // No assistant can be made: sending stays off.
    void keyMissing();
    // The question to send for the typed text, trimmed; none when nothing is
    // sent (empty, busy, or no assistant). A question becomes a message and
    // the page busy from 0 seconds.
    std::optional<QString> begin(const QString &typed, bool hasAssistant);
    void tick() { ++m_seconds; }
    void step(const QString &label);
    void setPartial(QString text) { m_partial = std::move(text); }
    // The answer, then the note of what changed; the page is idle again.
    void finish(const QString &answer, const QString &changesNote);
    void newConversation();

    // A message's text in the display language.
    static QString shown(const ChatMessage &message);
    QString thinking() const;

private:
    void addOurs(ChatMessage::Role role, const QString &text);

    QList<ChatMessage> m_messages;
    bool m_busy = false;
    QString m_partial;
    int m_seconds = 0;
};

}  // namespace ui
