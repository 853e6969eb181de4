/*
 * Opens SDL_mixer once, on the machine's driver or on the dummy one, and then serves both the
 * device callback, which renders the installed mixer, and the decoder, which turns sound bytes
 * into float samples. gMutex guards the open state and the change of mixers, while the callback
 * relies on SDL's audio lock instead. Decoding opens the dummy driver if nothing is open yet, and
 * a later Open(true) keeps that, so a program that wants sound calls Open(true) first.
 */
#include "platform/audio/AudioSystem.h"

#include "platform/audio/AudioMixer.h"
#include "platform/base/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstring>
#include <mutex>
#include <string_view>

namespace kwo::platform {

namespace {

std::mutex gMutex;
bool gOpen = false;
bool gDevice = false;
// Held by the device callback's user data; replaced under the audio lock.
std::shared_ptr<AudioMixer> gPlaying;

bool OpenWith(const char* driver)
{
    if (driver)
        SDL_SetHint(SDL_HINT_AUDIODRIVER, driver);
    // SDL counts subsystem starts; this one is never stopped, so another
    // part of the program shutting SDL's video down leaves audio alone.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    // The final 0 allows no deviation from the requested format: SDL converts for the hardware, so
    // the callback can treat its stream as floats.
    if (Mix_OpenAudioDevice(AudioMixer::kFrequency, AUDIO_F32SYS, AudioMixer::kChannels, 1024, nullptr, 0)
        != 0) {
        // Gives back the start counted above, so a second try can start the subsystem with the
        // dummy driver.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

// len counts bytes: 1024 stereo frames are 8192 bytes, which Render gets as 2048 floats.
void SDLCALL MixCallback(void* /*udata*/, Uint8* stream, int len)
{
    // Runs on SDL's audio thread with the device locked.
    if (gPlaying)
        gPlaying->Render(
            std::span<float>(reinterpret_cast<float*>(stream), static_cast<size_t>(len) / sizeof(float)));
    else
        std::memset(stream, 0, static_cast<size_t>(len));
}

} // namespace

bool AudioSystem::Open(bool device)
{
    std::lock_guard lock(gMutex);
    if (gOpen)
        return true;
    Mix_Init(MIX_INIT_OGG);
    if (device && OpenWith(nullptr)) {
        const char* name = SDL_GetCurrentAudioDriver();
        // SDL may pick a driver that makes no sound even when a device was asked for; that still
        // counts as open, but not as a device.
        gDevice = name && std::string_view(name) != "dummy" && std::string_view(name) != "disk";
        gOpen = true;
        return true;
    }
    if (OpenWith("dummy")) {
        gOpen = true;
        gDevice = false;
        return true;
    }
    Log::Error(std::string("Audio could not be opened: ") + Mix_GetError());
    return false;
}

bool AudioSystem::IsOpen()
{
    std::lock_guard lock(gMutex);
    return gOpen;
}

bool AudioSystem::HasDevice()
{
    std::lock_guard lock(gMutex);
    return gDevice;
}

bool AudioSystem::PlayThroughDevice(std::shared_ptr<AudioMixer> mixer)
{
    std::lock_guard lock(gMutex);
    if (!gOpen || !gDevice)
        return false;
    if (mixer)
        mixer->SetDevicePulls(true);
    // Unhooking takes the audio lock, so once it returns no callback is reading gPlaying and the
    // pointer can be replaced.
    Mix_HookMusic(nullptr, nullptr);
    std::shared_ptr<AudioMixer> previous = std::move(gPlaying);
    gPlaying = std::move(mixer);
    if (gPlaying)
        Mix_HookMusic(&MixCallback, nullptr);
    // Installing the mixer that already plays must not undo the SetDevicePulls(true) above.
    if (previous && previous != gPlaying)
        previous->SetDevicePulls(false);
    return true;
}

AudioSystem::Decoded AudioSystem::DecodeToMixerFormat(std::span<const uint8_t> bytes)
{
    Decoded out;
    if (!Open(false)) {
        out.error = "audio is not available";
        return out;
    }
    if (bytes.empty()) {
        out.error = "no data";
        return out;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // The 1 makes SDL_mixer close rw, on failure too. The chunk comes back converted to the opened
    // format, hence the check below before its bytes are taken as floats.
    Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (!chunk) {
        out.error = Mix_GetError();
        return out;
    }
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    if (frequency != AudioMixer::kFrequency || format != AUDIO_F32SYS || channels != AudioMixer::kChannels) {
        Mix_FreeChunk(chunk);
        out.error = "the audio device opened in another format";
        return out;
    }
    out.samples.resize(chunk->alen / sizeof(float));
    std::memcpy(out.samples.data(), chunk->abuf, out.samples.size() * sizeof(float));
    Mix_FreeChunk(chunk);
    return out;
}

} // namespace kwo::platform
