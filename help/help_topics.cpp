/*
 * Turns the JSON table of help topics into HelpEntry values and builds the program's one engine
 * from the table in the resources. Reading is strict: a missing key or a text that is not a string
 * raises a JSON exception in the helpers, which parseHelpTopics turns into a std::runtime_error,
 * so one bad topic rejects the whole table.
 */
#include "help/help_topics_p.h"

#include "base/maker_contact.h"

#include <QFile>

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace help {

namespace {

QString textOf(const nlohmann::json &object, const char *key)
{
    return QString::fromStdString(object.at(key).get<std::string>());
}

QString withContact(QString body)
{
    // Each marker is matched with its closing brace, so "{supportPhone}" can't hit the start of
    // "{supportPhoneInternational}".
    return body.replace(QStringLiteral("{site}"), base::makerSite())
        .replace(QStringLiteral("{supportEmail}"), base::supportEmail())
        .replace(QStringLiteral("{supportPhoneInternational}"), base::supportPhoneInternational())
        .replace(QStringLiteral("{supportPhone}"), base::supportPhone());
}

HelpText helpTextOf(const nlohmann::json &object)
{
    return {textOf(object, "title"), withContact(textOf(object, "body"))};
}

}  // namespace

QList<HelpEntry> parseHelpTopics(const QByteArray &json)
{
    QList<HelpEntry> entries;
    try {
        const nlohmann::json table = nlohmann::json::parse(json.toStdString());
        for (const nlohmann::json &topic : table) {
            HelpEntry entry;
            entry.id = textOf(topic, "id");
            entry.greek = helpTextOf(topic.at("el"));
            entry.english = helpTextOf(topic.at("en"));
            for (const nlohmann::json &keyword : topic.at("keywords"))
                entry.keywords.append(QString::fromStdString(keyword.get<std::string>()));
            // The key has to be there even for a topic without an action, which is written as
            // null.
            if (const nlohmann::json &action = topic.at("action"); !action.is_null())
                entry.action = QString::fromStdString(action.get<std::string>());
            entry.weight = topic.at("weight").get<int>();
            entries.append(std::move(entry));
        }
    } catch (const nlohmann::json::exception &error) {
        throw std::runtime_error(std::string("help topics: ") + error.what());
    }
    return entries;
}

const HelpEngine &brevantoHelp()
{
    // Built once, even when several threads ask at the same time. If building throws, the
    // exception reaches the caller and the next call tries again.
    static const HelpEngine engine = [] {
        QFile file(QStringLiteral(":/help/topics.json"));
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("help topics: the resource is missing");
        return HelpEngine(parseHelpTopics(file.readAll()),
                          {QStringLiteral("open_order"), QStringLiteral("yellow"), QStringLiteral("export"),
                           QStringLiteral("email_setup"), QStringLiteral("catalogue")});
    }();
    return engine;
}

}  // namespace help
