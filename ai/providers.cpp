/*
 * A fixed table of AI services and a lookup of display names by id. The table is built once, on
 * the first call, and handed out by reference afterwards.
 */
#include "ai/providers.h"

namespace ai {

const QList<AiProvider> &aiProviders()
{
    static const QList<AiProvider> providers{
        {QStringLiteral("claude"), QStringLiteral("Claude (Anthropic)"),
         QStringLiteral("https://console.anthropic.com → API keys")},
        {QStringLiteral("gemini"), QStringLiteral("Gemini (Google)"),
         QStringLiteral("https://aistudio.google.com → Get API key")},
        {QStringLiteral("openai"), QStringLiteral("ChatGPT (OpenAI)"),
         QStringLiteral("https://platform.openai.com → API keys")},
        {localProvider, QStringLiteral("Τοπικό AI (Ollama, χωρίς internet)"), ollamaSite},
    };
    return providers;
}

QString providerName(const QString &id)
{
    for (const AiProvider &provider : aiProviders())
        if (provider.id == id)
            return provider.name;
    // An id that matches no entry comes back unchanged, so a message built from it still names
    // something.
    return id;
}

}  // namespace ai
