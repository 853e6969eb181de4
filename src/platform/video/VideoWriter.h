// Writes RGBA pictures as a video file (FFmpeg: libavformat, libavcodec,
// libswscale): H.264 where the library has an encoder for it, else MPEG-4,
// in the container the file name asks for (".mp4", ".mkv", ".avi").
//
// It makes the short videos that tests and the sample resources play; it
// is not tuned for long recordings.
//
//   std::string error;
//   auto w = VideoWriter::Create("clip.mp4", 320, 180, 10, error);
//   for (const RgbaImage& f : frames) w->Write(f);
//   w->Finish();
#pragma once

#include "platform/base/RgbaImage.h"

#include <memory>
#include <string>

namespace kwo::platform {

class VideoWriter {
public:
    // None (with one line in `error`) when the file or the encoder cannot
    // be set up. Sizes are rounded down to even numbers, as the encoders
    // need.
    [[nodiscard]] static std::unique_ptr<VideoWriter> Create(
        const std::string& path, int width, int height, int framesPerSecond, std::string& error);
    ~VideoWriter();
    VideoWriter(const VideoWriter&) = delete;
    VideoWriter& operator=(const VideoWriter&) = delete;

    // One picture of the writer's size (rows from the top); false on a
    // wrong size or an encoder error.
    [[nodiscard]] bool Write(const RgbaImage& picture);
    // Flushes the encoder and closes the file; false when that fails.
    [[nodiscard]] bool Finish();
    // The encoder in use ("libx264", "mpeg4").
    const std::string& EncoderName() const { return mEncoder; }

private:
    struct State;
    explicit VideoWriter(std::unique_ptr<State> state);
    bool Drain(bool flush);

    std::unique_ptr<State> mState;
    std::string mEncoder;
    bool mFinishedFlag = false;
};

} // namespace kwo::platform
