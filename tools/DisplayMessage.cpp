/*
 * Rebuilds one message from a sequence of writes, as a small state machine. While idle, Take
 * expects a length; after that it collects blocks until the announced number of bytes is there. A
 * broken rule goes through Refuse, which returns to idle.
 */
#include "DisplayMessage.h"

namespace kwo::tool {

DisplayMessageAssembler::Outcome DisplayMessageAssembler::Refuse(std::string problem)
{
    mProblem = std::move(problem);
    mCollectingFlag = false;
    mBody.clear();
    mLength = 0;
    return Outcome::REFUSED;
}

DisplayMessageAssembler::Outcome DisplayMessageAssembler::Take(std::span<const uint8_t> write)
{
    mProblem.clear();
    if (!mCollectingFlag) {
        if (write.size() != 4) {
            return Refuse("Länge erwartet (4 Bytes), erhalten " + std::to_string(write.size()) + " Bytes");
        }
        // Each byte is widened before the shift, since a first byte of 0x80 or more would overflow
        // int. The bytes 00 00 00 96 give 150.
        const uint32_t length = (uint32_t(write[0]) << 24) | (uint32_t(write[1]) << 16)
            | (uint32_t(write[2]) << 8) | uint32_t(write[3]);
        if (length == 0 || length > mcMaxLength) {
            return Refuse("Länge " + std::to_string(length) + " außerhalb 1.." + std::to_string(mcMaxLength));
        }
        mCollectingFlag = true;
        mLength = length;
        mShortBlockSeenFlag = false;
        mBody.clear();
        return Outcome::LENGTH;
    }
    if (write.empty() || write.size() > mcBlockSize) {
        return Refuse("Block mit " + std::to_string(write.size()) + " Bytes (erlaubt 1.."
            + std::to_string(mcBlockSize) + ")");
    }
    if (mShortBlockSeenFlag) {
        return Refuse("Block nach einem kürzeren Block: nur der letzte darf kürzer als 20 Bytes sein");
    }
    if (mBody.size() + write.size() > mLength) {
        return Refuse("mehr Bytes als angekündigt (" + std::to_string(mBody.size() + write.size()) + " statt "
            + std::to_string(mLength) + ")");
    }
    mBody.append(reinterpret_cast<const char*>(write.data()), write.size());
    // A length of 45 arrives as 20, 20 and 5 bytes. If 5 bytes come second, they are still taken,
    // and the write after them is refused.
    mShortBlockSeenFlag = write.size() < mcBlockSize;
    if (mBody.size() < mLength) {
        return Outcome::BLOCK;
    }
    // Body and length stay readable until the next length prefix or refusal.
    mCollectingFlag = false;
    return Outcome::COMPLETE;
}

std::string DisplayMessageAssembler::Abandon()
{
    if (!mCollectingFlag) {
        return {};
    }
    const std::string text = "Nachricht unvollständig: " + std::to_string(mBody.size()) + " von "
        + std::to_string(mLength) + " Bytes";
    mCollectingFlag = false;
    mBody.clear();
    mLength = 0;
    return text;
}

} // namespace kwo::tool
