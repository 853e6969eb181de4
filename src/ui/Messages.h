// The names of the messages the app sends to objects, declared once so no
// call site retypes a string. Send with GameObject::SendMessage(msg::OnButton,
// arg); receive by registering a handler in the component type's
// RegisterMessages (see MessageTable.h).
#pragma once

#include <string_view>

namespace kwo::msg {

inline constexpr std::string_view OnPageSwitchAwake = "OnPageSwitchAwake";
inline constexpr std::string_view OnButton = "OnButton";
inline constexpr std::string_view OnPmMouseDown = "OnPmMouseDown";
inline constexpr std::string_view OnPmMouseUp = "OnPmMouseUp";
inline constexpr std::string_view OnPmMouseHold = "OnPmMouseHold";
inline constexpr std::string_view OnTransformAni = "OnTransformAni";
inline constexpr std::string_view OnTransformAniStopped = "OnTransformAniStopped";
inline constexpr std::string_view OnFrameAni = "OnFrameAni";
inline constexpr std::string_view OnMouseDown = "OnMouseDown";
inline constexpr std::string_view OnMouseUp = "OnMouseUp";
inline constexpr std::string_view OnMouseEnter = "OnMouseEnter";
inline constexpr std::string_view OnMouseExit = "OnMouseExit";

} // namespace kwo::msg
