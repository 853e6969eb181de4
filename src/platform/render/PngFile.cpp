/*
 * Saves RGBA pictures as PNG or JPEG through SDL_image. Both writers pass their save call to
 * WritePicture, which checks the picture, holds SDL meanwhile and wraps the pixels without copying
 * them.
 */
#include "platform/render/PngFile.h"

#include "platform/render/SdlLibrary.h"

#include <SDL.h>
#include <SDL_image.h>

namespace kwo::platform {

namespace {
template <class Save> bool WritePicture(const RgbaImage& picture, Save save)
{
    // SDL would read past a shorter buffer; a 2 × 3 picture needs exactly 24 bytes.
    if (picture.Empty()
        || picture.mPixels.size() != static_cast<size_t>(picture.mWidth) * picture.mHeight * 4) {
        return false;
    }
    if (!SdlLibrary::Acquire(false)) {
        return false;
    }
    // SDL only reads the pixels here; the surface does not own them.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(picture.mPixels.data()),
        picture.mWidth, picture.mHeight, 32, picture.mWidth * 4, SDL_PIXELFORMAT_RGBA32);
    const bool written = surface != nullptr && save(surface);
    // Freeing a null surface does nothing, so a failed creation still reaches the Release that
    // pairs with Acquire.
    SDL_FreeSurface(surface);
    SdlLibrary::Release(false);
    return written;
}
} // namespace

bool WritePngFile(const std::string& path, const RgbaImage& picture)
{
    return WritePicture(picture, [&](SDL_Surface* s) { return IMG_SavePNG(s, path.c_str()) == 0; });
}

bool WriteJpegFile(const std::string& path, const RgbaImage& picture, int quality)
{
    const int q = quality < 1 ? 1 : (quality > 100 ? 100 : quality);
    return WritePicture(picture, [&](SDL_Surface* s) { return IMG_SaveJPG(s, path.c_str(), q) == 0; });
}

} // namespace kwo::platform
