#pragma once

// The offline help as a conversation, without widgets: the messages the help
// page shows, in the language it was opened in.
#include "help/help_engine.h"

#include <QList>
#include <QString>

#include <optional>

namespace ui {

struct HelpMessage {
    bool fromUser = false;
    QString text;
    // The topic the message shows; none for a plain text.
    const help::HelpEntry *topic = nullptr;
    QList<const help::HelpEntry *> related;
};

// The page's own texts; the help's texts do not pass through the translation table.
struct HelpPageTexts {
    QString title;
    QString subtitle;
    QString hint;
    QString sendTip;
    QString relatedLabel;
};

HelpPageTexts helpPageTexts(bool english);

// Questions are asked with their first 300 characters.
inline constexpr int helpQuestionLimit = 300;

class HelpChat {
public:
    // Starts with the note, when there is one, and the welcome with the starter topics.
    HelpChat(const help::HelpEngine &engine, bool english, const QString &appName,
             const std::optional<QString> &note = std::nullopt);

    bool english() const { return m_english; }
    const QList<HelpMessage> &messages() const { return m_messages; }

    // The question and its answer; false, with nothing added, for a blank question.
    bool ask(const QString &typed);
    // The topic's title as the user's message, then the topic without related ones.
    void openTopic(const help::HelpEntry &topic);

private:
    const help::HelpEngine &m_engine;
    bool m_english;
    QList<HelpMessage> m_messages;
};

}  // namespace ui
