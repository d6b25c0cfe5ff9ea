#pragma once

#include "platform/json.h"

#include <QByteArray>
#include <QByteArrayView>

#include <string>
#include <vector>

namespace platform {

// What a reader of a JSON text hears, value by value in the text's order: for
// a reader that builds its own structure straight from the text, where a
// parsed value in between would cost as much again (the learned memory of
// years). Keys and texts are unescaped UTF-8. Returning false stops the
// reading.
class JsonEvents {
public:
    virtual ~JsonEvents() = default;
    virtual bool null() = 0;
    virtual bool boolean(bool value) = 0;
    virtual bool integer(Json::number_integer_t value) = 0;
    virtual bool unsignedInteger(Json::number_unsigned_t value) = 0;
    virtual bool fraction(Json::number_float_t value) = 0;
    virtual bool text(const std::string &value) = 0;
    virtual bool startObject() = 0;
    virtual bool key(const std::string &key) = 0;
    virtual bool endObject() = 0;
    virtual bool startArray() = 0;
    virtual bool endArray() = 0;
};

// Reads the text as parseJson reads it, telling the events what it finds.
// False where parseJson gives no value (or the events stopped the reading);
// what they heard until then is then to be thrown away. A key that comes
// twice in an object is heard twice: settling it is the events' own.
bool readJsonEvents(QByteArrayView text, JsonEvents &events);

// From this size on, a text is read in parts side by side.
inline constexpr qsizetype largeJsonText = 1 << 20;

// A part of a large object's text, cut at a comma between two members: it
// reads as an object exactly when the whole does, of the members on its side.
// It views the text, which must outlive it; each reader makes the part's own
// text, so that the copies of megabytes are made side by side too.
struct ObjectPart {
    QByteArray opening;  // what reopens the objects the cut before it closed
    QByteArrayView members;
    QByteArrayView closing;  // what closes the objects its own cut leaves open
    // The part's first member is the rest of the last member of the part
    // before: an object that was cut between two of its own members, which
    // both parts name by its key.
    bool continuesLast = false;

    QByteArray text() const;
};

// The object's text cut into about `count` parts of like size, to be read
// side by side. Cuts fall at commas between members of the root object and,
// with `levels` 2, also of an object that is the value of one of its members
// (so that one large member is cut too). No parts for a text shorter than
// largeJsonText, for one that is no object, and for one without such a comma.
std::vector<ObjectPart> objectParts(QByteArrayView text, int count, int levels);

}  // namespace platform
