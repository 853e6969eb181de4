// One device in the exported device-list JSON: the four plain values.
//
// This is the form one phone hands to another, so the member names and
// their order (mDn, mPnr, mDid, mKey) are a wire format.
#pragma once

#include "platform/data/JsonSerializer.h"

#include <string>

namespace kwo {

class ExportedData : public platform::ISerializable {
public:
    ExportedData() = default;
    ExportedData(std::string deviceName, std::string placeNr, std::string deviceId, std::string aesKey)
        : mDn(std::move(deviceName))
        , mPnr(std::move(placeNr))
        , mDid(std::move(deviceId))
        , mKey(std::move(aesKey))
    {
    }

    void Fields(platform::JsonFields& f) override
    {
        f("mDn", mDn);
        f("mPnr", mPnr);
        f("mDid", mDid);
        f("mKey", mKey);
    }

    const std::string& DeviceName() const { return mDn; }
    const std::string& PlaceNr() const { return mPnr; }
    const std::string& DeviceId() const { return mDid; }
    const std::string& AesKey() const { return mKey; }

private:
    std::string mDn;
    std::string mPnr;
    std::string mDid;
    std::string mKey;
};

} // namespace kwo
