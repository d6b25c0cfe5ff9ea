/*
 * Turns each provider's model list into ids to offer, best first. The ids are picked from the
 * reply, those unfit for chat are dropped by words in their names, and the rest are sorted by a
 * key of numbers in which larger is better. The Claude list is neither filtered nor sorted; it
 * only gets the pinned model in front.
 */
#include "ai/model_ranking_p.h"

#include "ai/cloud_ai.h"
#include "ai/reply_fields_p.h"
#include "engine/expressions.h"

#include <algorithm>

namespace ai {

namespace {

// Matches inside words as well: "mini" is found in "gemini", so the OpenAI word list cannot serve
// for Gemini names.
bool containsAny(const QString &id, std::initializer_list<const char16_t *> words)
{
    return std::any_of(words.begin(), words.end(),
                       [&id](const char16_t *word) { return id.contains(QStringView(word)); });
}

QStringList rankedDescending(QStringList ids, RankKey (*rank)(const QString &))
{
    // The swapped operands put the largest key first, and ids with equal keys keep the order they
    // were received in.
    std::stable_sort(ids.begin(), ids.end(), [rank](const QString &a, const QString &b) { return rank(b) < rank(a); });
    return ids;
}

// The ids of the entries of a list member, each in text form.
QStringList idsOf(const platform::Json &reply, const char *list, const char *idKey)
{
    QStringList ids;
    for (const platform::Json &entry : listMember(reply, list))
        if (entry.is_object())
            ids.append(textMember(entry, idKey));
    return ids;
}

}  // namespace

double modelVersion(const QString &id)
{
    static const QRegularExpression version = engine::re(QStringLiteral("(\\d+(?:\\.\\d+)?)"));
    const QRegularExpressionMatch match = version.match(id);
    return match.hasMatch() ? match.captured(1).toDouble() : 0;
}

RankKey openAiRank(const QString &id)
{
    static const QRegularExpression dated = engine::re(QStringLiteral("\\d{4}-\\d{2}-\\d{2}"));
    // At the same version an undated id goes before a dated one, then the shorter before the
    // longer: "gpt-4.1" has the key {4.1, 1, -7}.
    return {modelVersion(id), dated.match(id).hasMatch() ? 0.0 : 1.0, -double(id.size())};
}

RankKey geminiRank(const QString &id)
{
    const bool flash = id.contains(u"flash") && !id.contains(u"lite");
    // The version outweighs the family. "gemini-2.5-pro" is {2.5, 1, 0, -14}, ahead of
    // "gemini-2.5-flash" with {2.5, 0, 1, -16}, but any 3 goes before both.
    return {modelVersion(id), id.contains(u"pro") ? 1.0 : 0.0, flash ? 1.0 : 0.0, -double(id.size())};
}

QStringList claudeModels(const platform::Json &reply)
{
    // Present even when the reply does not list it; the check below keeps it from appearing twice.
    QStringList ids{claudeModel};
    for (const QString &id : idsOf(reply, "data", "id"))
        if (id != claudeModel)
            ids.append(id);
    return ids;
}

QStringList openAiModels(const platform::Json &reply)
{
    QStringList chat;
    for (const QString &id : idsOf(reply, "data", "id"))
        if (id.startsWith(u"gpt-")
            && !containsAny(id, {u"mini", u"nano", u"audio", u"realtime", u"search", u"transcribe", u"tts", u"image",
                                 u"instruct", u"codex", u"oss", u"chat-latest", u"embedding", u"moderation", u"dall",
                                 u"whisper", u"turbo"}))
            chat.append(id);
    return rankedDescending(chat, openAiRank);
}

QStringList geminiModels(const platform::Json &reply)
{
    QStringList stable;
    QStringList previews;
    for (const platform::Json &entry : listMember(reply, "models")) {
        if (!entry.is_object())
            continue;
        const QString name = textMember(entry, "name");
        bool generates = false;
        for (const platform::Json &method : listMember(entry, "supportedGenerationMethods"))
            generates = generates || (method.is_string() && method.get<std::string>() == "generateContent");
        // The name still has its "models/" prefix here; those 7 characters are cut off below.
        if (!generates || !name.startsWith(u"models/gemini")
            || containsAny(name, {u"embedding", u"tts", u"image", u"live", u"audio", u"aqa", u"learnlm", u"robotics",
                                  u"computer"}))
            continue;
        const QString id = name.mid(7);
        (containsAny(id, {u"preview", u"exp"}) ? previews : stable).append(id);
    }
    // Previews are ranked only when they are all there is.
    if (stable.isEmpty())
        return rankedDescending(previews, geminiRank);
    return rankedDescending(stable, geminiRank) + previews;
}

}  // namespace ai
