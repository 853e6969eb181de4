// The exported device-list JSON with its checksum.
//
// Written as {"mList":[...],"mCs":"..."}. mCs is the Base64 SHA-256 of the
// UTF-8 text of mList on its own, rendered exactly as the serializer writes
// the array inside the object: "[" + the compact JSON of each entry, joined
// by "," + "]" (no blanks, members mDn, mPnr, mDid, mKey in that order).
// That rendering is fixed; sender and receiver must agree on it byte for
// byte. ImportFromJson never fails: damaged text, a wrong checksum or a
// field longer than mcMaxFieldBytes gives an empty list.
#pragma once

#include "platform/data/JsonSerializer.h"
#include "store/ExportedData.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kwo {

class ExportedList : public platform::ISerializable {
public:
    // A label holds at most 32 characters a field and a phone types no
    // more: a received field far longer is no device, and stored it would
    // slow every later start.
    static constexpr size_t mcMaxFieldBytes = 256;

    void Fields(platform::JsonFields& f) override;

    void Add(std::shared_ptr<ExportedData> data);
    const std::vector<std::shared_ptr<ExportedData>>& GetList() const { return mList; }
    // The entries handed over, leaving the list empty: a reader that is done
    // with each entry as it goes frees it at once.
    std::vector<std::shared_ptr<ExportedData>> TakeList() { return std::move(mList); }
    const std::string& Checksum() const { return mCs; }

    // "" when serializing fails.
    std::string ExportToJson();
    static ExportedList ImportFromJson(std::string_view json);

    // "" on failure. Public so tests and other tools can check a text.
    std::string GetChecksum() const;

private:
    std::vector<std::shared_ptr<ExportedData>> mList;
    std::string mCs;
};

} // namespace kwo
