/*
 * Builds a text's quad and picture lazily, in two stages that each have a flag. A changed setting
 * clears mLaidOut; Lay() then measures the text, rebuilds the quad and clears mRasterised, and
 * Texture() calls Lay() first and makes the picture only if that flag is clear. Both stages take
 * their input from Request(), so quad and picture describe the same text.
 */
#include "platform/render/TextMesh.h"

#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture2D.h"
#include "platform/scene/GameObject.h"

#include <SDL.h>

#include <cmath>

namespace kwo::platform {

void TextMesh::Awake()
{
    if (!GetGameObject().GetComponent<MeshFilter>())
        GetGameObject().AddComponent<MeshFilter>();
}

void TextMesh::SetText(std::string text)
{
    if (text == mText)
        return;
    mText = std::move(text);
    mLaidOut = false;
}

int TextMesh::PixelSize() const
{
    return mFontSize >= kMinPixelSize ? mFontSize : kDefaultPixelSize;
}

// The request's text is a view into `storage`, so the caller's string must outlive the request.
TextRequest TextMesh::Request(std::string& storage) const
{
    // The layout knows no tabs: they become spaces here.
    storage.clear();
    // Rounded to whole spaces, so 2.5 gives 3; zero or a negative size drops the tabs.
    const int tab = std::max(0, static_cast<int>(std::lround(mTabSize)));
    for (char c : mText) {
        if (c == '\t')
            storage.append(static_cast<size_t>(tab), ' ');
        else
            storage.push_back(c);
    }
    TextRequest req;
    req.text = storage;
    req.weight = mWeight;
    req.pixelSize = PixelSize();
    req.align = mAlignment;
    req.richText = mRichText;
    req.lineSpacing = mLineSpacing;
    return req;
}

void TextMesh::Lay()
{
    if (mLaidOut)
        return;
    mLaidOut = true;
    mRasterised = false;
    std::string storage;
    const TextBlock block = TextLayout::Layout(Request(storage));
    const float w = static_cast<float>(block.width) * mCharacterSize;
    const float h = static_cast<float>(block.height) * mCharacterSize;
    // If either side is zero both become zero, so later checks need only x.
    mSize = block.width > 0 && block.height > 0 ? Vector2{w, h} : Vector2{};

    // This relies on the enumerators running row by row, three to a row: MiddleRight is 5, which
    // gives column 2 and row 1.
    const int col = static_cast<int>(mAnchor) % 3, row = static_cast<int>(mAnchor) / 3;
    const float left = col == 0 ? 0.f : (col == 1 ? -mSize.x * 0.5f : -mSize.x);
    // y points up and the anchor is the local origin: a centred 100 x 40 block has its top at 20
    // and its bottom at -20.
    const float top = row == 0 ? 0.f : (row == 1 ? mSize.y * 0.5f : mSize.y);
    if (!mMesh)
        mMesh = Mesh::Create();
    mMesh->Clear();
    if (mSize.x > 0.f) {
        const float r = left + mSize.x, b = top - mSize.y;
        mMesh->SetVertices({{left, b, 0.f}, {left, top, 0.f}, {r, top, 0.f}, {r, b, 0.f}});
        mMesh->SetUv({{0.f, 0.f}, {0.f, 1.f}, {1.f, 1.f}, {1.f, 0.f}});
        mMesh->SetTriangles({0, 1, 2, 0, 2, 3});
    }
    mMesh->RecalculateBounds();
    if (auto* filter = GetGameObject().GetComponent<MeshFilter>())
        if (filter->GetMesh() != mMesh)
            filter->SetMesh(mMesh);
}

Vector2 TextMesh::Size()
{
    Lay();
    return mSize;
}

const std::shared_ptr<Texture2D>& TextMesh::Texture()
{
    Lay();
    if (mRasterised)
        return mTexture;
    // Set before the work, so an empty text or a failed rasterisation is not tried again until the
    // next layout.
    mRasterised = true;
    mTexture.reset();
    if (mSize.x <= 0.f)
        return mTexture;
    std::string storage;
    SurfacePtr surface = TextLayout::Rasterize(Request(storage));
    if (!surface)
        return mTexture;
    const int w = surface->w, h = surface->h;
    auto tex = Texture2D::Create(w, h);
    auto out = tex->RawData();
    // ARGB8888 rows top-down into RGBA rows bottom-up.
    for (int y = 0; y < h; ++y) {
        const auto* src = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels)
            + static_cast<size_t>(y) * static_cast<size_t>(surface->pitch));
        uint8_t* dst = out.data() + static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) * 4;
        for (int x = 0; x < w; ++x) {
            // Shifting the 32-bit value, rather than reading its bytes, gives the same channels on
            // either byte order.
            const uint32_t p = src[x];
            dst[x * 4] = static_cast<uint8_t>(p >> 16);
            dst[x * 4 + 1] = static_cast<uint8_t>(p >> 8);
            dst[x * 4 + 2] = static_cast<uint8_t>(p);
            dst[x * 4 + 3] = static_cast<uint8_t>(p >> 24);
        }
    }
    tex->Apply();
    mTexture = std::move(tex);
    return mTexture;
}

} // namespace kwo::platform
