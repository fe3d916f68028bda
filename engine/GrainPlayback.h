#pragma once

// The engine's inner loop: a windowed cubic read of a sound, moving by a fixed
// rate per output sample, added into a stereo pair of buffers. Grains play
// through it, and so does READ SAMPLE between its loop seams and ends.
// GrainPlayback.cpp says how the loop is laid out.

#include "engine/BrisancaEngine.h"
#include "engine/SimdPath.h"

namespace vell::brisanca::grainplayback
{
using Path = SimdPath;
using brisanca::canRun;
using brisanca::fastestPath;

// The grain windows by GRAIN SHAPE (0..2), and the flat window of sample playback.
enum class Shape
{
    smooth = 0,
    soft = 1,
    tight = 2,
    flat = 3,
};

// How many samples, from `position` on and moving by `rate`, read only indices
// 0..n-1 without wrapping (at most `maxRun`; 0 when the current sample needs
// the wrapping read). The bounds keep a sample of slack, so rounding in the
// running position never reaches an edge.
int insideRun (double position, double rate, int n, int maxRun) noexcept;

// Adds `count` samples into left[0..] and right[0..]: the cubic read of
// `samples` (n of them) at `position` (advanced by `rate` per sample) times the window at
// age x invLength (age advanced by 1 per sample), times gainLeft and
// gainRight. insideRun must allow all `count` samples.
void playRun (Path path, Shape shape, const float* samples, int n, double& position, double rate, double& age,
              double invLength, float gainLeft, float gainRight, float* left, float* right, int count) noexcept;

// Cubic reads at `count` whole positions index[k] (each 1 .. n - 3 of a sound
// of n samples) plus fraction[k], into out[k].
void cubicReads (Path path, const float* samples, const int* index, const float* fraction, float* out,
                 int count) noexcept;

// Plays `grain` over output samples begin..end-1 (its sound is non-empty):
// inside runs through playRun, reads at the sound's ends wrap around it one
// sample at a time. Advances the grain's position and age.
void playGrain (Path path, Shape shape, BrisancaEngine::Grain& grain, float* left, float* right,
                int begin, int end) noexcept;
} // namespace vell::brisanca::grainplayback
