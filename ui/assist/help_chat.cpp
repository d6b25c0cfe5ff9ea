/*
 * Builds the offline help's conversation as a list of messages, in the language given at the
 * start. A question goes to the help engine, and its best topic, or a fallback text, is appended
 * as the reply. Topic messages hold pointers to the engine's entries, not copies, so the entries
 * have to outlive the chat.
 */
#include "ui/assist/help_chat.h"

#include "base/maker_contact.h"

namespace ui {

namespace {

QString welcome(bool english, const QString &appName)
{
    const QString text = english ? QStringLiteral("Hi! I am the %1 Assistant. Ask me how to do something in the app. "
                                                  "Answers come from the user guide and work offline.")
                                 : QStringLiteral("Γεια σου! Είμαι ο Βοηθός του %1. Ρώτα με πώς γίνεται κάτι στην "
                                                  "εφαρμογή. Οι απαντήσεις είναι από τον οδηγό χρήσης και δουλεύουν "
                                                  "και χωρίς internet.");
    return text.arg(appName);
}

QString fallback(bool english)
{
    if (english)
        return QStringLiteral("I could not find an answer for that. Try other words or pick a topic. For anything "
                              "else: ")
               + base::supportEmail() + QStringLiteral(" · ") + base::supportPhoneInternational() + u'.';
    return QStringLiteral("Δεν βρήκα έτοιμη απάντηση γι' αυτό. Δοκίμασε με άλλες λέξεις ή διάλεξε ένα θέμα. Για "
                          "οτιδήποτε άλλο: ")
           + base::supportEmail() + QStringLiteral(" · ") + base::supportPhone() + u'.';
}

}  // namespace

// The values are matched by position to title, subtitle, hint, sendTip and relatedLabel. All are
// strings, so a swapped pair would still compile.
HelpPageTexts helpPageTexts(bool english)
{
    if (english)
        return {QStringLiteral("Assistant"), QStringLiteral("From the user guide · works offline"),
                QStringLiteral("Type your question"), QStringLiteral("Ask"), QStringLiteral("Related:")};
    return {QStringLiteral("Βοηθός"), QStringLiteral("Από τον οδηγό χρήσης · χωρίς internet"),
            QStringLiteral("Γράψε την ερώτησή σου"), QStringLiteral("Ερώτηση"), QStringLiteral("Σχετικά:")};
}

HelpChat::HelpChat(const help::HelpEngine &engine, bool english, const QString &appName,
                   const std::optional<QString> &note)
    : m_engine(engine)
    , m_english(english)
{
    // The note comes before the welcome, which keeps the starter topics in the last message.
    if (note)
        m_messages.append({false, *note, nullptr, {}});
    m_messages.append({false, welcome(english, appName), nullptr, engine.starterEntries()});
}

bool HelpChat::ask(const QString &typed)
{
    const QString question = typed.trimmed();
    if (question.isEmpty())
        return false;
    // Trimmed first, then cut: of 350 characters the engine gets 300, while the message below
    // shows all 350.
    const help::HelpResult result = m_engine.ask(question.left(helpQuestionLimit));
    m_messages.append({true, question, nullptr, {}});
    // With a topic the text stays empty, as the topic is the content. Without one the fallback
    // text is used, still with the related topics the engine returned.
    if (result.best)
        m_messages.append({false, {}, result.best, result.related});
    else
        m_messages.append({false, fallback(m_english), nullptr, result.related});
    return true;
}

void HelpChat::openTopic(const help::HelpEntry &topic)
{
    m_messages.append({true, topic.text(m_english).title, nullptr, {}});
    // Stores the address of the caller's entry, so a temporary must not be passed.
    m_messages.append({false, {}, &topic, {}});
}

}  // namespace ui
