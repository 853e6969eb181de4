// What a PIN display makes of the writes it receives: the reassembly of
// one message (a 4-byte big-endian length, then the JSON text in blocks of
// at most 20 bytes, only the last one shorter) and the check of its text
// against what the display's firmware relies on.
//
// Both are plain functions of their input, so the simulator and its tests
// share them and a firmware developer can read the rules in one place.
#pragma once

#include "platform/base/Clock.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kwo::tool {

class DisplayMessageAssembler {
public:
    // The largest length a display accepts; a message is about 150 bytes.
    static constexpr uint32_t mcMaxLength = 4096;
    static constexpr size_t mcBlockSize = 20;

    enum class Outcome {
        LENGTH, // a length prefix started a message
        BLOCK, // a block was taken, more are due
        COMPLETE, // the last block arrived: Body() holds the message
        REFUSED, // the write broke the rules: Problem() says how; the next 4-byte write starts afresh
    };
    Outcome Take(std::span<const uint8_t> write);

    const std::string& Body() const { return mBody; }
    uint32_t Length() const { return mLength; }
    const std::string& Problem() const { return mProblem; }
    // The message in progress when the link went down, as a sentence, or
    // empty when none was; the assembler is idle again afterwards.
    std::string Abandon();

private:
    Outcome Refuse(std::string problem);

    bool mCollectingFlag = false;
    uint32_t mLength = 0;
    bool mShortBlockSeenFlag = false;
    std::string mBody;
    std::string mProblem;
};

struct DisplayMessageContent {
    std::string mUuid;
    std::string mDeviceId;
    std::string mAesKey;
    platform::UtcDateTime mDateTime;
};

struct DisplayMessageCheck {
    std::optional<DisplayMessageContent> mContent; // set when no problem was found
    std::vector<std::string> mProblems;
};

// Checks the text of one message: compact JSON, exactly the members UUID,
// DeviceId, AesKey and CurrentDateTime (Year, Month, Day, Hour, Minute,
// Second) in that order, strings and integers where due, a canonical
// upper-case identifier equal to `expectedUuid` (any when empty), a device
// id a display can compute codes for, a key of hexadecimal pairs and a
// real date.
[[nodiscard]] DisplayMessageCheck CheckDisplayMessage(
    const std::string& body, const std::string& expectedUuid);

} // namespace kwo::tool
