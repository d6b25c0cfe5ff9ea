#include "ui/assist/assistant_chat.h"

#include "app/storage/translation.h"

namespace ui {

namespace {

using Role = ChatMessage::Role;

}  // namespace

AssistantChat::AssistantChat()
{
    addOurs(Role::info,
            QStringLiteral("Γεια σας! Μπορώ να βρω είδη, να διορθώσω την ανοιχτή παραγγελία ή να απαντήσω για τα "
                           "email.\nΠ.χ. «το passion είναι σιρόπι Giffard», «κάνε τη γραμμή 2 τρία κιβώτια», «ποιες "
                           "παραγγελίες δεν έχω στείλει;»"));
}

void AssistantChat::addOurs(Role role, const QString &text)
{
    m_messages.append({role, text, true});
}

void AssistantChat::keyMissing()
{
    addOurs(Role::info, QStringLiteral("Λείπει το κλειδί API: Ρυθμίσεις → AI."));
}

std::optional<QString> AssistantChat::begin(const QString &typed, bool hasAssistant)
{
    const QString question = typed.trimmed();
    if (question.isEmpty() || m_busy || !hasAssistant)
        return std::nullopt;
    m_messages.append({Role::you, question});
    m_busy = true;
    m_seconds = 0;
    return question;
}

void AssistantChat::step(const QString &label)
{
    // The labels stay Greek in every language: they are the assistant's words.
    m_messages.append({Role::info, QStringLiteral("  · ") + label + u'…'});
}

void AssistantChat::finish(const QString &answer, const QString &changesNote)
{
    m_partial.clear();
    m_messages.append({Role::bot, answer});
    // The note is ours: its heading is translated, its changes are not.
    m_messages.append({Role::info, changesNote, true});
    m_busy = false;
}

void AssistantChat::newConversation()
{
    m_messages.clear();
    addOurs(Role::info, QStringLiteral("Νέα συνομιλία."));
}

QString AssistantChat::shown(const ChatMessage &message)
{
    if (!message.ours)
        return message.text;
    // A note's first line is ours; the lines of changes under it are not.
    const qsizetype lineEnd = message.text.indexOf(u'\n');
    if (message.role == Role::info && lineEnd > 0 && message.text.startsWith(QStringLiteral("Αλλαγές που έγιναν:")))
        return app::i18n::tr(message.text.left(lineEnd)) + message.text.mid(lineEnd);
    return app::i18n::tr(message.text);
}

QString AssistantChat::thinking() const
{
    return app::i18n::trf(QStringLiteral("Σκέφτεται… {0}″"), m_seconds);
}

}  // namespace ui
