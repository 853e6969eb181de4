/*
 * Turns resource paths without extension into files below one root folder and loads them. Each
 * lookup first puts the path through IsSafe, and texture and video lookups then try their
 * extensions in a fixed order. LoadTexture builds on TextureFile and shares its results through a
 * cache of weak pointers keyed by the full file name.
 */
#include "render/Resources.h"

#include "platform/base/Log.h"
#include "platform/device/File.h"
#include "platform/render/Texture2D.h"

#include <cstdlib>
#include <map>
#include <system_error>

namespace kwo {

namespace fs = std::filesystem;
using platform::Log;

namespace {

std::optional<fs::path>& Override()
{
    static std::optional<fs::path> root;
    return root;
}

// Shared while held; an entry whose texture is gone is refilled on the
// next load.
std::map<std::string, std::weak_ptr<platform::Texture2D>>& Cache()
{
    static std::map<std::string, std::weak_ptr<platform::Texture2D>> cache;
    return cache;
}

fs::path Searched()
{
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // Without the link to the running program, the folder is taken relative to the working
    // directory.
    if (ec)
        return fs::path("resources");
    // Installed: <prefix>/bin/kwopin and <prefix>/share/kwopin/resources;
    // the build tree has the same folder, with its programs further down.
    for (fs::path dir = exe.parent_path(); !dir.empty(); dir = dir.parent_path()) {
        const fs::path candidate = dir / "share" / "kwopin" / "resources";
        if (fs::is_directory(candidate, ec))
            return candidate;
        // The parent of the root folder is the root itself, so without this stop the loop would
        // never end.
        if (dir == dir.root_path())
            break;
    }
    return exe.parent_path().parent_path() / "share" / "kwopin" / "resources";
}

// Resource paths stay inside the folder: no absolute paths, no "..".
bool IsSafe(const std::string& path)
{
    if (path.empty())
        return false;
    const fs::path p(path);
    if (p.is_absolute())
        return false;
    for (const fs::path& part : p)
        if (part == "..")
            return false;
    return true;
}

} // namespace

fs::path Resources::Root()
{
    if (Override())
        return *Override();
    // A variable set to an empty text counts as not set.
    if (const char* env = std::getenv(kEnvironmentVariable); env && *env)
        return fs::path(env);
    // The search runs once per process, while the override and the environment are looked at on
    // every call.
    static const fs::path searched = Searched();
    return searched;
}

void Resources::SetRoot(std::optional<fs::path> root)
{
    Override() = std::move(root);
    // Textures still held elsewhere live on, but the next load reads its file anew.
    Cache().clear();
}

fs::path Resources::TextureFile(const std::string& path)
{
    if (!IsSafe(path))
        return {};
    std::error_code ec;
    for (const char* ext : {".png", ".jpg", ".jpeg"}) {
        // The extension is appended, not replaced: "a.atlas_tex" has to become "a.atlas_tex.png",
        // not "a.png".
        fs::path file = Root() / (path + ext);
        if (fs::is_regular_file(file, ec))
            return file;
    }
    return {};
}

fs::path Resources::VideoFile(const std::string& path)
{
    if (!IsSafe(path))
        return {};
    std::error_code ec;
    for (const char* ext : {".mp4", ".mkv", ".webm", ".avi"}) {
        fs::path file = Root() / (path + ext);
        if (fs::is_regular_file(file, ec))
            return file;
    }
    return {};
}

std::shared_ptr<platform::Texture2D> Resources::LoadTexture(const std::string& path, bool logMissingFlag)
{
    const fs::path file = TextureFile(path);
    if (file.empty()) {
        if (logMissingFlag)
            Log::Warning("texture resource '" + path + "' not found in " + Root().string());
        return nullptr;
    }
    const std::string key = file.string();
    // Looking up a new key leaves an empty entry, which is filled below or erased when the picture
    // cannot be read.
    if (auto held = Cache()[key].lock())
        return held;
    const auto bytes = platform::File::ReadAllBytes(key);
    std::shared_ptr<platform::Texture2D> tex
        = bytes ? platform::Texture2D::FromImage(*bytes) : std::shared_ptr<platform::Texture2D>();
    if (!tex) {
        Log::Error("texture resource '" + path + "' cannot be read as a picture: " + key);
        Cache().erase(key);
        return nullptr;
    }
    Cache()[key] = tex;
    return tex;
}

std::optional<std::vector<uint8_t>> Resources::LoadBytes(const std::string& path)
{
    if (!IsSafe(path))
        return std::nullopt;
    return platform::File::ReadAllBytes((Root() / (path + ".bytes")).string());
}

} // namespace kwo
