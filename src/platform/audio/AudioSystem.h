// SDL2_mixer for the process: decoding of WAV and OGG clips, and the audio
// device when there is one.
//
// Open(true) tries the machine's audio device and falls back to SDL's dummy
// driver; Open(false) takes the dummy driver at once (tests, the headless
// harness, the tour), so decoding works on machines without sound. Only
// PlayThroughDevice hands an app's mix to a real device; without it every
// app's mixer renders into its capture buffer (AudioMixer.h). Opened once
// and kept for the life of the process.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace kwo::platform {

class AudioMixer;

class AudioSystem {
public:
    // False when even the dummy driver cannot be opened.
    static bool Open(bool device);
    static bool IsOpen();
    // A real device (not the dummy driver) is open.
    static bool HasDevice();
    // The device plays this mixer from now on (null: none). False without a
    // real device, and the mixer keeps capturing then.
    static bool PlayThroughDevice(std::shared_ptr<AudioMixer> mixer);

    // Decoded samples in the mixer's format (44100 Hz, stereo, float);
    // false with a reason when the bytes are no sound SDL2_mixer reads.
    struct Decoded {
        std::vector<float> samples;
        std::string error;
    };
    static Decoded DecodeToMixerFormat(std::span<const uint8_t> bytes);
};

} // namespace kwo::platform
