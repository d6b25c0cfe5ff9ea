#include "app/storage/translation.h"

#include "platform/json.h"

#include <QFile>
#include <QHash>

#include <atomic>
#include <utility>
#include <vector>

namespace app::i18n {

namespace {

// Read from a worker thread as well (texts of background work), hence atomic.
std::atomic<bool> englishShown{false};

struct Table {
    std::vector<std::pair<QString, QString>> entries;  // in file order
    QHash<QString, QString> english;                   // Greek key to its first entry
};

// The table is compiled into the library; a malformed entry is skipped (the
// tests guard the file), so a broken table shows Greek instead of failing.
Table loadTable()
{
    Table table;
    QFile file(QStringLiteral(":/translations/en.json"));
    if (!file.open(QIODevice::ReadOnly))
        return table;
    const std::optional<platform::Json> json = platform::parseJson(file.readAll());
    if (!json || !json->is_array())
        return table;
    for (const auto &entry : *json) {
        if (!entry.is_array() || entry.size() != 2 || !entry[0].is_string() || !entry[1].is_string())
            continue;
        const QString greek = QString::fromStdString(entry[0].get<std::string>());
        const QString english = QString::fromStdString(entry[1].get<std::string>());
        if (table.english.contains(greek))
            continue;
        table.english.insert(greek, english);
        table.entries.emplace_back(greek, english);
    }
    return table;
}

const Table &englishTable()
{
    static const Table table = loadTable();
    return table;
}

}  // namespace

QString language()
{
    return englishShown ? QStringLiteral("en") : QStringLiteral("el");
}

QString normalise(QStringView language)
{
    return language == u"en" ? QStringLiteral("en") : QStringLiteral("el");
}

QString use(QStringView language)
{
    const QString value = normalise(language);
    const bool english = value == u"en";
    if (englishShown.exchange(english) != english)
        emit languageNotifier().changed(value);
    return value;
}

LanguageNotifier &languageNotifier()
{
    static LanguageNotifier notifier;
    return notifier;
}

QString tr(const QString &text)
{
    if (!englishShown)
        return text;
    const Table &table = englishTable();
    const auto found = table.english.constFind(text);
    return found == table.english.cend() ? text : *found;
}

QString tr(const base::UserText &text)
{
    return text.filled(&tr);
}

QString originalLabel(const QString &text)
{
    if (!englishShown)
        return text;
    for (const auto &[greek, english] : englishTable().entries) {
        if (english == text)
            return greek;
    }
    return text;
}

}  // namespace app::i18n
