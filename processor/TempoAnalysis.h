#pragma once

// Works out how many beats the wall sound lasts, whether it is beat-based and
// where its onsets are, so WARP can follow the host's tempo.

#include "engine/RootSample.h"
#include "engine/WarpInfo.h"

#include <memory>
#include <optional>
#include <string_view>

namespace vell::brisanca
{
// Analyses `sound` (which may be null or hold no samples) against the host
// tempo in BPM. The length in beats comes from a tempo written in the file
// name ("120 bpm", "90BPM") when there is one, otherwise it is the whole
// number of beats whose tempo lies closest to the host's. Pure: the same
// sound and tempo always give the same result. Message thread only (it may
// look at the file system to see whether the sound's file still exists).
std::unique_ptr<WarpInfo> analyseTempo (const RootSamplePtr& sound, float hostTempo);

// The tempo (40..300 BPM) written next to a "bpm" word in a UTF-8 name, as
// analyseTempo reads it. Takes raw bytes so that names holding any bytes at
// all (file names need not be valid UTF-8) are read the same way everywhere.
std::optional<double> tempoFromName (std::string_view utf8Name);
} // namespace vell::brisanca
