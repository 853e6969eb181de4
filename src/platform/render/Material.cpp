#include "platform/render/Material.h"

namespace kwo::platform {

namespace {
int QueueFor(const std::string& shader)
{
    return shader.find("Transparent") != std::string::npos || shader.find("Sprite") != std::string::npos
            || shader.find("Particles") != std::string::npos
        ? Material::kTransparentQueue
        : Material::kGeometryQueue;
}
} // namespace

Material::Material(std::string shaderName)
    : mShader(std::move(shaderName))
    , mRenderQueue(QueueFor(mShader))
{
}

void Material::SetShaderName(std::string name)
{
    mShader = std::move(name);
    mRenderQueue = QueueFor(mShader);
}

float Material::GetFloat(const std::string& name) const
{
    auto it = mFloats.find(name);
    return it == mFloats.end() ? 0.f : it->second;
}

bool Material::HasProperty(const std::string& name) const
{
    return name == "_Color" || name == "_MainTex" || mFloats.count(name) || mColors.count(name)
        || mVectors.count(name) || mTextures.count(name);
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

} // namespace kwo::platform
