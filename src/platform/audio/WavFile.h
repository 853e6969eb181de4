// Writes samples as a 16-bit PCM WAV file in memory, for sounds the
// program or a test makes itself (tones, test signals) and then loads like
// any packaged sound.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kwo::platform {

// Interleaved samples in -1..1 (clamped), `channels` per frame.
std::vector<uint8_t> EncodeWav16(std::span<const float> samples, int channels, int frequency);

} // namespace kwo::platform
