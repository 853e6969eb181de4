// Overrides the sizes a layout group asks an object for. A negative value
// means "not set": the size then comes from the object itself (a layout
// group on it, its text, or its current rectangle). IgnoreLayout takes the
// object out of its parent's layout altogether (a badge placed freely).
#pragma once

#include "platform/scene/Behaviour.h"

namespace kwo::platform {

class LayoutElement : public Behaviour<LayoutElement> {
public:
    float MinWidth() const { return mMinWidth; }
    void SetMinWidth(float v)
    {
        if (mMinWidth != v)
            MarkLayoutDirty();
        mMinWidth = v;
    }
    float MinHeight() const { return mMinHeight; }
    void SetMinHeight(float v)
    {
        if (mMinHeight != v)
            MarkLayoutDirty();
        mMinHeight = v;
    }
    float PreferredWidth() const { return mPreferredWidth; }
    void SetPreferredWidth(float v)
    {
        if (mPreferredWidth != v)
            MarkLayoutDirty();
        mPreferredWidth = v;
    }
    float PreferredHeight() const { return mPreferredHeight; }
    void SetPreferredHeight(float v)
    {
        if (mPreferredHeight != v)
            MarkLayoutDirty();
        mPreferredHeight = v;
    }
    float FlexibleWidth() const { return mFlexibleWidth; }
    void SetFlexibleWidth(float v)
    {
        if (mFlexibleWidth != v)
            MarkLayoutDirty();
        mFlexibleWidth = v;
    }
    float FlexibleHeight() const { return mFlexibleHeight; }
    void SetFlexibleHeight(float v)
    {
        if (mFlexibleHeight != v)
            MarkLayoutDirty();
        mFlexibleHeight = v;
    }
    bool IgnoreLayout() const { return mIgnoreLayout; }
    void SetIgnoreLayout(bool v)
    {
        if (mIgnoreLayout != v)
            MarkLayoutDirty();
        mIgnoreLayout = v;
    }

private:
    float mMinWidth = -1.f;
    float mMinHeight = -1.f;
    float mPreferredWidth = -1.f;
    float mPreferredHeight = -1.f;
    float mFlexibleWidth = -1.f;
    float mFlexibleHeight = -1.f;
    bool mIgnoreLayout = false;
};

} // namespace kwo::platform
