// How a mesh is drawn: a shader chosen by name, a main texture and colour
// (aliases of the "_MainTex" and "_Color" properties), further named
// properties, and the render queue that orders drawing (lower first; 3000
// and up are transparent and drawn back to front). Every shader here draws
// texture × colour × vertex colour with alpha blending; names are kept so
// code written against named shaders works unchanged.
#pragma once

#include "platform/render/Texture2D.h"
#include "platform/scene/Math.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace kwo::platform {

class Material {
public:
    static constexpr int kGeometryQueue = 2000;
    static constexpr int kTransparentQueue = 3000;

    explicit Material(std::string shaderName = "Unlit/Transparent");
    static std::shared_ptr<Material> Create(std::string shaderName = "Unlit/Transparent")
    {
        return std::make_shared<Material>(std::move(shaderName));
    }
    std::shared_ptr<Material> Clone() const { return std::make_shared<Material>(*this); }

    const std::string& ShaderName() const { return mShader; }
    void SetShaderName(std::string name);

    const std::shared_ptr<Texture2D>& MainTexture() const { return mMainTexture; }
    void SetMainTexture(std::shared_ptr<Texture2D> t) { mMainTexture = std::move(t); }
    Color GetColor() const { return mColor; }
    void SetColor(const Color& c) { mColor = c; }
    Vector2 MainTextureOffset() const { return mOffset; }
    void SetMainTextureOffset(Vector2 o) { mOffset = o; }
    Vector2 MainTextureScale() const { return mScale; }
    void SetMainTextureScale(Vector2 s) { mScale = s; }

    int RenderQueue() const { return mRenderQueue; }
    // A negative queue stands for the shader's own.
    void SetRenderQueue(int q);

    void SetFloat(const std::string& name, float v) { mFloats[name] = v; }
    float GetFloat(const std::string& name) const;
    bool HasProperty(const std::string& name) const;
    // "_Color" is the main colour; other names are free properties.
    void SetColor(const std::string& name, const Color& c);
    Color GetColor(const std::string& name) const;
    void SetVector(const std::string& name, const Vector4& v) { mVectors[name] = v; }
    Vector4 GetVector(const std::string& name) const;
    void SetMatrix(const std::string& name, const Matrix4x4& m) { mMatrices[name] = m; }
    // The identity when not set.
    Matrix4x4 GetMatrix(const std::string& name) const;
    bool HasMatrix(const std::string& name) const { return mMatrices.count(name) > 0; }

    // The clipping shader: it confines drawing to a rectangle of a panel's
    // space ("_XyWidthHeight": x, y of the lower-left corner, width,
    // height), fading over soft edges ("_RangeLeftBottomRightTop") and
    // mapping world points into the panel with "_WorldToLocal". Materials
    // of this shader have those properties from the start.
    static constexpr const char* kClipShader = "Unlit/Transparent Clipped";
    static constexpr const char* kClipRectProperty = "_XyWidthHeight";
    static constexpr const char* kClipSoftProperty = "_RangeLeftBottomRightTop";
    static constexpr const char* kClipMatrixProperty = "_WorldToLocal";
    bool IsClipShader() const { return mShader == kClipShader; }
    // "_MainTex" is the main texture.
    void SetTexture(const std::string& name, std::shared_ptr<Texture2D> t);
    std::shared_ptr<Texture2D> GetTexture(const std::string& name) const;

    // Property of a separate alpha texture: a colour texture kept as JPEG
    // has no alpha of its own, so its coverage comes as a grey picture.
    static constexpr const char* kAlphaTextureProperty = "_Alpha8Tex";
    // What the renderer draws: the main texture, or with an alpha texture
    // set, the main texture's colours with the alpha texture's grey level
    // (red channel) as alpha, made once per change of either texture.
    std::shared_ptr<Texture2D> DrawnTexture() const;

private:
    std::string mShader;
    std::shared_ptr<Texture2D> mMainTexture;
    Color mColor = Color::White();
    Vector2 mOffset;
    Vector2 mScale{1.f, 1.f};
    int mRenderQueue = kTransparentQueue;
    std::map<std::string, float> mFloats;
    std::map<std::string, Color> mColors;
    std::map<std::string, Vector4> mVectors;
    std::map<std::string, Matrix4x4> mMatrices;
    std::map<std::string, std::shared_ptr<Texture2D>> mTextures;
    struct Combined {
        uint64_t colorId = 0, colorVersion = 0, alphaId = 0, alphaVersion = 0;
        std::shared_ptr<Texture2D> texture;
    };
    mutable Combined mCombined;
};

} // namespace kwo::platform
