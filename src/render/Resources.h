// The app's packaged resources: one folder installed beside the program
// (share/kwopin/resources next to bin/; the build tree has the same layout),
// found from the executable's own location; KWO_RESOURCES names another
// folder (tests point it at a folder of their own).
//
// A resource path is relative to that folder and has no extension of its
// own, as packaged resources are named:
//   - a texture resource "atlas/a.atlas_tex" is the picture file
//     "atlas/a.atlas_tex.png" (or ".jpg");
//   - a raw data resource "atlas/a.atlas_tex" is the file
//     "atlas/a.atlas_tex.bytes";
//   - a video resource "gallery/clip" is "gallery/clip.mp4" (or another
//     container FFmpeg reads).
// Textures are shared while held: loading a path that someone still holds
// gives the same texture, and it goes when the last holder lets go.
// Main thread only.
#pragma once

#include "platform/render/Forward.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kwo {

class Resources {
public:
    static constexpr const char* kEnvironmentVariable = "KWO_RESOURCES";

    // The folder resources are read from (may not exist).
    static std::filesystem::path Root();
    // Overrides the folder (a test's own); none goes back to the search.
    static void SetRoot(std::optional<std::filesystem::path> root);

    // None when there is no such picture. A damaged picture is none as
    // well, with one log line naming it (`logMissingFlag` adds a line for a
    // missing one too).
    [[nodiscard]] static std::shared_ptr<platform::Texture2D> LoadTexture(
        const std::string& path, bool logMissingFlag = true);
    // The bytes of a raw data resource; none when missing.
    [[nodiscard]] static std::optional<std::vector<uint8_t>> LoadBytes(const std::string& path);
    // The file a texture resource would be read from, or empty when there is none.
    static std::filesystem::path TextureFile(const std::string& path);
    // The file of a video resource ("gallery/clip" is "gallery/clip.mp4",
    // ".mkv", ".webm" or ".avi"), or empty when there is none.
    static std::filesystem::path VideoFile(const std::string& path);
};

} // namespace kwo
