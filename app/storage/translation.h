#pragma once

#include <QObject>
#include "base/placeholders.h"
#include "base/user_text.h"

#include <QString>
#include <QStringList>

#include <concepts>
#include <optional>

// Texts are written in Greek where they are used; the Greek text itself is the
// key of the one English table. Always call these qualified: inside a QObject a
// bare tr() is Qt's own and translates nothing.
namespace app::i18n {

// The display language, "el" or "en".
QString language();

// "en" for "en", "el" for anything else.
QString normalise(QStringView language);

// Sets the display language (normalised) and returns it; listeners hear of a change.
QString use(QStringView language);

// Tells its listeners when the display language changes.
class LanguageNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void changed(const QString &language);
};

// The one notifier; connect from the UI thread.
LanguageNotifier &languageNotifier();

// The English text while the language is "en" and the table knows the text
// (which may be empty), else the text as written.
QString tr(const QString &text);

// The text in the display language: each of its templates translated, then filled.
QString tr(const base::UserText &text);

// The Greek key of the first table entry whose English text is the given one,
// while the language is "en"; the text unchanged otherwise.
QString originalLabel(const QString &text);

using base::fillPlaceholders;

namespace detail {
inline QString valueText(const QString &value)
{
    return value;
}
inline QString valueText(QStringView value)
{
    return value.toString();
}
inline QString valueText(const char *value)
{
    return QString::fromUtf8(value);
}
inline QString valueText(const std::optional<QString> &value)
{
    return value.value_or(QString());
}
template <std::integral T>
requires(!std::same_as<T, bool> && !std::same_as<T, char>) QString valueText(T value)
{
    return QString::number(value);
}
}  // namespace detail

// Translates the template first, then fills it, so the values are never translated:
// a caller that needs a translated value translates it before passing it.
template <typename... Values>
QString trf(const QString &text, const Values &...values)
{
    return fillPlaceholders(tr(text), QStringList{detail::valueText(values)...});
}

}  // namespace app::i18n
