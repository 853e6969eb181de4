// Turns a label's text into lines and pixels with SDL_ttf: splits the inline
// strike-through markup "<s>…</s>" into runs, breaks lines at '\n' and, with a
// wrap width, between words (a word longer than the line is cut between
// characters), and rasterises the block as white glyphs on transparent
// pixels so a renderer can tint one cached picture in any colour.
//
// Sizes are in pixels of the font size asked for; the UI asks at its screen
// scale for drawing and at the reference scale for layout.
#pragma once

#include "platform/render/FontCache.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct SDL_Surface;

namespace kwo::platform {

enum class HorizontalAlign { Left, Center, Right };

struct TextRequest {
    std::string_view text;
    FontWeight weight = FontWeight::Regular;
    int pixelSize = 14;
    // Lines longer than this break between words; 0 = no wrapping.
    int wrapWidth = 0;
    HorizontalAlign align = HorizontalAlign::Left;
    // "<s>…</s>" is markup (not shown); without it the text is shown as is.
    bool richText = true;
    float lineSpacing = 1.f;
};

struct TextRun {
    std::string text;
    bool strike = false;
};

struct TextLine {
    std::vector<TextRun> runs;
    int width = 0;
};

struct TextBlock {
    std::vector<TextLine> lines;
    int width = 0;
    int height = 0;
    int lineHeight = 0;
};

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const;
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

class TextLayout {
public:
    // The markup split into runs; unknown or unbalanced tags stay text.
    static std::vector<TextRun> ParseRuns(std::string_view text, bool richText);
    // The text without markup, as it reads on screen.
    static std::string PlainText(std::string_view text, bool richText);

    static TextBlock Layout(const TextRequest& req);
    // Null for an empty block or a missing font.
    static SurfacePtr Rasterize(const TextRequest& req);

    // Width in pixels of one line of plain text (no markup, no wrapping).
    static int LineWidth(FontWeight weight, int pixelSize, std::string_view text);
    static int LineHeight(FontWeight weight, int pixelSize);
    // The byte offset in `text` of the character boundary nearest to x pixels.
    static size_t OffsetAtX(FontWeight weight, int pixelSize, std::string_view text, int x);
};

// Byte length of the UTF-8 sequence that starts with `lead` (1 for stray bytes).
size_t Utf8SequenceLength(unsigned char lead);
// Offset of the character boundary before `offset`.
size_t Utf8PrevBoundary(std::string_view s, size_t offset);
size_t Utf8NextBoundary(std::string_view s, size_t offset);

} // namespace kwo::platform
