/*
 * Holds the engine's parameter descriptions in one table and derives the normalised ranges and the
 * default values from it. Rows come from two written lists, one numeric and one of named choices,
 * and from loops for the DIP switches, the insert slots and the rings; a row is stored at its own
 * parameter index, so the order of filling does not matter. `specs` builds the table on its first
 * call, `getRange` derives the ranges from that table, and `defaultValues` copies from it.
 * Separate arrays turn a choice's index into beats, bars, counts, speeds or seconds, matched to
 * the names by position alone.
 */
#include "engine/BrisancaParams.h"

#include "engine/Capitals.h"
#include "padgen/Modes.h"
#include "padgen/Styles.h"

#include <algorithm>
#include <cmath>

namespace vell::brisanca
{
namespace
{
    // The shared choice names as constant data: the table below reads these,
    // never the StringArray copies, so it can be built from any static
    // initialiser without depending on the order in which globals are made.
    constexpr const char* rampChoices[] { "1/16", "1/8", "1/4", "1/2", "1 BAR", "2 BARS", "4 BARS", "8 BARS", "16 BARS" };
    // Position ties a name to its quantity: "1/8D" is index 3 here and `echoBeats[3]` is 0.75. A
    // name added, removed or moved here needs the same change in `echoBeats`, and the default
    // index in `choiceRows` has to be checked too, as nothing ties the arrays together at compile
    // time.
    constexpr const char* echoChoices[] { "1/16", "1/8T", "1/8", "1/8D", "1/4T", "1/4", "1/4D", "1/2", "1 BAR" };
    constexpr const char* euclidRateChoices[] { "1/32", "1/16T", "1/16", "1/8T", "1/8", "1/4", "1/2", "1 BAR" };
    constexpr const char* chordLengthChoices[] { "1/2 BAR", "1 BAR", "2 BARS", "4 BARS" };
    constexpr const char* chordCountChoices[] { "4 CHORDS", "8 CHORDS", "16 CHORDS" };
    // The text is only for display; the number of slices is read from `chopSliceCounts` at the
    // same index, so the default index 4 means 8 slices, not 4.
    constexpr const char* chopSliceChoices[] { "2", "3", "4", "6", "8", "12", "16", "24", "32" };
    constexpr const char* chopMoveChoices[] { "STILL", "1/2X", "1X", "2X", "BACK" };
    constexpr const char* takeBarChoices[] { "1 BAR", "2 BARS", "4 BARS", "8 BARS", "16 BARS" };
    constexpr const char* captureChoices[] { "2 S", "4 S", "8 S", "16 S", "30 S" };

    // `size` is deduced from the array's type, so the count follows the list when a name is added.
    // This works only while the argument is a real array; a plain pointer would not match the
    // parameter.
    template <size_t size>
    juce::StringArray listOf (const char* const (&names)[size])
    {
        // The arrays have no end marker, so their length has to be passed along with them.
        return juce::StringArray (names, (int) size);
    }
} // namespace

// These copies are filled while the program's globals are being made. A static initialiser in
// another source file may run before them and find them empty; it can take the same names from the
// `choices` of a row in `specs()`.
const juce::StringArray rampNames = listOf (rampChoices);
const juce::StringArray echoNames = listOf (echoChoices);
const juce::StringArray euclidRateNames = listOf (euclidRateChoices);
const juce::StringArray chordLengthNames = listOf (chordLengthChoices);
const juce::StringArray chordCountNames = listOf (chordCountChoices);
const juce::StringArray chopSliceNames = listOf (chopSliceChoices);
const juce::StringArray chopMoveNames = listOf (chopMoveChoices);
const juce::StringArray takeBarNames = listOf (takeBarChoices);
const juce::StringArray captureNames = listOf (captureChoices);

// Entry n - 1 belongs to DIP switch n, and `build` puts it into the name of that switch. The order
// has to match `dipTargets` below: entry 15 is "TILT" here and `P::master_tilt` there, both for
// switch 16.
const char* const dipNames[18] { "POSITION", "SCAN",    "SPRAY",  "SIZE",     "DENSITY", "PITCH",
                                 "SCATTER",  "LOOSE",   "SPREAD", "REVERSE",  "DRIFT",   "LEVEL",
                                 "ECHO",     "FEEDBACK", "SPACE", "TILT",     "SHORE X", "SHORE Y" };

// The parameter index for each switch, in the order of `dipNames`. Changing one entry without the
// other would leave a switch labelled with a parameter that is not its target.
const int dipTargets[18] { P::position,    P::scan,          P::spray,       P::grain_size,    P::grain_density,
                           P::grain_pitch, P::grain_scatter, P::grain_loose, P::grain_spread,  P::grain_reverse,
                           P::drift,       P::level,         P::echo_mix,    P::echo_feedback, P::space_mix,
                           P::master_tilt, P::shore_x,       P::shore_y };

// Lengths in quarter-note beats, with a bar fixed at four beats: "1/16" is 0.25, "1 BAR" at index
// 4 is 4.0 and "16 BARS" is 64.0. The time signature plays no part in these numbers.
const double rampBeats[9] { 0.25, 0.5, 1.0, 2.0, 4.0, 8.0, 16.0, 32.0, 64.0 };
// Beats again, where T is two thirds of the plain length and D one and a half times it: "1/8T" is
// 0.5 * 2/3 = 1/3 and "1/4D" is 1.5. The values do not rise steadily, since "1/8D" (0.75) comes
// before "1/4T" (2/3), so a search that expects sorted values would fail here.
const double echoBeats[9] { 0.25, 1.0 / 3.0, 0.5, 0.75, 2.0 / 3.0, 1.0, 1.5, 2.0, 4.0 };
// Beats for `euclidRateChoices`. The ring defaults 2 and 4 land on 0.25 and 0.5, which are
// sixteenths and eighths.
const double euclidRateBeats[8] { 0.125, 1.0 / 6.0, 0.25, 1.0 / 3.0, 0.5, 1.0, 2.0, 4.0 };
// In bars, not beats, unlike the arrays above: "1/2 BAR" is 0.5. Reading these as beats would make
// a chord four times too short.
const double chordBars[4] { 0.5, 1.0, 2.0, 4.0 };
const int chordCounts[3] { 4, 8, 16 };
const int chopSliceCounts[9] { 2, 3, 4, 6, 8, 12, 16, 24, 32 };
// A signed factor for the names STILL, 1/2X, 1X, 2X and BACK: 0 stands still and -1 runs backwards
// at normal speed. Code that divides by it has to handle the zero at index 0.
const double chopSpeeds[5] { 0.0, 0.5, 1.0, 2.0, -1.0 };
const int takeBarCounts[5] { 1, 2, 4, 8, 16 };
// Seconds for `captureChoices`; the default index 1 gives 4 seconds.
const double captureSeconds[5] { 2.0, 4.0, 8.0, 16.0, 30.0 };
// Beats for the Warp Bars names, whose list is written out in `choiceRows`. Index 0 is "AUTO", so
// its 0.0 marks that no length was chosen and must not be used as a divisor. From index 3 on the
// names count bars: "1 BAR" is 4.0 and "32 BARS" is 128.0.
const double warpBarBeats[9] { 0.0, 1.0, 2.0, 4.0, 8.0, 16.0, 32.0, 64.0, 128.0 };

namespace
{
    // Short forms that keep the kind column of `numberRows` readable. There is none for choices,
    // because `setChoice` fills in that kind itself.
    constexpr int continuous = ParamKind::continuous;
    constexpr int integer = ParamKind::integer;
    constexpr int toggle = ParamKind::toggle;

    // A row with a numeric range: continuous, integer or toggle.
    struct NumberRow
    {
        // The place in the finished table. It is used unchecked as a vector index, so it has to
        // lie within 0 to numParams - 1, and no two rows may share one.
        int index;
        const char* id;
        const char* name;
        int kind;
        // Limits and default are in the parameter's own unit, not normalised. `centre` is the
        // value wanted at the middle of a control's travel and counts only for continuous rows,
        // and only when it lies strictly between `min` and `max`. A 0 therefore means "no skew"
        // where `min` is 0 or more, and in a range such as -24 to 24 it is the true middle, which
        // gives a skew of 1 as well. In a lopsided range that crosses zero, a 0 would bend the
        // scale.
        float min, max, defaultValue, centre;
        const char* unit;
    };

    // A row whose value picks one of its named choices.
    struct ChoiceRow
    {
        int index;
        const char* id;
        const char* name;
        // Held as a StringArray because some lists are made at run time from the mode and style
        // names. That is also why these rows come from a function and not from a constant array
        // like `numberRows`.
        juce::StringArray choices;
        // Counts from zero and is not checked against the list, so shortening or reordering
        // `choices` means looking at this number again. For the key list, 9 is "A".
        int defaultIndex;
    };

    // clang-format off
    const NumberRow numberRows[] {
        { P::root_key,         "root_key",         "Root Key",        integer,    24.0f,   96.0f,   60.0f,  0.0f,   "" },
        { P::position,         "position",         "Position",        continuous, 0.0f,    1.0f,    0.3f,   0.0f,   "" },
        { P::scan,             "scan",             "Scan",            continuous, -2.0f,   2.0f,    0.05f,  0.0f,   "x" },
        { P::spray,            "spray",            "Spray",           continuous, 0.0f,    1.0f,    0.08f,  0.0f,   "" },
        { P::freeze,           "freeze",           "Freeze",          toggle,     0.0f,    1.0f,    0.0f,   0.0f,   "" },
        { P::grain_size,       "grain_size",       "Size",            continuous, 5.0f,    1000.0f, 140.0f, 120.0f, "ms" },
        { P::grain_density,    "grain_density",    "Density",         continuous, 1.0f,    120.0f,  18.0f,  20.0f,  "/s" },
        { P::grain_pitch,      "grain_pitch",      "Pitch",           continuous, -24.0f,  24.0f,   0.0f,   0.0f,   "st" },
        { P::grain_scatter,    "grain_scatter",    "Scatter",         continuous, 0.0f,    1200.0f, 0.0f,   150.0f, "ct" },
        { P::grain_loose,      "grain_loose",      "Loose",           continuous, 0.0f,    1.0f,    0.2f,   0.0f,   "" },
        { P::grain_spread,     "grain_spread",     "Spread",          continuous, 0.0f,    1.0f,    0.5f,   0.0f,   "" },
        { P::grain_reverse,    "grain_reverse",    "Reverse",         continuous, 0.0f,    1.0f,    0.0f,   0.0f,   "" },
        { P::attack,           "attack",           "Attack",          continuous, 0.0f,    10.0f,   0.05f,  0.5f,   "s" },
        { P::release,          "release",          "Release",         continuous, 0.01f,   20.0f,   1.2f,   1.5f,   "s" },
        { P::drift,            "drift",            "Drift",           continuous, 0.0f,    1.0f,    0.2f,   0.0f,   "" },
        { P::hold,             "hold",             "Hold",            toggle,     0.0f,    1.0f,    0.0f,   0.0f,   "" },
        { P::level,            "level",            "Level",           continuous, 0.0f,    1.0f,    0.7f,   0.0f,   "" },
        { P::input_gain,       "input_gain",       "Input Gain",      continuous, -24.0f,  24.0f,   0.0f,   0.0f,   "dB" },

        { P::echo_mix,         "echo_mix",         "Echo",            continuous, 0.0f,    1.0f,    0.0f,   0.0f,   "" },
        { P::echo_feedback,    "echo_feedback",    "Echo Feedback",   continuous, 0.0f,    1.05f,   0.45f,  0.0f,   "" },
        { P::echo_tone,        "echo_tone",        "Echo Tone",       continuous, 0.0f,    1.0f,    0.55f,  0.0f,   "" },
        { P::echo_wow,         "echo_wow",         "Echo Wow",        continuous, 0.0f,    1.0f,    0.25f,  0.0f,   "" },
        { P::space_mix,        "space_mix",        "Space",           continuous, 0.0f,    1.0f,    0.25f,  0.0f,   "" },
        { P::space_size,       "space_size",       "Space Size",      continuous, 0.0f,    1.0f,    0.6f,   0.0f,   "" },
        { P::space_decay,      "space_decay",      "Space Decay",     continuous, 0.2f,    30.0f,   4.0f,   4.0f,   "s" },
        { P::space_damp,       "space_damp",       "Space Damp",      continuous, 0.0f,    1.0f,    0.4f,   0.0f,   "" },
        { P::master_glue,      "master_glue",      "Glue",            continuous, 0.0f,    1.0f,    0.15f,  0.0f,   "" },
        { P::master_tape,      "master_tape",      "Tape",            continuous, 0.0f,    1.0f,    0.2f,   0.0f,   "" },
        { P::master_tilt,      "master_tilt",      "Tilt",            continuous, 0.0f,    1.0f,    0.5f,   0.0f,   "" },
        { P::master_volume,    "master_volume",    "Volume",          continuous, 0.0f,    2.0f,    1.0f,   1.0f,   "" },

        { P::current,          "current",          "Current",         toggle,     0.0f,    1.0f,    0.0f,   0.0f,   "" },
        { P::shore_x,          "shore_x",          "Shore X",         continuous, 0.0f,    1.0f,    0.5f,   0.0f,   "" },
        { P::shore_y,          "shore_y",          "Shore Y",         continuous, 0.0f,    1.0f,    0.5f,   0.0f,   "" },

        { P::voc_mix,          "voc_mix",          "Vocoder",         continuous, 0.0f,    1.0f,    0.0f,   0.0f,   "" },
        { P::voc_bands,        "voc_bands",        "Vocoder Bands",   integer,    8.0f,    32.0f,   20.0f,  0.0f,   "" },
        { P::voc_formant,      "voc_formant",      "Formant",         continuous, -12.0f,  12.0f,   0.0f,   0.0f,   "st" },
        { P::voc_attack,       "voc_attack",       "Vocoder Attack",  continuous, 0.5f,    100.0f,  5.0f,   8.0f,   "ms" },
        { P::voc_release,      "voc_release",      "Vocoder Release", continuous, 10.0f,   1000.0f, 120.0f, 120.0f, "ms" },
        { P::voc_sibilance,    "voc_sibilance",    "Sibilance",       continuous, 0.0f,    1.0f,    0.3f,   0.0f,   "" },
        { P::voc_emphasis,     "voc_emphasis",     "Emphasis",        continuous, 0.0f,    1.0f,    0.5f,   0.0f,   "" },
        { P::voc_detune,       "voc_detune",       "Synth Detune",    continuous, 0.0f,    1.0f,    0.3f,   0.0f,   "" },

        { P::velocity,         "velocity",         "Velocity",        continuous, 0.0f,    1.0f,    0.65f,  0.0f,   "" },
        { P::start,            "start",            "Start",           continuous, 0.0f,    1.0f,    0.0f,   0.0f,   "" },
        { P::end,              "end",              "End",             continuous, 0.0f,    1.0f,    1.0f,   0.0f,   "" },

        { P::player_octave,    "player_octave",    "Octave",          integer,    1.0f,    6.0f,    4.0f,   0.0f,   "" },
        { P::player_gate,      "player_gate",      "Gate",            continuous, 0.05f,   1.0f,    0.5f,   0.0f,   "" },
        { P::player_human,     "player_human",     "Human",           continuous, 0.0f,    1.0f,    0.15f,  0.0f,   "" },

        { P::chords_on,        "chords_on",        "Chords",          toggle,     0.0f,    1.0f,    0.0f,   0.0f,   "" },
        { P::chord_seed,       "chord_seed",       "Idea",            integer,    1.0f,    9999.0f, 1.0f,   0.0f,   "" },
        { P::chord_bright,     "chord_bright",     "Brightness",      continuous, 0.0f,    1.0f,    0.5f,   0.0f,   "" },
        { P::chord_tension,    "chord_tension",    "Tension",         continuous, 0.0f,    1.0f,    0.0f,   0.0f,   "" },
        { P::chord_mystery,    "chord_mystery",    "Mystery",         continuous, 0.0f,    1.0f,    0.0f,   0.0f,   "" },
        { P::chord_melancholy, "chord_melancholy", "Melancholy",      continuous, 0.0f,    1.0f,    0.0f,   0.0f,   "" },
        { P::chord_borrow,     "chord_borrow",     "Borrowed",        continuous, 0.0f,    1.0f,    0.25f,  0.0f,   "" },
        { P::chord_strum,      "chord_strum",      "Strum",           toggle,     0.0f,    1.0f,    0.0f,   0.0f,   "" },
        { P::chord_bass,       "chord_bass",       "Bass",            toggle,     0.0f,    1.0f,    0.0f,   0.0f,   "" },
        { P::chord_melody,     "chord_melody",     "Melody",          toggle,     0.0f,    1.0f,    0.0f,   0.0f,   "" },

        { P::euclid_on,        "euclid_on",        "Euclid",          toggle,     0.0f,    1.0f,    0.0f,   0.0f,   "" },
        { P::euclid_chance,    "euclid_chance",    "Chance",          continuous, 0.0f,    1.0f,    1.0f,   0.0f,   "" },

        { P::remolino_on,      "remolino_on",      "Remolino",        toggle,     0.0f,    1.0f,    0.0f,   0.0f,   "" },
        { P::rem_sparks,       "rem_sparks",       "Sparks",          integer,    1.0f,    12.0f,   5.0f,   0.0f,   "" },
        { P::rem_spin,         "rem_spin",         "Spin",            continuous, 0.05f,   4.0f,    0.5f,   0.5f,   "/bar" },
        { P::rem_gates,        "rem_gates",        "Ledges",          integer,    1.0f,    12.0f,   4.0f,   0.0f,   "" },
        { P::rem_wild,         "rem_wild",         "Wild",            continuous, 0.0f,    1.0f,    0.3f,   0.0f,   "" },
        { P::rem_range,        "rem_range",        "Range",           integer,    1.0f,    4.0f,    2.0f,   0.0f,   "oct" },

        { P::glide,            "glide",            "Glide",           continuous, 0.0f,    2.0f,    0.0f,   0.25f,  "s" },
        { P::tune,             "tune",             "Tune",            continuous, -100.0f, 100.0f,  0.0f,   0.0f,   "ct" },
        { P::decay,            "decay",            "Decay",           continuous, 0.005f,  10.0f,   0.5f,   0.6f,   "s" },
        { P::sustain,          "sustain",          "Sustain",         continuous, 0.0f,    1.0f,    1.0f,   0.0f,   "" },
        { P::loop_on,          "loop_on",          "Loop",            toggle,     0.0f,    1.0f,    0.0f,   0.0f,   "" },
        { P::loop_start,       "loop_start",       "Loop Start",      continuous, 0.0f,    0.95f,   0.0f,   0.0f,   "" },
        { P::loop_fade,        "loop_fade",        "Loop Fade",       continuous, 0.0f,    0.5f,    0.05f,  0.0f,   "" },
        { P::reverse,          "reverse",          "Reverse",         toggle,     0.0f,    1.0f,    0.0f,   0.0f,   "" },
        { P::warp_on,          "warp_on",          "Warp",            toggle,     0.0f,    1.0f,    0.0f,   0.0f,   "" },

        { P::echo_on,          "echo_on",          "Echo On",         toggle,     0.0f,    1.0f,    1.0f,   0.0f,   "" },
        { P::space_on,         "space_on",         "Space On",        toggle,     0.0f,    1.0f,    1.0f,   0.0f,   "" },
        { P::fx1_on,           "fx1_on",           "FX 1 On",         toggle,     0.0f,    1.0f,    1.0f,   0.0f,   "" },
        { P::fx2_on,           "fx2_on",           "FX 2 On",         toggle,     0.0f,    1.0f,    1.0f,   0.0f,   "" },
        { P::voc_on,           "voc_on",           "Vocoder On",      toggle,     0.0f,    1.0f,    1.0f,   0.0f,   "" },
    };
    // clang-format on

    // Per ring: on, steps, pulses, rotate, note, rate choice.
    constexpr float ringDefaults[4][6] {
        { 1.0f, 16.0f, 5.0f, 0.0f, 0.0f, 2.0f },
        { 1.0f, 12.0f, 4.0f, 0.0f, 2.0f, 2.0f },
        { 0.0f, 8.0f, 3.0f, 0.0f, 4.0f, 4.0f },
        { 0.0f, 7.0f, 2.0f, 0.0f, 7.0f, 4.0f },
    };

    // The source names are UTF-8, so they are decoded explicitly before being put in capitals;
    // taking the bytes as plain characters would spoil any accented letter. Order and count stay
    // as they were, which keeps the indexes equal to those of the source list.
    juce::StringArray upperCased (const std::vector<std::string>& names)
    {
        juce::StringArray result;
        for (const auto& name : names)
            result.add (inCapitals (juce::String::fromUTF8 (name.c_str())));
        return result;
    }

    // A choice's index is the mode's position in `padgen::modes()`. Reordering that list would
    // change what a stored scale value means, and also what the default index 5 selects.
    juce::StringArray modeNames()
    {
        std::vector<std::string> names;
        for (const auto& mode : padgen::modes())
            names.push_back (mode.name);
        return upperCased (names);
    }

    // The same link as for the modes: a style's position in `padgen::styles()` is its choice
    // value, and the default index is 1.
    juce::StringArray styleNames()
    {
        std::vector<std::string> names;
        for (const auto& style : padgen::styles())
            names.push_back (style.name);
        return upperCased (names);
    }

    // "±0" ... "±24": the sign is U+00B1, which a plain char literal cannot
    // carry into a juce::String.
    juce::StringArray bendNames()
    {
        // The index and the number of semitones part ways after the fourth entry: index 3 is ±3,
        // but index 4 is ±5 and index 7 is ±24. Code that needs the bend in semitones cannot use
        // the choice value directly.
        juce::StringArray result;
        for (int semitones : { 0, 1, 2, 3, 5, 7, 12, 24 })
            result.add (juce::String (juce::CharPointer_UTF8 ("\xc2\xb1")) + juce::String (semitones));
        return result;
    }

    juce::StringArray fxTypeNames()
    {
        // Both insert slots use this list, with "OFF" at index 0 as the default. The 16 names give
        // a type range of 0 to 15, and the slot code sees only the number, so a new type belongs
        // at the end if stored values are to keep their meaning.
        return { "OFF",       "DRIVE",      "FOLD", "LOFI",  "CHORUS", "PHASER",   "FLANGER", "RING", "STUTTER", "RESONATOR",
                 "TAPE STOP", "FREQ SHIFT", "ECHO", "SPACE", "FILTER", "DJ FILTER" };
    }

    // Makes the rows afresh on each call; `build` goes through them once and copies what it needs.
    // The order of rows is free, but the order of names within a row is not, since the position of
    // a name is the parameter's value.
    std::vector<ChoiceRow> choiceRows()
    {
        // clang-format off
        std::vector<ChoiceRow> rows {
            { P::grain_interval, "grain_interval", "Interval",           { "FREE", "OCTAVES", "FIFTHS" }, 0 },
            { P::grain_shape,    "grain_shape",    "Shape",              { "SMOOTH", "SOFT", "TIGHT" }, 0 },
            { P::capture_length, "capture_length", "Capture Length",     listOf (captureChoices), 1 },
            { P::ramp_shape,     "ramp_shape",     "Ramp Shape",         { "OFF", "BOUNCE", "RISE", "FALL", "SINE", "RANDOM", "DRIFT" }, 0 },
            { P::ramp_rate,      "ramp_rate",      "Ramp Rate",          listOf (rampChoices), 4 },
            { P::echo_div,       "echo_div",       "Echo Time",          listOf (echoChoices), 6 },
            { P::voc_modulator,  "voc_modulator",  "Vocoder Voice",      { "INPUT", "SOUND" }, 0 },
            { P::voc_carrier,    "voc_carrier",    "Vocoder Through",    { "GRAINS", "SYNTH", "WHISPER" }, 1 },
            { P::player_key,     "player_key",     "Key",                { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" }, 9 },
            { P::player_scale,   "player_scale",   "Scale",              modeNames(), 5 },
            { P::player_run,     "player_run",     "Run",                { "ALWAYS", "WITH PLAY" }, 0 },
            { P::chord_style,    "chord_style",    "Chord Style",        styleNames(), 1 },
            { P::chord_voicing,  "chord_voicing",  "Voicing",            { "CLOSE", "OPEN", "WIDE", "HIGH", "LOW CLUSTER" }, 1 },
            { P::chord_size,     "chord_size",     "Chord Size",         { "TRIADS", "7THS", "9THS" }, 1 },
            { P::chord_length,   "chord_length",   "Chord Length",       listOf (chordLengthChoices), 2 },
            { P::chord_count,    "chord_count",    "Chords In The Loop", listOf (chordCountChoices), 0 },
            { P::chop_mode,      "chop_mode",      "Chop",               { "OFF", "STEP", "RANDOM", "KEYS" }, 0 },
            { P::chop_slices,    "chop_slices",    "Slices",             listOf (chopSliceChoices), 4 },
            { P::chop_move,      "chop_move",      "Chop Move",          listOf (chopMoveChoices), 2 },
            { P::take_sync,      "take_sync",      "Take Sync",          { "FREE", "BARS" }, 0 },
            { P::take_bars,      "take_bars",      "Take Bars",          listOf (takeBarChoices), 2 },
            { P::input_channels, "input_channels", "Input Channels",     { "1 + 2", "1", "2", "1 + 2 MONO" }, 0 },
            { P::bend_range,     "bend_range",     "Bend Range",         bendNames(), 2 },
            { P::wheel_target,   "wheel_target",   "Wheel",              { "OFF", "SPRAY", "SIZE", "DENSITY", "SCATTER", "POSITION", "PITCH", "ECHO", "SPACE" }, 1 },
            { P::voice_mode,     "voice_mode",     "Voice Mode",         { "POLY", "MONO", "LEGATO" }, 0 },
            { P::read,           "read",           "Read",               { "LIGHT", "PASS", "SAMPLE" }, 0 },
            { P::play_mode,      "play_mode",      "Play",               { "CLASSIC", "ONE SHOT" }, 0 },
            { P::warp_mode,      "warp_mode",      "Warp Mode",          { "AUTO", "BEATS", "TONES" }, 0 },
            { P::warp_bars,      "warp_bars",      "Warp Bars",          { "AUTO", "1 BEAT", "2 BEATS", "1 BAR", "2 BARS", "4 BARS", "8 BARS", "16 BARS", "32 BARS" }, 0 },
            { P::echo_type,      "echo_type",      "Echo Type",          { "TAPE", "DIGITAL", "BUCKET", "REVERSE" }, 0 },
            { P::space_type,     "space_type",     "Space Type",         { "HALL", "ROOM", "PLATE", "SPRING", "SHIMMER", "CLOUD" }, 0 },
        };
        // clang-format on
        return rows;
    }

    // Fills a row from numeric values and leaves its `choices` alone. With `centre` and `unit`
    // left out, the row gets a centre of 0 and no unit, which suits the 0 to 1 and -1 to 1 rows
    // made by the loops in `build`.
    void setNumber (ParamSpec& row, const juce::String& id, const juce::String& name, int kind, float min, float max,
                    float defaultValue, float centre = 0.0f, const juce::String& unit = {})
    {
        row.id = id;
        row.name = name;
        row.unit = unit;
        row.kind = kind;
        row.min = min;
        row.max = max;
        row.defaultValue = defaultValue;
        row.centre = centre;
    }

    // Fills a row whose value is an index into `choices`. `unit` and `centre` are not written, so
    // they keep what a fresh ParamSpec holds.
    void setChoice (ParamSpec& row, const juce::String& id, const juce::String& name, const juce::StringArray& choices,
                    int defaultIndex)
    {
        row.id = id;
        row.name = name;
        row.kind = ParamKind::choice;
        row.min = 0.0f;
        // The highest valid index, not the number of names: nine names give a range of 0 to 8. The
        // list needs at least two names, because one would make `min` equal to `max` and leave a
        // range of no width.
        row.max = (float) (choices.size() - 1);
        row.defaultValue = (float) defaultIndex;
        row.choices = choices;
    }

    // Runs once, from the static in `specs`. It must not call `specs`, `getRange` or
    // `defaultValues`, even indirectly, because entering the initialiser of a static again while
    // it is still running is undefined behaviour.
    std::vector<ParamSpec> build()
    {
        // Full size from the start, so rows can be written in any order. The sources add up to
        // 178: 79 number rows, 31 choice rows, 36 for the DIP switches, 8 for the inserts and 24
        // for the rings. An index used twice would therefore leave another row without an id, and
        // that is what the assertion at the end of this function detects in debug builds.
        std::vector<ParamSpec> table ((size_t) numParams);
        auto at = [&table] (int index) -> ParamSpec& { return table[(size_t) index]; };

        for (const auto& row : numberRows)
            setNumber (at (row.index), row.id, row.name, row.kind, row.min, row.max, row.defaultValue, row.centre,
                       row.unit);

        for (const auto& row : choiceRows())
            setChoice (at (row.index), row.id, row.name, row.choices, row.defaultIndex);

        for (int n = 1; n <= 18; ++n)
        {
            // A switch takes two neighbouring rows, on/off first and depth after it. For n = 3 the
            // ids are "dip3_on" and "dip3_depth", and the switch is named "DIP 3 SPRAY". The depth
            // runs from -1 to 1, so a switch can also push its target downwards.
            const int index = dipSwitchRow (n);
            const juce::String number (n);
            setNumber (at (index), "dip" + number + "_on", "DIP " + number + " " + dipNames[n - 1], toggle, 0.0f, 1.0f,
                       0.0f);
            setNumber (at (index + 1), "dip" + number + "_depth", "DIP " + number + " Depth", continuous, -1.0f, 1.0f,
                       0.5f);
        }

        const auto fxTypes = fxTypeNames();
        for (int k = 1; k <= 2; ++k)
        {
            // Four rows per slot: 75 to 78 for slot 1 and 79 to 82 for slot 2. The base is a bare
            // number, so it has to be changed by hand if the parameter numbering shifts. The on
            // switches of the slots are not in these blocks; they are ordinary entries in
            // `numberRows`.
            const int index = 71 + 4 * k;
            const juce::String number (k);
            setChoice (at (index), "fx" + number + "_type", "FX " + number + " Type", fxTypes, 0);
            setNumber (at (index + 1), "fx" + number + "_a", "FX " + number + " A", continuous, 0.0f, 1.0f, 0.5f);
            setNumber (at (index + 2), "fx" + number + "_b", "FX " + number + " B", continuous, 0.0f, 1.0f, 0.5f);
            setNumber (at (index + 3), "fx" + number + "_mix", "FX " + number + " Mix", continuous, 0.0f, 1.0f, 1.0f);
        }

        for (int k = 1; k <= 4; ++k)
        {
            // Six rows per ring: ring 1 takes 119 to 124 and ring 4 takes 137 to 142. As with the
            // inserts, the base has to follow the parameter numbering.
            const int index = 113 + 6 * k;
            const juce::String id = "euc" + juce::String (k);
            // The ids count 1 to 4 while the names run from A to D. "Ring " has to be a
            // juce::String before the letter is added, because adding a char to a literal would
            // move the pointer instead of joining text.
            const juce::String name = juce::String ("Ring ") + (char) ('A' + k - 1);
            // The columns of `ringDefaults` are in the same order as the offsets 0 to 5 used
            // below.
            const auto& d = ringDefaults[k - 1];
            setNumber (at (index), id + "_on", name, toggle, 0.0f, 1.0f, d[0]);
            setNumber (at (index + 1), id + "_steps", name + " Steps", integer, 1.0f, 32.0f, d[1]);
            // The ranges of a ring are fixed and independent of one another: 32 pulses can be set
            // while the ring has 7 steps. Code that uses these values has to cope with such pairs
            // itself.
            setNumber (at (index + 2), id + "_pulses", name + " Pulses", integer, 0.0f, 32.0f, d[2]);
            setNumber (at (index + 3), id + "_rotate", name + " Rotate", integer, 0.0f, 31.0f, d[3]);
            setNumber (at (index + 4), id + "_note", name + " Note", integer, -14.0f, 14.0f, d[4]);
            setChoice (at (index + 5), id + "_rate", name + " Rate", listOf (euclidRateChoices), (int) d[5]);
        }

        // Every index must have been filled by one of the tables or loops above.
        jassert (std::none_of (table.begin(), table.end(), [] (const ParamSpec& row) { return row.id.isEmpty(); }));

        return table;
    }

    // Makes one range per table row in the same order, so an index means the same parameter in
    // both. Calling `specs` here builds the table first if nothing has asked for it yet.
    std::vector<juce::NormalisableRange<float>> buildRanges()
    {
        std::vector<juce::NormalisableRange<float>> ranges;
        ranges.reserve ((size_t) numParams);

        for (const auto& row : specs())
        {
            float interval = 0.0f;
            // 1 is a straight line. Integer, toggle and choice rows keep it whatever their
            // `centre` says.
            float skew = 1.0f;

            // A step of 1 makes the range snap to whole numbers, so a toggle gives 0 or 1 and a
            // choice gives a usable index. Continuous rows keep an interval of 0, which means no
            // snapping.
            if (row.kind != ParamKind::continuous)
                interval = 1.0f;
            else if (row.min < row.centre && row.centre < row.max)
                // the skew that puts `centre` at the middle of the normalised range
                skew = std::log (0.5f) / std::log ((row.centre - row.min) / (row.max - row.min));

            // JUCE maps a normalised p to min + (max - min) * p^(1 / skew). For Glide, 0 to 2 with
            // centre 0.25, the skew is log (0.5) / log (0.125) = 1/3, so p = 0.5 gives 2 * 0.5^3 =
            // 0.25. The final `false` keeps the skew measured from `min`; a symmetric skew would
            // bend both halves around the middle, and this formula would no longer hit `centre`.
            ranges.emplace_back (row.min, row.max, interval, skew, false);
        }

        return ranges;
    }
} // namespace

// The table is made on the first call, and C++ lets only one thread do it while others wait. That
// call allocates memory and builds many strings, so it should happen before the audio thread needs
// the table. Afterwards the rows never change, and the reference can be kept.
const std::vector<ParamSpec>& specs()
{
    static const std::vector<ParamSpec> table = build();
    return table;
}

// `index` is not checked and has to be within 0 to numParams - 1. The first call builds the
// ranges, and the table too if necessary, with the same allocation cost as `specs`.
const juce::NormalisableRange<float>& getRange (int index)
{
    static const std::vector<juce::NormalisableRange<float>> ranges = buildRanges();
    return ranges[(size_t) index];
}

// Values are in the parameters' own units, not normalised: Size is 140 for milliseconds, and Key
// is 9 as a choice index stored in a float. The caller gets its own copy and may change it freely.
std::array<float, numParams> defaultValues()
{
    std::array<float, numParams> values {};
    for (int i = 0; i < numParams; ++i)
        values[(size_t) i] = specs()[(size_t) i].defaultValue;
    return values;
}
} // namespace vell::brisanca
