#pragma once

// Root-key detection: the pitch of a sound between two positions, found with a
// cumulative-mean-normalised difference function on the loudest windows of
// the region. Plain maths on the message thread; no side effects.

#include "engine/RootSample.h"

#include <vector>

namespace vell::brisanca
{
// The pitch of `sound` between the relative positions `start` and `end`
// (0..1, in either order) as a fractional MIDI note (69 = 440 Hz), or -1 when
// the region is too short, too quiet or has no clear pitch.
double detectPitch (const RootSample& sound, double start, double end);

// The result from the estimates of `numCandidates` analysed windows: -1 when
// fewer than max(2, numCandidates / 2) estimates exist, else the median (the
// upper middle one for an even count).
double pitchFromEstimates (int numCandidates, std::vector<double> estimates);
} // namespace vell::brisanca
