/*
 * Keeps a material's named properties in one map per value type, apart from the main colour and
 * main texture, which have members of their own that the by-name accessors redirect to. A getter
 * asked for an unset name returns a neutral value and adds no entry. The render queue is derived
 * from the shader's name until a caller overrides it. For drawing, the main and alpha textures are
 * merged on the CPU and the result is cached under the ids and versions of both sources.
 */
#include "platform/render/Material.h"

namespace kwo::platform {

namespace {
// Matches a case-sensitive substring anywhere in the name: "Unlit/Transparent Clipped" gives 3000,
// while a name with none of the three words gives 2000.
int QueueFor(const std::string& shader)
{
    return shader.find("Transparent") != std::string::npos || shader.find("Sprite") != std::string::npos
            || shader.find("Particles") != std::string::npos
        ? Material::kTransparentQueue
        : Material::kGeometryQueue;
}
} // namespace

// The queue is computed from mShader, not from the moved-out parameter, which relies on mShader
// being declared before mRenderQueue.
Material::Material(std::string shaderName)
    : mShader(std::move(shaderName))
    , mRenderQueue(QueueFor(mShader))
{
}

void Material::SetShaderName(std::string name)
{
    mShader = std::move(name);
    // This replaces a queue set earlier through SetRenderQueue, so a custom queue has to be set
    // after the shader name.
    mRenderQueue = QueueFor(mShader);
}

float Material::GetFloat(const std::string& name) const
{
    auto it = mFloats.find(name);
    return it == mFloats.end() ? 0.f : it->second;
}

bool Material::HasProperty(const std::string& name) const
{
    // True for a clip shader even before the values are set; the getters then still return their
    // defaults.
    if (IsClipShader()
        && (name == kClipRectProperty || name == kClipSoftProperty || name == kClipMatrixProperty))
        return true;
    return name == "_Color" || name == "_MainTex" || mFloats.count(name) || mColors.count(name)
        || mVectors.count(name) || mTextures.count(name) || mMatrices.count(name);
}

void Material::SetRenderQueue(int q)
{
    mRenderQueue = q < 0 ? QueueFor(mShader) : q;
}

Matrix4x4 Material::GetMatrix(const std::string& name) const
{
    auto it = mMatrices.find(name);
    return it == mMatrices.end() ? Matrix4x4::Identity() : it->second;
}

void Material::SetColor(const std::string& name, const Color& c)
{
    if (name == "_Color")
        mColor = c;
    else
        mColors[name] = c;
}

Color Material::GetColor(const std::string& name) const
{
    if (name == "_Color")
        return mColor;
    auto it = mColors.find(name);
    // An unset colour is transparent, unlike the main colour, which starts white.
    return it == mColors.end() ? Color::Clear() : it->second;
}

Vector4 Material::GetVector(const std::string& name) const
{
    auto it = mVectors.find(name);
    return it == mVectors.end() ? Vector4{} : it->second;
}

void Material::SetTexture(const std::string& name, std::shared_ptr<Texture2D> t)
{
    if (name == "_MainTex")
        mMainTexture = std::move(t);
    else
        mTextures[name] = std::move(t);
}

std::shared_ptr<Texture2D> Material::GetTexture(const std::string& name) const
{
    if (name == "_MainTex")
        return mMainTexture;
    auto it = mTextures.find(name);
    return it == mTextures.end() ? nullptr : it->second;
}

// A null entry under the alpha property counts as no alpha texture. The cache is mutable so that
// this const method can refill it.
std::shared_ptr<Texture2D> Material::DrawnTexture() const
{
    auto alphaIt = mTextures.find(kAlphaTextureProperty);
    const Texture2D* alpha = alphaIt == mTextures.end() ? nullptr : alphaIt->second.get();
    if (!mMainTexture || !alpha) {
        mCombined = {};
        return mMainTexture;
    }
    const Texture2D& color = *mMainTexture;
    Combined& c = mCombined;
    if (c.texture && c.colorId == color.Id() && c.colorVersion == color.Version() && c.alphaId == alpha->Id()
        && c.alphaVersion == alpha->Version())
        return c.texture;
    const int w = color.Width(), h = color.Height();
    // A fresh texture each time: a copied material may still draw the old one.
    c.texture = Texture2D::Create(w, h);
    c.texture->SetFilter(color.Filter());
    // The alpha texture may be of another size: it is sampled at the same
    // place of the picture.
    const auto src = color.RawData();
    const auto mask = alpha->RawData();
    auto out = c.texture->RawData();
    const int aw = alpha->Width(), ah = alpha->Height();
    // Rows are counted from the bottom here; either store may run the
    // other way.
    const bool colorTopDown = color.Rows() == RowOrder::TopDown;
    const bool alphaTopDown = alpha->Rows() == RowOrder::TopDown;
    for (int y = 0; y < h; ++y) {
        // Nearest-row sampling: with h = 4 and ah = 2, rows 0 to 3 read mask rows 0, 0, 1, 1. The
        // 64-bit product cannot overflow, and ay stays below ah because y is below h.
        const int ay = static_cast<int>(static_cast<int64_t>(y) * ah / h);
        const size_t srcRow = static_cast<size_t>(colorTopDown ? h - 1 - y : y);
        const size_t maskRow = static_cast<size_t>(alphaTopDown ? ah - 1 - ay : ay);
        for (int x = 0; x < w; ++x) {
            const int ax = static_cast<int>(static_cast<int64_t>(x) * aw / w);
            const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
            const size_t from = (srcRow * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
            const size_t a = (maskRow * static_cast<size_t>(aw) + static_cast<size_t>(ax)) * 4;
            out[i] = src[from];
            out[i + 1] = src[from + 1];
            out[i + 2] = src[from + 2];
            // The colour texture's own alpha is dropped, not multiplied in.
            out[i + 3] = mask[a];
        }
    }
    c.texture->Apply();
    c.colorId = color.Id();
    c.colorVersion = color.Version();
    c.alphaId = alpha->Id();
    c.alphaVersion = alpha->Version();
    return c.texture;
}

} // namespace kwo::platform
