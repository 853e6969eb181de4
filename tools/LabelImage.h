// Reads the text of the QR code in a photo or screenshot of a label.
#pragma once

#include <string>

namespace kwo::tool {

// The text of the QR code in the PNG or JPEG picture at `path`. Throws
// ToolError with one line when the file is no picture or shows no code;
// whether the text is a label is the caller's check.
std::string ReadQrTextFromImage(const std::string& path);

} // namespace kwo::tool
