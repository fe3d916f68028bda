#pragma once

// The instrument's vocabulary: one immutable row for each of its 178 settings.
// Every other part of the system addresses a setting by its row index, `P`.

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

namespace vell::brisanca
{
// The parameter index. Enumerators are spelled like the parameter ids and are
// plain ints, so `values[P::grain_size]` indexes an array of plain values.
struct P
{
    enum Id : int
    {
        root_key = 0, position, scan, spray, freeze, grain_size, grain_density, grain_pitch, grain_scatter, grain_interval,
        grain_loose, grain_spread, grain_reverse, grain_shape, attack, release, drift, hold, level, capture_length,
        input_gain, ramp_shape, ramp_rate, dip1_on, dip1_depth, dip2_on, dip2_depth, dip3_on, dip3_depth, dip4_on,
        dip4_depth, dip5_on, dip5_depth, dip6_on, dip6_depth, dip7_on, dip7_depth, dip8_on, dip8_depth, dip9_on,
        dip9_depth, dip10_on, dip10_depth, dip11_on, dip11_depth, dip12_on, dip12_depth, dip13_on, dip13_depth, dip14_on,
        dip14_depth, dip15_on, dip15_depth, dip16_on, dip16_depth, echo_mix, echo_div, echo_feedback, echo_tone, echo_wow,
        space_mix, space_size, space_decay, space_damp, master_glue, master_tape, master_tilt, master_volume, dip17_on, dip17_depth,
        dip18_on, dip18_depth, current, shore_x, shore_y, fx1_type, fx1_a, fx1_b, fx1_mix, fx2_type,
        fx2_a, fx2_b, fx2_mix, voc_mix, voc_modulator, voc_carrier, voc_bands, voc_formant, voc_attack, voc_release,
        voc_sibilance, voc_emphasis, voc_detune, velocity, start, end, player_key, player_scale, player_octave, player_gate,
        player_human, player_run, chords_on, chord_style, chord_voicing, chord_size, chord_length, chord_count, chord_seed, chord_bright,
        chord_tension, chord_mystery, chord_melancholy, chord_borrow, chord_strum, chord_bass, chord_melody, euclid_on, euclid_chance, euc1_on,
        euc1_steps, euc1_pulses, euc1_rotate, euc1_note, euc1_rate, euc2_on, euc2_steps, euc2_pulses, euc2_rotate, euc2_note,
        euc2_rate, euc3_on, euc3_steps, euc3_pulses, euc3_rotate, euc3_note, euc3_rate, euc4_on, euc4_steps, euc4_pulses,
        euc4_rotate, euc4_note, euc4_rate, remolino_on, rem_sparks, rem_spin, rem_gates, rem_wild, rem_range, chop_mode,
        chop_slices, chop_move, take_sync, take_bars, input_channels, bend_range, wheel_target, voice_mode, glide, tune,
        decay, sustain, read, play_mode, loop_on, loop_start, loop_fade, reverse, warp_on, warp_mode,
        warp_bars, echo_type, space_type, echo_on, space_on, fx1_on, fx2_on, voc_on,
    };
};

inline constexpr int numParams = 178;
static_assert (P::voc_on == numParams - 1);

// A row's kind, stored as an int.
struct ParamKind
{
    enum Id : int
    {
        continuous = 0,
        integer = 1,
        toggle = 2,
        choice = 3,
    };
};

// How a note reads the sound (`read`).
struct ReadMode
{
    enum Id : int
    {
        light = 0,
        pass = 1,
        sample = 2,
    };
};

struct ParamSpec
{
    juce::String id;
    juce::String name;
    juce::String unit;
    int kind = ParamKind::continuous;
    float min = 0.0f;
    float max = 1.0f;
    float defaultValue = 0.0f;
    float centre = 0.0f;
    juce::StringArray choices;
};

// The 178 rows in index order, built on first use and never changed afterwards.
const std::vector<ParamSpec>& specs();

// The normalised range of row `index` (0..177, not checked).
const juce::NormalisableRange<float>& getRange (int index);

// Plain values of every row at its default, in index order.
std::array<float, numParams> defaultValues();

// Choice lists shared by several rows.
extern const juce::StringArray rampNames, echoNames, euclidRateNames, chordLengthNames, chordCountNames,
    chopSliceNames, chopMoveNames, takeBarNames, captureNames;

// The DIP targets in DIP order, and the parameter each one moves.
extern const char* const dipNames[18];
extern const int dipTargets[18];

// The row of DIP n's switch (n = 1..18); its depth row follows it. DIP 17 and
// 18 came later than the master rows, so they sit after them.
constexpr int dipSwitchRow (int n) noexcept
{
    return n <= 16 ? 21 + 2 * n : 34 + 2 * n;
}

// What each choice of the shared lists means.
extern const double rampBeats[9];
extern const double echoBeats[9];
extern const double euclidRateBeats[8];
extern const double chordBars[4];
extern const int chordCounts[3];
extern const int chopSliceCounts[9];
extern const double chopSpeeds[5];
extern const int takeBarCounts[5];
extern const double captureSeconds[5];
// The length in beats of each WARP BARS choice; AUTO (0) has none.
extern const double warpBarBeats[9];
} // namespace vell::brisanca
