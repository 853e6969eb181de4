// The marks under the receive screen's percentage: one small square per
// piece of the transfer, filled once that piece has arrived, so the person
// holding the phones sees which pieces are still missing (the percentage
// alone does not say whether the display has to run a whole cycle more).
//
// The marks are the pixels of a small point-filtered texture, drawn in
// rows of up to mcColumns, that an image scales to its place: a transfer
// of 999 pieces costs no more objects than one of 2.
#pragma once

#include "platform/render/Forward.h"
#include "transfer/QRCodeDataTransfer.h"

#include <memory>

namespace kwo {

class PieceMarks {
public:
    static constexpr int mcColumns = 40;
    static constexpr int mcMarkPixels = 3;
    static constexpr int mcGapPixels = 1;

    // The marks of `received` (one slot per piece); none for no pieces.
    static std::shared_ptr<platform::Texture2D> Draw(const ReceivedQRCodeData& received);
    // Where the mark of a piece lies in such a texture (its lower-left
    // pixel; rows of the texture count from the bottom, marks from the top).
    static void MarkOrigin(size_t piece, size_t count, int& x, int& y);
};

} // namespace kwo
