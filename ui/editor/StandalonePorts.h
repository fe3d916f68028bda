#pragma once

// The standalone application's own audio and MIDI devices, which the MIDI
// menu offers only there.

namespace vell::brisanca::ui
{
// True inside the standalone application, once its plug-in holder exists.
bool runsStandalone();

// Opens the standalone holder's audio and MIDI settings; nothing in a plug-in.
void showStandalonePorts();
} // namespace vell::brisanca::ui
