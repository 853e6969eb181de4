/*
 * Builds a WAV file in memory: a 44-byte header, then one 16-bit value per float. The sizes follow
 * from the sample count, so they are known before the first byte is written.
 */
#include "platform/audio/WavFile.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace kwo::platform {

namespace {
void Put(std::vector<uint8_t>& out, std::string_view tag)
{
    out.insert(out.end(), tag.begin(), tag.end());
}
// Lowest byte first, as RIFF requires: 44100 (0xAC44) becomes 44 AC 00 00.
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
} // namespace

std::vector<uint8_t> EncodeWav16(std::span<const float> samples, int channels, int frequency)
{
    const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    Put(out, "RIFF");
    // Counts what follows this field, so the 44 header bytes less the first 8.
    Put32(out, 36 + dataBytes);
    Put(out, "WAVE");
    Put(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1);
    Put16(out, static_cast<uint16_t>(channels));
    Put32(out, static_cast<uint32_t>(frequency));
    Put32(out, static_cast<uint32_t>(frequency * channels * 2));
    Put16(out, static_cast<uint16_t>(channels * 2));
    Put16(out, 16);
    Put(out, "data");
    Put32(out, dataBytes);
    for (float s : samples) {
        // Scaled by 32768 as readers divide, so 0.5 reads back as 0.5.
        const long v = std::clamp(std::lround(s * 32768.f), -32768l, 32767l);
        // 1.0 scales to 32768 and is clamped to 32767, while -1.0 fits exactly as -32768.
        Put16(out, static_cast<uint16_t>(static_cast<int16_t>(v)));
    }
    return out;
}

} // namespace kwo::platform
