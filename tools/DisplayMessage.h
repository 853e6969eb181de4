// How a PIN display puts together the writes it receives: one message is a
// 4-byte big-endian length, then the JSON text in blocks of at most 20
// bytes, only the last one shorter. (What the text must hold is checked by
// PinDisplayMessage, which the app's tests read messages with too.)
#pragma once

#include <cstdint>
#include <span>
#include <string>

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

} // namespace kwo::tool
