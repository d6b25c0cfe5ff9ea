/*
 * Fills a template by recursion: filled() sends it through the given function, descends with that
 * function into values that are texts themselves, then puts the results in; greek() passes a
 * function that returns its argument unchanged.
 */
#include "base/user_text.h"

#include "base/placeholders.h"

#include <utility>

namespace base {

UserText::UserText(QString greekTemplate, std::vector<Value> values)
    : m_template(std::move(greekTemplate))
    , m_values(std::move(values))
{}

QString UserText::filled(QString (*translate)(const QString &)) const
{
    QStringList values;
    values.reserve(qsizetype(m_values.size()));
    for (const Value &value : m_values) {
        const auto *inner = std::get_if<UserText>(&value);
        values.append(inner ? inner->filled(translate) : std::get<QString>(value));
    }
    // The placeholders are still in the template here, so translate meets no data.
    return fillPlaceholders(translate(m_template), values);
}

QString UserText::greek() const
{
    return filled([](const QString &text) -> QString { return text; });
}

QStringList greek(const QList<UserText> &texts)
{
    QStringList filled;
    filled.reserve(texts.size());
    for (const UserText &text : texts)
        filled.append(text.greek());
    return filled;
}

}  // namespace base
