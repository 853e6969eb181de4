// The JSON serializer for plain records (see ISerializable.h).
//
// ToJson writes one compact JSON object: members named as the fields, in the
// order Fields() lists them (base class first), lists as arrays, texts as
// strings, numbers as numbers. Text that is not valid UTF-8 is written with
// replacement characters rather than failing.
//
// FromJsonOverwrite reads members by name into an existing record: unknown
// members are ignored, missing ones keep the record's current values. It
// fails (false) on text that is not a JSON object or has a member of the
// wrong type (a text for a number, a fraction or an out-of-range value for an
// integer, ...), and then leaves the record untouched.
#pragma once

#include "platform/data/ISerializable.h"
#include "platform/data/JsonFields.h"

#include <memory>
#include <string>
#include <string_view>

namespace kwo::platform {

class JsonSerializer {
public:
    static std::string ToJson(ISerializable& record);
    // The same with room for sizeHint bytes made first: a record saved again
    // and again (a device list of thousands) knows its size from last time,
    // and growing a string of megabytes step by step copies it over and over.
    static std::string ToJson(ISerializable& record, size_t sizeHint);
    // The same text appended to `text`, for many records rendered through
    // one buffer.
    static void AppendJson(ISerializable& record, std::string& text);
    [[nodiscard]] static bool FromJsonOverwrite(std::string_view text, ISerializable& record);

    // A fresh record read from the text, or null when the text does not load.
    template <class T> [[nodiscard]] static std::shared_ptr<T> FromJson(std::string_view text)
    {
        auto record = std::make_shared<T>();
        if (!FromJsonOverwrite(text, *record))
            return nullptr;
        return record;
    }
};

} // namespace kwo::platform
