/*
 * Turns text with optional strike tags into wrapped lines and then into a picture. ParseRuns
 * splits the text by style, Layout cuts the runs into words, spaces and breaks and packs them into
 * measured lines, and Rasterize calls Layout, renders each run in white and merges the results
 * into one ARGB surface. Widths are taken from whole strings, not summed per character, so kerning
 * is counted. The UTF-8 helpers keep cuts between characters.
 */
#include "platform/render/TextLayout.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

namespace kwo::platform {

void SurfaceDeleter::operator()(SDL_Surface* s) const
{
    SDL_FreeSurface(s);
}

// The high bits of the first byte give the length: 0xE2 shifted right by 4 is 0xE, so three bytes.
// A stray continuation byte counts as 1, so a scan still moves forward.
size_t Utf8SequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead >> 5) == 0x6)
        return 2;
    if ((lead >> 4) == 0xE)
        return 3;
    if ((lead >> 3) == 0x1E)
        return 4;
    return 1;
}

size_t Utf8PrevBoundary(std::string_view s, size_t offset)
{
    offset = std::min(offset, s.size());
    if (offset == 0)
        return 0;
    // Steps back over continuation bytes, whose top bits are 10. After the two bytes C3 A9, offset
    // 2 goes back to 0.
    size_t i = offset - 1;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
        --i;
    return i;
}

size_t Utf8NextBoundary(std::string_view s, size_t offset)
{
    if (offset >= s.size())
        return s.size();
    // The clamp keeps a sequence cut off at the end of the text from pointing past it.
    return std::min(s.size(), offset + Utf8SequenceLength(static_cast<unsigned char>(s[offset])));
}

std::vector<TextRun> TextLayout::ParseRuns(std::string_view text, bool richText)
{
    std::vector<TextRun> runs;
    // Neighbouring parts of the same style are joined and empty ones dropped, so an empty tag pair
    // does not split the text around it.
    auto push = [&](std::string_view part, bool strike) {
        if (part.empty())
            return;
        if (!runs.empty() && runs.back().strike == strike)
            runs.back().text.append(part);
        else
            runs.push_back({std::string(part), strike});
    };
    if (!richText) {
        push(text, false);
        return runs;
    }
    // The steps of 3 and 4 are the tag lengths. For one letter, an opening tag, one letter and a
    // closing tag, open is 1, close is 5 and the scan goes on at 9. Tags do not nest: an opening
    // tag inside a struck part stays as text.
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t open = text.find("<s>", pos);
        if (open == std::string_view::npos) {
            push(text.substr(pos), false);
            break;
        }
        const size_t close = text.find("</s>", open + 3);
        if (close == std::string_view::npos) {
            // An unclosed tag is shown as typed rather than swallowing the rest.
            push(text.substr(pos), false);
            break;
        }
        push(text.substr(pos, open - pos), false);
        push(text.substr(open + 3, close - open - 3), true);
        pos = close + 4;
    }
    return runs;
}

std::string TextLayout::PlainText(std::string_view text, bool richText)
{
    std::string out;
    for (const auto& r : ParseRuns(text, richText))
        out += r.text;
    return out;
}

int TextLayout::LineWidth(FontWeight weight, int pixelSize, std::string_view text)
{
    if (text.empty())
        return 0;
    TTF_Font* f = FontCache::Get(weight, pixelSize);
    if (!f)
        return 0;
    int w = 0, h = 0;
    // A string_view need not end in a zero byte, which SDL_ttf needs, hence the copy.
    std::string s(text);
    TTF_SizeUTF8(f, s.c_str(), &w, &h);
    return w;
}

int TextLayout::LineHeight(FontWeight weight, int pixelSize)
{
    TTF_Font* f = FontCache::Get(weight, pixelSize);
    // Without a font the pixel size stands in, so lines still have a height.
    return f ? TTF_FontLineSkip(f) : pixelSize;
}

// Measures each prefix that ends between characters and returns the one whose end is nearest to x.
// On a tie the earlier offset wins: with characters 10 wide, x = 15 gives the offset after the
// first.
size_t TextLayout::OffsetAtX(FontWeight weight, int pixelSize, std::string_view text, int x)
{
    size_t best = 0;
    int bestDist = std::abs(x);
    for (size_t i = Utf8NextBoundary(text, 0); i <= text.size();) {
        const int d = std::abs(LineWidth(weight, pixelSize, text.substr(0, i)) - x);
        if (d < bestDist) {
            bestDist = d;
            best = i;
        }
        if (i == text.size())
            break;
        i = Utf8NextBoundary(text, i);
    }
    return best;
}

namespace {

// A newline piece has no text; its flag alone carries the meaning.
struct Piece {
    std::string text;
    bool strike = false;
    bool space = false;
    bool newline = false;
};

// Words, runs of spaces and line breaks, each tagged with its run's style.
std::vector<Piece> SplitPieces(const std::vector<TextRun>& runs)
{
    std::vector<Piece> out;
    for (const auto& run : runs) {
        size_t i = 0;
        const std::string& t = run.text;
        while (i < t.size()) {
            if (t[i] == '\n') {
                out.push_back({"", run.strike, false, true});
                ++i;
                continue;
            }
            const bool space = t[i] == ' ';
            size_t j = i;
            // Only the plain space separates words; a tab belongs to the word. A run's end also
            // ends the piece, so a half-struck word is two pieces and a line may break between
            // them.
            while (j < t.size() && t[j] != '\n' && (t[j] == ' ') == space)
                ++j;
            out.push_back({t.substr(i, j - i), run.strike, space, false});
            i = j;
        }
    }
    return out;
}

void Append(TextLine& line, const std::string& text, bool strike)
{
    if (text.empty())
        return;
    if (!line.runs.empty() && line.runs.back().strike == strike)
        line.runs.back().text += text;
    else
        line.runs.push_back({text, strike});
}

int Measure(const TextRequest& req, const TextLine& line)
{
    // The runs are joined before measuring so that kerning across their borders is included.
    std::string all;
    for (const auto& r : line.runs)
        all += r.text;
    return TextLayout::LineWidth(req.weight, req.pixelSize, all);
}

void TrimTrailingSpaces(TextLine& line)
{
    while (!line.runs.empty()) {
        std::string& t = line.runs.back().text;
        while (!t.empty() && t.back() == ' ')
            t.pop_back();
        if (!t.empty())
            return;
        // An emptied run is removed and the one before it trimmed too, so a line of nothing but
        // spaces ends with no runs.
        line.runs.pop_back();
    }
}

} // namespace

TextBlock TextLayout::Layout(const TextRequest& req)
{
    TextBlock block;
    block.lineHeight = static_cast<int>(std::lround(LineHeight(req.weight, req.pixelSize) * req.lineSpacing));
    const auto pieces = SplitPieces(ParseRuns(req.text, req.richText));
    TextLine line;
    auto finish = [&] {
        // Trimming comes before measuring, or trailing spaces would widen the line and shift
        // centred and right-aligned text. Callers reset lineText themselves.
        TrimTrailingSpaces(line);
        line.width = Measure(req, line);
        block.lines.push_back(std::move(line));
        line = {};
    };
    std::string lineText; // plain text of `line`, for measuring
    for (const auto& p : pieces) {
        if (p.newline) {
            finish();
            lineText.clear();
            continue;
        }
        // A wrap width of zero or less turns wrapping off; only newlines then break lines.
        if (req.wrapWidth <= 0 || LineWidth(req.weight, req.pixelSize, lineText + p.text) <= req.wrapWidth) {
            Append(line, p.text, p.strike);
            lineText += p.text;
            continue;
        }
        if (p.space) {
            // A break goes where the spaces are; they are not carried over.
            finish();
            lineText.clear();
            continue;
        }
        if (!lineText.empty() && LineWidth(req.weight, req.pixelSize, p.text) <= req.wrapWidth) {
            finish();
            Append(line, p.text, p.strike);
            lineText = p.text;
            continue;
        }
        // The word does not fit on a line of its own: cut it between characters.
        size_t i = 0;
        while (i < p.text.size()) {
            // At least one character is taken even if it is wider than the line, which guarantees
            // progress. With a width of 30 and characters 10 wide, a five-letter word on an empty
            // line gives three letters, then two.
            size_t j = Utf8NextBoundary(p.text, i);
            while (j < p.text.size()
                && LineWidth(req.weight, req.pixelSize,
                       lineText + p.text.substr(i, Utf8NextBoundary(p.text, j) - i))
                    <= req.wrapWidth)
                j = Utf8NextBoundary(p.text, j);
            // Not even the first character fits behind the text already there, so the line is
            // closed and the same character tried again on an empty one. That cannot repeat, as
            // lineText is now empty.
            if (!lineText.empty()
                && LineWidth(req.weight, req.pixelSize, lineText + p.text.substr(i, j - i)) > req.wrapWidth) {
                finish();
                lineText.clear();
                continue;
            }
            Append(line, p.text.substr(i, j - i), p.strike);
            lineText += p.text.substr(i, j - i);
            i = j;
            // The last part leaves its line open, so the next piece can follow on it.
            if (i < p.text.size()) {
                finish();
                lineText.clear();
            }
        }
    }
    // Closes the line still open. Text ending in a newline gets a further empty line, and empty
    // text still gets one line.
    if (!line.runs.empty() || block.lines.empty() || !pieces.empty())
        finish();
    for (const auto& l : block.lines)
        block.width = std::max(block.width, l.width);
    block.height = block.lineHeight * static_cast<int>(block.lines.size());
    // A single line without width has no height either, but several blank lines keep theirs.
    if (block.width == 0)
        block.height = block.lines.size() > 1 ? block.height : 0;
    return block;
}

namespace {

// Copies the coverage of a white glyph picture into the block: the glyphs
// of neighbouring runs may touch, so the stronger coverage wins instead of
// the later run erasing the earlier one's edge.
void MergeCoverage(SDL_Surface* dst, SDL_Surface* src, int x0, int y0)
{
    for (int y = 0; y < src->h; ++y) {
        const int dy = y0 + y;
        if (dy < 0 || dy >= dst->h)
            continue;
        // Rows are stepped by pitch, in bytes, because a surface may pad them beyond its width.
        const auto* s
            = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(src->pixels) + y * src->pitch);
        auto* d = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(dst->pixels) + dy * dst->pitch);
        for (int x = 0; x < src->w; ++x) {
            const int dx = x0 + x;
            if (dx < 0 || dx >= dst->w)
                continue;
            // The top byte of an ARGB8888 pixel is its alpha. A coverage of 0x40 over 0x80 leaves
            // 0x80, and the colour stays white.
            const uint32_t a = s[x] >> 24;
            if (a > (d[dx] >> 24))
                d[dx] = (a << 24) | 0x00FFFFFFu;
        }
    }
}

} // namespace

// Returns null when the text has no width, the font is missing or the surface cannot be made, so
// callers must check.
SurfacePtr TextLayout::Rasterize(const TextRequest& req)
{
    const TextBlock block = Layout(req);
    if (block.width <= 0 || block.height <= 0)
        return nullptr;
    TTF_Font* font = FontCache::Get(req.weight, req.pixelSize);
    if (!font)
        return nullptr;
    SurfacePtr out(
        SDL_CreateRGBSurfaceWithFormat(0, block.width, block.height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!out)
        return nullptr;
    // Starts as fully transparent white, so pixels differ only in alpha and blending between
    // neighbours does not darken the glyph edges.
    SDL_FillRect(out.get(), nullptr, 0x00FFFFFFu);
    const SDL_Color white{255, 255, 255, 255};
    int y = 0;
    for (const auto& line : block.lines) {
        int x = 0;
        if (req.align == HorizontalAlign::Center)
            x = (block.width - line.width) / 2;
        else if (req.align == HorizontalAlign::Right)
            x = block.width - line.width;
        std::string before;
        for (const auto& run : line.runs) {
            // Place each run where it starts in the whole line, so kerning
            // across run borders does not shift later runs.
            const int runX = x + LineWidth(req.weight, req.pixelSize, before);
            TTF_SetFontStyle(font, run.strike ? TTF_STYLE_STRIKETHROUGH : TTF_STYLE_NORMAL);
            SurfacePtr glyphs(TTF_RenderUTF8_Blended(font, run.text.c_str(), white));
            // A run that fails to render is skipped, but its text still counts in before, so later
            // runs keep their places.
            if (glyphs) {
                SurfacePtr argb(SDL_ConvertSurfaceFormat(glyphs.get(), SDL_PIXELFORMAT_ARGB8888, 0));
                if (argb)
                    MergeCoverage(out.get(), argb.get(), runX, y);
            }
            before += run.text;
        }
        y += block.lineHeight;
    }
    // The font comes from the same cache the measuring calls use, so the strike style is not left
    // set on it.
    TTF_SetFontStyle(font, TTF_STYLE_NORMAL);
    return out;
}

} // namespace kwo::platform
