/*
 * Draws a grid of squares, one per piece of a code in several parts, coloured by whether that
 * piece has been received. Columns and Rows size the grid, MarkOrigin places a piece in it, and
 * Draw fills the texture.
 */
#include "screens/devices/PieceMarks.h"

#include "platform/render/Texture2D.h"
#include "ui/Theme.h"

#include <algorithm>

namespace kwo {

namespace {

constexpr int kStep = PieceMarks::mcMarkPixels + PieceMarks::mcGapPixels;

int Columns(size_t count)
{
    return static_cast<int>(std::min<size_t>(count, PieceMarks::mcColumns));
}

// Rounds up so a part-filled last row counts: with 4 columns, 5 pieces give (5 + 3) / 4 = 2. The
// count must not be 0, which would divide by zero; Draw returns before that.
int Rows(size_t count)
{
    const auto columns = static_cast<size_t>(Columns(count));
    return static_cast<int>((count + columns - 1) / columns);
}

} // namespace

void PieceMarks::MarkOrigin(size_t piece, size_t count, int& x, int& y)
{
    const auto columns = static_cast<size_t>(Columns(count));
    const int row = static_cast<int>(piece / columns);
    x = static_cast<int>(piece % columns) * kStep;
    // Texture rows count from the bottom, so the first row gets the largest y: of two rows, row 0
    // starts at kStep and row 1 at 0.
    y = (Rows(count) - 1 - row) * kStep;
}

std::shared_ptr<platform::Texture2D> PieceMarks::Draw(const ReceivedQRCodeData& received)
{
    const size_t count = received.size();
    if (count == 0)
        return nullptr;
    // Each step includes a gap, and the last column needs none after it.
    const int width = Columns(count) * kStep - mcGapPixels;
    const int height = Rows(count) * kStep - mcGapPixels;
    auto texture = platform::Texture2D::Create(width, height);
    texture->SetFilter(platform::FilterMode::Point);
    const auto filled = platform::Color32::From(theme::kPrimary);
    const auto missing = platform::Color32::From(theme::kBorder);
    for (size_t piece = 0; piece < count; ++piece) {
        int x0 = 0, y0 = 0;
        MarkOrigin(piece, count, x0, y0);
        const auto colour = received[piece] ? filled : missing;
        for (int y = 0; y < mcMarkPixels; ++y)
            for (int x = 0; x < mcMarkPixels; ++x)
                texture->SetPixel32(x0 + x, y0 + y, colour);
    }
    texture->Apply();
    return texture;
}

} // namespace kwo
