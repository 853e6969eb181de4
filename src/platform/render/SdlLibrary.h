// Keeps SDL2, SDL2_ttf and SDL2_image initialised for as long as anything
// that draws exists. Every renderer holds one reference; the libraries are
// shut down when the last renderer goes, so tests that build and drop many
// renderers do not leak library state.
//
// Video is initialised only for windows. Off-screen rendering needs no video
// driver at all, which is what lets tests run on machines without X.
#pragma once

namespace kwo::platform {

class SdlLibrary {
public:
    // Takes a reference; with `video` the SDL video subsystem is started too
    // (false when no video driver could be opened).
    [[nodiscard]] static bool Acquire(bool video);
    static void Release(bool video);
    static bool VideoAvailable();
};

} // namespace kwo::platform
