// The open DejaVu Sans faces, one per (weight, pixel size), shared by every
// renderer of the process. Opening a face costs a file parse, so each size is
// opened once; the cache is closed together with SDL_ttf when the last
// renderer goes away.
#pragma once

#include <string>

typedef struct _TTF_Font TTF_Font;

namespace kwo::platform {

enum class FontWeight { Regular, Bold };

class FontCache {
public:
    // Null when the font file is missing; the failure is logged once.
    static TTF_Font* Get(FontWeight weight, int pixelSize);
    static void CloseAll();
    // The font files (DejaVu Sans by default); tests and packagers may point
    // elsewhere before the first text is drawn.
    static void SetFontFile(FontWeight weight, std::string path);
};

} // namespace kwo::platform
