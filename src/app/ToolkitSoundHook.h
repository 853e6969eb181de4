// Plays the toolkit's sounds (the digit display's tick and end sounds)
// with the sound manager: a clip name is a sound name of the active sound
// set, played at that set's master volume through the app's mixer. A name
// the active set does not know stays silent.
#pragma once

namespace kwo {

// Installs the hook for the current app.
void InstallToolkitSound();

} // namespace kwo
