#include "app/storage/learned_memory.h"

#include "engine/learned_store_json.h"
#include "platform/json_events.h"

#include <QThread>

#include <algorithm>
#include <future>
#include <optional>
#include <vector>

namespace app {

namespace {

using platform::Json;
using Lines = engine::Store::Lines;

// The document's scopes and lines as the reader tells them: the root object
// at depth 1, a scope's lines at depth 2. A key that comes twice keeps its
// first place and its last value, as in the parsed document; a scope whose
// last value is no object is left out, as engine::learnedFromJson leaves it.
class LearnedEvents final : public platform::JsonEvents {
public:
    // For a part of the text whose first scope is the rest of the last scope
    // of the part before.
    explicit LearnedEvents(bool continuesLast = false) : m_continues(continuesLast), m_continuing(continuesLast) {}

    // The reading stopped at a list or an object where a line's code or a
    // scope's lines were due: the text must be read through its value.
    bool needsValue() const { return m_needsValue; }

    // The scopes of the next part of the text.
    void append(const LearnedEvents &next)
    {
        if (next.m_continues) {
            if (std::optional<Lines> &lines = m_scopes[m_lastScope]) {
                lines->reserve(lines->size() + next.m_continued.size());
                for (const auto &[line, code] : next.m_continued)
                    lines->insert(line, code);
            }
        }
        for (const auto &[scope, lines] : next.m_scopes)
            m_scopes.insert(scope, lines);
        m_lastScope = next.m_lastScope;
    }

    engine::Store::Learned take() const
    {
        engine::Store::Learned learned;
        learned.reserve(m_scopes.size());
        for (const auto &[scope, lines] : m_scopes)
            if (lines)
                learned.insert(scope, *lines);
        return learned;
    }

    bool null() override { return value(QString()); }
    bool boolean(bool value) override { return scalar(value); }
    bool integer(Json::number_integer_t value) override { return scalar(value); }
    bool unsignedInteger(Json::number_unsigned_t value) override { return scalar(value); }
    bool fraction(Json::number_float_t value) override { return scalar(value); }
    bool text(const std::string &text) override { return value(platform::fromUtf8(text)); }

    bool startObject() override
    {
        if (m_depth == 2)
            return stopForValue();
        if (++m_depth == 2)
            m_lines = Lines();
        return true;
    }
    bool key(const std::string &key) override
    {
        (m_depth == 1 ? m_scope : m_line) = platform::fromUtf8(key);
        return true;
    }
    bool endObject() override
    {
        if (m_depth-- != 2)
            return true;
        if (std::exchange(m_continuing, false))
            m_continued = std::move(m_lines);
        else
            m_scopes.insert(m_scope, std::move(m_lines));
        m_lastScope = m_scope;
        return true;
    }
    bool startArray() override { return m_depth == 0 ? false : stopForValue(); }
    bool endArray() override { return false; }

private:
    // A code that is no text is its JSON text, as engine::learnedFromJson takes it.
    bool scalar(Json value) { return this->value(platform::textForm(value)); }

    bool value(QString value)
    {
        if (m_depth == 2)
            m_lines.insert(m_line, std::move(value));
        else if (m_depth == 1)
            m_scopes.insert(m_scope, std::nullopt);
        return m_depth != 0;
    }

    bool stopForValue()
    {
        m_needsValue = true;
        return false;
    }

    int m_depth = 0;
    bool m_needsValue = false;
    const bool m_continues;
    bool m_continuing;  // the first scope, the rest of the part before's last, is being read
    QString m_scope;
    QString m_line;
    QString m_lastScope;
    Lines m_lines;
    Lines m_continued;
    engine::InsertionOrderedMap<QString, std::optional<Lines>> m_scopes;
};

// The lines for everyone are as many as all the others: a large document is
// cut inside them too, into as many parts as the machine runs side by side.
constexpr int mostParts = 4;

// Reads the parts side by side into one events each; true when every part read.
bool readParts(const std::vector<platform::ObjectPart> &parts, std::vector<LearnedEvents> &read)
{
    for (const platform::ObjectPart &part : parts)
        read.emplace_back(part.continuesLast);
    std::vector<std::future<bool>> later;
    for (std::size_t k = 1; k < parts.size(); ++k)
        later.push_back(std::async(std::launch::async, [&part = parts[k], &events = read[k]] {
            return platform::readJsonEvents(part.text(), events);
        }));
    bool whole = platform::readJsonEvents(parts[0].text(), read[0]);
    for (std::future<bool> &part : later)
        whole = part.get() && whole;
    return whole;
}

}  // namespace

engine::Store::Learned learnedFromText(QByteArrayView text)
{
    const int parts = std::clamp(QThread::idealThreadCount(), 1, mostParts);
    const std::vector<platform::ObjectPart> cut = parts > 1 ? platform::objectParts(text, parts, 2)
                                                            : std::vector<platform::ObjectPart>();
    std::vector<LearnedEvents> read;
    read.reserve(std::max<std::size_t>(cut.size(), 1));
    bool whole = false;
    if (cut.empty())
        whole = platform::readJsonEvents(text, read.emplace_back());
    else
        whole = readParts(cut, read);
    if (whole) {
        for (std::size_t k = 1; k < read.size(); ++k)
            read[0].append(read[k]);
        return read[0].take();
    }
    if (std::any_of(read.begin(), read.end(), [](const LearnedEvents &part) { return part.needsValue(); }))
        return engine::learnedFromJson(platform::parseJson(text).value_or(Json::object()));
    return {};
}

engine::Store learnedMemoryOf(const QByteArray &learnedText, const QByteArray &sendersText)
{
    std::future<engine::Store::Senders> senders = std::async(std::launch::async, [&sendersText] {
        return engine::sendersFromJson(platform::parseJson(sendersText).value_or(Json::object()));
    });
    engine::Store::Learned learned = learnedFromText(learnedText);
    return engine::Store(std::move(learned), senders.get());
}

}  // namespace app
