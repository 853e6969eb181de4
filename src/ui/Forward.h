// Declarations of the page-switching and layout scripts, so headers can
// name them without pulling in their definitions.
#pragma once

namespace kwo {

class ContentSizeScript;
class FaPageSwitchScript;
template <class R> class PageSwitchCallback;
class PageSwitchScript;
class VerticalLayoutGroupScript;

} // namespace kwo
