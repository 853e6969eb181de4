#include "LabelImage.h"

#include "ToolError.h"

#include "platform/camera/VideoDecoder.h"
#include "platform/qr/QrReader.h"

#include <filesystem>
#include <system_error>

namespace kwo::tool {

namespace {

// A phone photo is a few MiB; anything far bigger is not what the user meant.
constexpr std::uintmax_t kMaxPictureBytes = 64ull * 1024 * 1024;

} // namespace

std::string ReadQrTextFromImage(const std::string& path)
{
    std::error_code ec;
    // Only regular files: a FIFO or device would block or never end.
    if (!std::filesystem::is_regular_file(path, ec)) {
        throw ToolError("Bild nicht lesbar (keine Datei): " + path);
    }
    if (std::filesystem::file_size(path, ec) > kMaxPictureBytes || ec) {
        throw ToolError("Bild zu groß (höchstens 64 MiB): " + path);
    }
    std::string error;
    const auto picture = platform::VideoDecoder::DecodePicture(path, error);
    if (!picture) {
        throw ToolError("Bild nicht lesbar (kein PNG/JPEG): " + path);
    }
    auto text = platform::QrReader().Read(*picture);
    if (!text) {
        throw ToolError("Im Bild ist kein QR-Code zu finden: " + path);
    }
    return std::move(*text);
}

} // namespace kwo::tool
