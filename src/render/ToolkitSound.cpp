/*
 * Creates sound sources through a factory stored per app, and falls back to a source that does
 * nothing.
 */
#include "render/ToolkitSound.h"

#include "platform/base/PerApp.h"

namespace kwo {

namespace {

class SilentSource final : public ToolkitSound::Source {
public:
    void Play() override { }
    void Stop() override { }
    // False even right after Play, so a caller waiting for the end need not wait.
    bool IsPlaying() const override { return false; }
    void SetLoop(bool loopFlag) override { mLoop = loopFlag; }
    bool Loop() const override { return mLoop; }
    void SetVolume(float) override { }

private:
    bool mLoop = false;
};

platform::PerApp<ToolkitSound::Factory> msFactory;

} // namespace

void ToolkitSound::SetFactory(Factory factory)
{
    msFactory = std::move(factory);
}

std::unique_ptr<ToolkitSound::Source> ToolkitSound::CreateSource(const std::string& clip)
{
    const Factory& f = msFactory.Value();
    // A factory may also return null for a clip; the caller still gets a usable source.
    if (f)
        if (auto source = f(clip))
            return source;
    return std::make_unique<SilentSource>();
}

} // namespace kwo
