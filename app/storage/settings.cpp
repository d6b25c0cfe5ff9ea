/*
 * Translates the settings to and from a JSON object through one table that pairs each key with a
 * pointer to its member. Reading, writing, merging a screen's edits and finding a switch's key all
 * walk that table, and the kind of member pointer in a row decides how its value is handled.
 * Reading starts from the defaults and overwrites a member only with a value that fits, so a
 * partial or damaged document still gives complete settings. A port typed as text is held to the
 * same limits as a stored one.
 */
#include "app/storage/settings.h"

#include "engine/strict_number.h"
#include "engine/white_space.h"
#include "platform/json.h"

#include <cmath>
#include <limits>
#include <optional>
#include <variant>

namespace app {

namespace {

using Json = nlohmann::ordered_json;

// Both limits are inclusive. The upper one defaults to the largest int, so a number that passes
// the check in readField also fits the member once narrowed.
struct WholeField {
    int Settings::*member;
    qint64 min;
    qint64 max = std::numeric_limits<int>::max();
};

// Holds the same pointer type as a plain text field; the wrapper lets the variant tell them apart,
// so that readField can restrict the value.
struct LanguageField {
    QString Settings::*member;
};

using FieldMember = std::variant<QString Settings::*, bool Settings::*, WholeField, LanguageField,
                                 QStringList Settings::*, TextMap Settings::*, CountMap Settings::*>;

struct Field {
    // Keep it ASCII: keyOf decodes it as Latin-1, while the JSON library takes it as UTF-8.
    const char *key;
    FieldMember member;
};

constexpr qint64 minPort = 1;
constexpr qint64 maxPort = 65535;

// The stored order of the keys.
const Field storedFields[] = {
    {"officeEmail", &Settings::officeEmail},
    {"salesName", &Settings::salesName},
    {"demo", &Settings::demo},
    {"mailKind", &Settings::mailKind},
    {"imapProvider", &Settings::imapProvider},
    {"imapHost", &Settings::imapHost},
    {"imapPort", WholeField{&Settings::imapPort, minPort, maxPort}},
    {"imapUser", &Settings::imapUser},
    {"imapFolder", &Settings::imapFolder},
    {"msAccount", &Settings::msAccount},
    {"msFolderId", &Settings::msFolderId},
    {"msFolderName", &Settings::msFolderName},
    {"outlookFolder", &Settings::outlookFolder},
    {"days", WholeField{&Settings::days, 1}},
    {"sharedDomains", &Settings::sharedDomains},
    {"fileNames", &Settings::fileNames},
    {"fileCounts", &Settings::fileCounts},
    {"msClientId", &Settings::msClientId},
    {"aiProvider", &Settings::aiProvider},
    {"aiModels", &Settings::aiModels},
    {"aiOcr", &Settings::aiOcr},
    {"aiAssistant", &Settings::aiAssistant},
    {"aiLocalOnly", &Settings::aiLocalOnly},
    {"aiLocalFirst", &Settings::aiLocalFirst},
    {"markRead", &Settings::markRead},
    {"autoSend", &Settings::autoSend},
    {"relayUrl", &Settings::relayUrl},
    {"outDir", &Settings::outDir},
    {"excelFormat", &Settings::excelFormat},
    {"excelColumns", &Settings::excelColumns},
    {"filePaths", &Settings::filePaths},
    {"emailPane", &Settings::emailPane},
    {"theme", &Settings::theme},
    {"language", LanguageField{&Settings::language}},
    {"sidePinned", &Settings::sidePinned},
    {"localThink", &Settings::localThink},
    {"onlyOrders", &Settings::onlyOrders},
    {"pylon", &Settings::pylon},
    {"mail2", &Settings::mail2},
    {"companyName", &Settings::companyName},
    {"logoWatermark", &Settings::logoWatermark},
    {"mail2Provider", &Settings::mail2Provider},
    {"mail2Host", &Settings::mail2Host},
    {"mail2Port", WholeField{&Settings::mail2Port, minPort, maxPort}},
    {"mail2User", &Settings::mail2User},
    {"mail2Folder", &Settings::mail2Folder},
};
// Adding or removing a row means changing this count. A member without a row would be neither
// stored nor merged by withEdits.
static_assert(std::size(storedFields) == 46);

// Joins several lambdas into one visitor for std::visit. Without the using line their call
// operators would be ambiguous, and a kind of field that no lambda takes fails to compile.
template <class... Visitors>
struct Overloaded : Visitors... {
    using Visitors::operator()...;
};

// A JSON integer as a 64-bit value; none for fractions and for integers beyond it.
std::optional<qint64> integerOf(const Json &value)
{
    // Tested first because is_number_integer also holds for unsigned numbers: 9223372036854775808,
    // one past the qint64 maximum, would otherwise come out negative.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > std::uint64_t(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(number);
    }
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    return std::nullopt;
}

// A count or a time of "fileCounts": fractions are cut towards zero; what is not
// a number or is too large for a whole number is left out.
std::optional<qint64> countOf(const Json &value)
{
    std::optional<qint64> count = integerOf(value);
    if (!count && value.is_number_float()) {
        // 2.9 becomes 2 and -2.9 becomes -2. The check comes before the cast because casting a
        // double beyond qint64's range is undefined.
        const double whole = std::trunc(value.get<double>());
        if (engine::isWholeNumber(whole))
            count = qint64(whole);
    }
    return count;
}

// Expects settings that still hold their defaults: a refused value leaves the member untouched,
// and list and map entries are added to what is there, which matches the document only because
// those members start empty.
void readField(Settings &settings, const Field &field, const Json &value)
{
    std::visit(Overloaded{
                   [&](QString Settings::*member) {
                       if (value.is_string())
                           settings.*member = platform::textForm(value);
                   },
                   [&](bool Settings::*member) {
                       if (value.is_boolean())
                           settings.*member = value.get<bool>();
                   },
                   [&](const WholeField &whole) {
                       const auto number = integerOf(value);
                       // Compared as 64 bits before narrowing: a stored port of 70000 fails
                       // against 65535 and 993 stays. A value written as 993.0 is a fraction to
                       // integerOf and is refused as well.
                       if (number && *number >= whole.min && *number <= whole.max)
                           settings.*whole.member = int(*number);
                   },
                   [&](const LanguageField &language) {
                       if (value.is_string() && value.get_ref<const std::string &>() == "en")
                           settings.*language.member = QStringLiteral("en");
                   },
                   [&](QStringList Settings::*member) {
                       if (!value.is_array())
                           return;
                       // Elements are not checked for type; each goes through textForm, so the
                       // list keeps its length and order.
                       for (const auto &element : value)
                           (settings.*member).append(platform::textForm(element));
                   },
                   [&](TextMap Settings::*member) {
                       if (!value.is_object())
                           return;
                       for (const auto &[key, element] : value.items())
                           (settings.*member).insert(QString::fromStdString(key), platform::textForm(element));
                   },
                   [&](CountMap Settings::*member) {
                       if (!value.is_object())
                           return;
                       for (const auto &[key, element] : value.items()) {
                           // An unusable count drops its own entry only; the rest of the map is
                           // still read.
                           if (const auto count = countOf(element))
                               (settings.*member).insert(QString::fromStdString(key), *count);
                       }
                   },
               },
               field.member);
}

// The member a field reads and writes, whatever its kind.
template <class Value>
Value Settings::*memberOf(Value Settings::*member)
{
    return member;
}

int Settings::*memberOf(const WholeField &whole)
{
    return whole.member;
}

QString Settings::*memberOf(const LanguageField &language)
{
    return language.member;
}

// The counterpart of readField, but without its checks: a number outside its limits is written as
// it stands and falls back to the default at the next reading.
Json writtenField(const Settings &settings, const Field &field)
{
    return std::visit(
        Overloaded{
            [&](QString Settings::*member) { return Json((settings.*member).toStdString()); },
            [&](bool Settings::*member) { return Json(settings.*member); },
            [&](const WholeField &whole) { return Json(settings.*whole.member); },
            [&](const LanguageField &language) { return Json((settings.*language.member).toStdString()); },
            [&](QStringList Settings::*member) {
                // Made an array explicitly, since an empty list would otherwise be written as
                // null.
                Json list = Json::array();
                for (const QString &text : settings.*member)
                    list.push_back(text.toStdString());
                return list;
            },
            [&](TextMap Settings::*member) {
                Json map = Json::object();
                for (auto entry = (settings.*member).cbegin(); entry != (settings.*member).cend(); ++entry)
                    map[entry.key().toStdString()] = entry.value().toStdString();
                return map;
            },
            [&](CountMap Settings::*member) {
                Json map = Json::object();
                for (auto entry = (settings.*member).cbegin(); entry != (settings.*member).cend(); ++entry)
                    map[entry.key().toStdString()] = std::int64_t(entry.value());
                return map;
            },
        },
        field.member);
}

}  // namespace

Settings Settings::fromJson(const Json &json)
{
    Settings settings;
    if (!json.is_object())
        return settings;
    // Going by the table rather than the document ignores unknown keys, which are therefore gone
    // after the next toJson.
    for (const Field &field : storedFields) {
        const auto value = json.find(field.key);
        if (value != json.end())
            readField(settings, field, *value);
    }
    return settings;
}

Json Settings::toJson() const
{
    // The ordered JSON type keeps keys as inserted, so the table's order becomes the document's.
    Json json = Json::object();
    for (const Field &field : storedFields)
        json[field.key] = writtenField(*this, field);
    return json;
}

QString Settings::keyOf(bool Settings::*member)
{
    for (const Field &field : storedFields) {
        const auto *flag = std::get_if<bool Settings::*>(&field.member);
        if (flag && *flag == member)
            return QString::fromLatin1(field.key);
    }
    // Every bool member must have a row, since running past the table is undefined behaviour here.
    Q_UNREACHABLE();
    return {};
}

Settings Settings::withEdits(const Settings &opened, const Settings &edited) const
{
    Settings result = *this;
    for (const Field &field : storedFields) {
        std::visit(
            [&](const auto &kind) {
                const auto member = memberOf(kind);
                // With days opened as 3 and edited to 7, the result is 7 even if the current value
                // is 5; left at 3, the 5 stays. Lists and maps are compared and taken whole, so
                // one edited entry brings the screen's entire map along.
                if (edited.*member != opened.*member)
                    result.*member = edited.*member;
            },
            field.member);
    }
    return result;
}

int portFromText(QStringView text)
{
    const auto number = engine::parseStrictNumber(engine::trimmed(text));
    // The range is checked on the parsed number, before the cast to int: 70000 gives 993, while
    // 143 is kept.
    if (!number || !engine::isWholeNumber(*number) || *number < minPort || *number > maxPort)
        return defaultImapPort;
    return int(*number);
}

}  // namespace app
