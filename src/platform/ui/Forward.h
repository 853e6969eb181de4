// Declarations of the UI control types, so headers can name them without
// pulling in their definitions.
#pragma once

namespace kwo::platform {

// Incomplete types are enough for pointers, references and function signatures; code that holds
// one of these classes by value, derives from it or uses its members must include the definition.
class Button;
class Canvas;
class CanvasDrawable;
class Clipboard;
class Connection;
class ContentSizeFitter;
class EventSystem;
class FrameRenderer;
class Graphic;
class IDragHandler;
class IKeyboardHandler;
class IPointerClickHandler;
class IPointerDownHandler;
class IPointerEnterHandler;
class IPointerExitHandler;
class IPointerUpHandler;
class IScrollHandler;
class ISelectHandler;
class ISubmitHandler;
class Image;
class InputField;
class LayoutController;
class LayoutElement;
class LayoutRebuilder;
class LayoutUtility;
class ModalScope;
class RectMask2D;
class RectTransform;
class ScrollRect;
class Scrollbar;
class SdlEventPump;
class Selectable;
template <class... Args> class Signal;
class Text;
class Toggle;
class UiRuntime;
class VerticalLayoutGroup;
struct ColorBlock;
struct LayoutSizes;
struct PointerEventData;
struct RectOffset;
struct UiDrawContext;

// With no underlying type given these are int and already complete, so they can be held by value.
// A definition that chose another underlying type would not compile next to these lines.
enum class Axis;
enum class ContentType;
enum class FontStyle;
enum class HorizontalWrapMode;
enum class ScrollbarVisibility;
enum class SelectionState;
enum class TextAnchor;

} // namespace kwo::platform
