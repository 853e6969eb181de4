// Where the toolkit's components play sounds (the digit display's tick and
// end sounds). A clip is named by text; the app's sound service installs a
// factory that turns a clip name into a playing source. Until one is
// installed every source is silent: it keeps its loop flag and volume and
// never plays, so components work the same with or without sound. The
// factory belongs to the current app.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace kwo {

class ToolkitSound {
public:
    // One playback voice of one clip.
    class Source {
    public:
        virtual ~Source() = default;
        // From the start.
        virtual void Play() = 0;
        virtual void Stop() = 0;
        virtual bool IsPlaying() const = 0;
        virtual void SetLoop(bool loopFlag) = 0;
        virtual bool Loop() const = 0;
        virtual void SetVolume(float volume) = 0;
    };
    using Factory = std::function<std::unique_ptr<Source>(const std::string& clip)>;

    // An empty factory brings the silent sources back.
    static void SetFactory(Factory factory);
    // A source for the clip: the installed factory's, else a silent one.
    static std::unique_ptr<Source> CreateSource(const std::string& clip);
};

} // namespace kwo
