#include "platform/render/PngFile.h"

#include "platform/render/SdlLibrary.h"

#include <SDL.h>
#include <SDL_image.h>

namespace kwo::platform {

bool WritePngFile(const std::string& path, const RgbaImage& picture)
{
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
    const bool written = surface != nullptr && IMG_SavePNG(surface, path.c_str()) == 0;
    SDL_FreeSurface(surface);
    SdlLibrary::Release(false);
    return written;
}

} // namespace kwo::platform
