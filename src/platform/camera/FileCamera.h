// A camera that films a file: a still PNG/JPEG, every picture of a folder
// in name order, or a video file, played at its frame rate and looped.
//
// It stands in for a webcam on the desktop and in demos: point it at a
// photo of a label and the scanner reads it as through a lens. A still
// picture is delivered again and again (a camera held over a printout
// keeps sending frames); a folder shows each picture for a while, then the
// next; a video loops. Decoding runs on the camera's worker thread.
#pragma once

#include "platform/camera/ThreadedCamera.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace kwo::platform {

class VideoDecoder;

struct FileCameraTiming {
    // How long each picture of a folder is shown.
    double mPictureSeconds = 1.0;
    // How often a still picture is delivered again.
    double mStillFramesPerSecond = 10.0;
};

class FileCamera final : public ThreadedCamera {
public:
    explicit FileCamera(std::filesystem::path path, FileCameraTiming timing = {});
    ~FileCamera() override;

    // True for the file names the camera takes as still pictures.
    static bool IsPictureFile(const std::filesystem::path& path);

protected:
    bool OpenSource() override;
    void Capture(std::stop_token stop) override;
    void CloseSource() override;

private:
    void PlayPictures(std::stop_token stop);
    void PlayVideo(std::stop_token stop);
    // Delivers `picture` at the still rate until `until`; false on stop.
    bool Hold(std::stop_token stop, const RgbaImage& picture, std::chrono::steady_clock::time_point until);

    std::filesystem::path mPath;
    FileCameraTiming mTiming;
    std::vector<std::filesystem::path> mPictures;
    RgbaImage mFirstPicture;
    std::unique_ptr<VideoDecoder> mVideo;
    RgbaImage mBuffer;
};

} // namespace kwo::platform
