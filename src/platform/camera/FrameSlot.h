// The hand-over of camera frames from a capture thread to the main thread.
//
// The slot holds one frame: the newest. A capture thread that delivers
// faster than the app reads overwrites the frame nobody took yet, so the
// main thread never works through a backlog and never sees an old picture.
// Buffers are swapped, not copied: Publish gives the producer back a
// buffer to fill next, Take gives the consumer's previous buffer to the
// slot, so a running camera allocates nothing after its first frames.
#pragma once

#include "platform/base/RgbaImage.h"

#include <cstdint>
#include <mutex>

namespace kwo::platform {

class FrameSlot {
public:
    // Producer side: puts `frame` into the slot and leaves in `frame` a
    // spare buffer (its pixels are stale; overwrite them).
    void Publish(RgbaImage& frame);
    // Consumer side: when a frame arrived since the last Take, swaps it
    // into `into` (whose old buffer goes back into circulation) and
    // returns true; otherwise leaves `into` alone.
    [[nodiscard]] bool Take(RgbaImage& into);
    // Empties the slot; a camera that starts again shows no frame of its
    // last run.
    void Clear();

    // Frames published and frames overwritten before anyone took them.
    int64_t PublishedCount() const;
    int64_t DroppedCount() const;

private:
    mutable std::mutex mMutex;
    RgbaImage mNewest;
    bool mFreshFlag = false;
    int64_t mPublished = 0;
    int64_t mDropped = 0;
};

} // namespace kwo::platform
