// A record that the JSON serializer can write and read.
//
// The record lists its serialized fields once, in declaration order, base
// class first; the same list drives writing, checking and reading:
//
//   void Fields(JsonFields& f) override
//   {
//       Base::Fields(f);
//       f("mType", mType);
//       f("mDevices", mDevices);
//   }
//
// Fields that are not listed are neither written nor read.
#pragma once

namespace kwo::platform {

class JsonFields;

class ISerializable {
public:
    virtual ~ISerializable() = default;
    virtual void Fields(JsonFields& f) = 0;
};

} // namespace kwo::platform
