// The text mesh: texts fitted to a height and a width range, the nine
// origins at their marked points, offsets written into the text, a word
// wrap whose line limit hands the rest to a second text, and the enabled
// and disabled colours.
#include "gallery/GalleryKit.h"
#include "platform/base/Time.h"
#include "platform/scene/Behaviour.h"
#include "render/TextScript.h"

#include <string>

namespace kwo::gallery {

using namespace platform;

namespace {

const Color kMark = Color::FromHex(0xC62828);
const Color kFrame = Color::FromHex(0xD0D4DA);

TextScript* Label(Ref<GameObject> parent, const std::string& name, std::string_view text, Vector2 at,
    float height, Origins origin = Origins::ORIGIN_CENTER)
{
    Ref<GameObject> go = GameObject::Create(name, parent);
    go->GetTransform().SetLocalPosition({at.x, at.y, 0.f});
    auto* t = go->AddComponent<TextScript>();
    t->Text = std::string(text);
    t->TextHeight = height;
    t->FontSize = static_cast<int32_t>(height);
    t->TextWidthMin = 0.f;
    t->TextWidthMax = 1000.f;
    t->Origin = origin;
    return t;
}

// Switches its text between the enabled and the disabled colour.
class BlinkColorScript : public Behaviour<BlinkColorScript> {
public:
    Ref<TextScript> Target;
    KWO_SCENE_FIELDS(BlinkColorScript, Component, Target)
    void Update() override
    {
        mTime += Time::DeltaTime();
        if (mTime < 1.f)
            return;
        mTime = 0.f;
        mOn = !mOn;
        if (Target) {
            Target->SwitchColor(mOn);
            Target->Text = mOn ? "Aktiv (EnabledTextColor)" : "Gesperrt (DisabledTextColor)";
        }
    }

private:
    float mTime = 0.f;
    bool mOn = true;
};

} // namespace

void BuildTextPage(GalleryPage& page)
{
    Ref<GameObject> w = page.World;
    // Fitted to a height, and held in a width range.
    Label(w, "Height", "Auf 70 Einheiten Höhe", {0.f, 730.f}, 70.f);
    TextScript* squeezed = Label(w, "Squeezed", "Gestaucht auf höchstens 500 breit", {0.f, 640.f}, 60.f);
    squeezed->TextWidthMax = 500.f;
    CreateQuad(w, "SqueezeFrame", {500.f, 4.f}, kFrame, {0.f, 600.f, 1.f});
    TextScript* stretched = Label(w, "Stretched", "Gedehnt", {0.f, 550.f}, 50.f);
    stretched->TextWidthMin = 500.f;
    CreateQuad(w, "StretchFrame", {500.f, 4.f}, kFrame, {0.f, 515.f, 1.f});

    // Nine origins, each at its red mark.
    struct O {
        Origins origin;
        const char* name;
        float x, y;
    };
    const O origins[] = {
        {Origins::ORIGIN_TOPLEFT, "oben links", -330.f, 430.f},
        {Origins::ORIGIN_TOPCENTER, "oben Mitte", 0.f, 430.f},
        {Origins::ORIGIN_TOPRIGHT, "oben rechts", 330.f, 430.f},
        {Origins::ORIGIN_LEFTCENTER, "links", -330.f, 330.f},
        {Origins::ORIGIN_CENTER, "Mitte", 0.f, 330.f},
        {Origins::ORIGIN_RIGHTCENTER, "rechts", 330.f, 330.f},
        {Origins::ORIGIN_BOTTOMLEFT, "unten links", -330.f, 230.f},
        {Origins::ORIGIN_BOTTOMCENTER, "unten Mitte", 0.f, 230.f},
        {Origins::ORIGIN_BOTTOMRIGHT, "unten rechts", 330.f, 230.f},
    };
    for (const O& o : origins) {
        const std::string name = "Origin" + std::to_string(static_cast<int>(o.origin));
        CreateQuad(w, name + "Mark", {12.f, 12.f}, kMark, {o.x, o.y, -2.f});
        Label(w, name, o.name, {o.x, o.y}, 34.f, o.origin);
    }

    // Offsets written into the text.
    Label(w, "Escapes", "\\x-200\\\\y-10\\nach links verschoben", {0.f, 120.f}, 40.f);
    CreateQuad(w, "EscapeMark", {12.f, 12.f}, kMark, {0.f, 120.f, -2.f});

    // Word wrap: two lines, the rest continues in the box below.
    CreateQuad(w, "WrapFrame", {904.f, 4.f}, kFrame, {0.f, 20.f, 1.f});
    TextScript* rest = Label(w, "WrapRest", "", {-450.f, -170.f}, 36.f, Origins::ORIGIN_TOPLEFT);
    rest->EnableWordWrappingFlag = true;
    rest->DisableTextHeightScalingFlag = true;
    rest->TextWidthMax = 900.f;
    rest->FontSize = 36;
    rest->EnabledTextColor = Color::FromHex(0x1F5FAF);
    TextScript* wrapped = Label(w, "Wrapped",
        "Ein langer Text wird an der Breite umbrochen; nach zwei Zeilen ist Schluss, und was nicht mehr "
        "passt, läuft im zweiten Text weiter, hier in Blau unter der Linie.",
        {-450.f, 0.f}, 36.f, Origins::ORIGIN_TOPLEFT);
    wrapped->EnableWordWrappingFlag = true;
    wrapped->WordWrappingMaxLines = 2;
    wrapped->DisableTextHeightScalingFlag = true;
    wrapped->TextWidthMax = 900.f;
    wrapped->FontSize = 36;
    wrapped->ExtTextScript = Ref<TextScript>(rest);
    CreateQuad(w, "RestFrame", {904.f, 4.f}, kFrame, {0.f, -150.f, 1.f});

    // Enabled and disabled colours, switched every second.
    TextScript* blink = Label(w, "Colors", "Aktiv (EnabledTextColor)", {0.f, -420.f}, 50.f);
    blink->EnabledTextColor = Color::FromHex(0x2E7D32);
    blink->DisabledTextColor = Color::FromHex(0x9AA3AD);
    w->AddComponent<BlinkColorScript>()->Target = Ref<TextScript>(blink);

    // Rotated about the view axis.
    TextScript* turned = Label(w, "Turned", "gedreht", {0.f, -650.f}, 60.f);
    turned->TextRotation = 12.f;
}

} // namespace kwo::gallery
