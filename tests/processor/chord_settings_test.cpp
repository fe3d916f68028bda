/*
 * Turns full arrays of parameter values into chord generator settings and checks the result field
 * by field, then checks how a style's own defaults are laid over such settings. The helper starts
 * from the parameter defaults, overrides a few rows and hands the whole array to settingsFrom. The
 * style test changes the returned settings by hand before it calls applyStyleDefaults, because
 * keepMood and keepMode decide there whether mode and moods are replaced. The last test takes the
 * rounding rule behind the choice parameters by itself.
 */
#include "processor/ChordSettings.h"

#include "padgen/Modes.h"
#include "padgen/Styles.h"

#include <gtest/gtest.h>

using vell::brisanca::P;

namespace
{
// The index is not checked against the array, so pass only P rows. If a row is listed twice, the
// later value wins.
padgen::Settings fromDefaultsWith (std::initializer_list<std::pair<int, float>> changes)
{
    auto values = vell::brisanca::defaultValues();
    for (const auto& [index, value] : changes)
        values[(size_t) index] = value;
    return vell::brisanca::settingsFrom (values);
}
} // namespace

TEST (ChordSettings, DefaultParameters)
{
    const auto s = fromDefaultsWith ({});
    EXPECT_EQ (s.key, 9);
    EXPECT_EQ (s.mode, 5);
    EXPECT_EQ (s.style, 1);
    EXPECT_EQ (s.octave, 4);
    EXPECT_EQ (s.voicing, padgen::openVoicing);
    EXPECT_EQ (s.size, 1);
    EXPECT_EQ (s.barsPerChord, 2.0);
    EXPECT_EQ (s.phrases, 1);
    EXPECT_EQ (s.bright, 0.5);
    EXPECT_EQ (s.borrow, 0.25);
    EXPECT_FALSE (s.strum || s.bass || s.melody);
    // Both flags come out of settingsFrom switched on, so a caller who wants the style to choose
    // mode and moods has to clear them.
    EXPECT_TRUE (s.keepMood && s.keepMode);
    EXPECT_EQ (s.repeats, 1);
    // Fields with no parameter keep their defaults.
    EXPECT_EQ (s.phraseMode, 3);
    EXPECT_EQ (s.tonicVariation, 1);
    EXPECT_EQ (s.warmth, 0.5);
    EXPECT_EQ (s.spread, 0.25);
    EXPECT_EQ (s.pedal, 0.0);
}

TEST (ChordSettings, ChoicesRoundHalvesToEvenAndClamp)
{
    // The pointer to member lets one loop check different int fields. Key 2.5 and 3.5 go to the
    // even neighbours 2 and 4, and 14 stops at 11, while octave passes 7 and -2 through. Count is
    // a choice, not a number of phrases: 0, 1 and 2 give 1, 2 and 4, so 1.5 rounds to choice 2 and
    // yields 4.
    const struct { int param; float value; int padgen::Settings::*field; int expected; } cases[] = {
        { P::player_key, 2.5f, &padgen::Settings::key, 2 },
        { P::player_key, 3.5f, &padgen::Settings::key, 4 },
        { P::player_key, 14.0f, &padgen::Settings::key, 11 },
        { P::player_scale, 20.0f, &padgen::Settings::mode, 14 },
        { P::player_scale, -3.0f, &padgen::Settings::mode, 0 },
        { P::player_scale, 0.5f, &padgen::Settings::mode, 0 },
        { P::chord_style, 40.0f, &padgen::Settings::style, 32 },
        { P::chord_style, 1.5f, &padgen::Settings::style, 2 },
        { P::player_octave, 7.0f, &padgen::Settings::octave, 7 },
        { P::player_octave, -2.0f, &padgen::Settings::octave, -2 },
        { P::chord_size, 9.0f, &padgen::Settings::size, 2 },
        { P::chord_count, 0.0f, &padgen::Settings::phrases, 1 },
        { P::chord_count, 1.0f, &padgen::Settings::phrases, 2 },
        { P::chord_count, 2.0f, &padgen::Settings::phrases, 4 },
        { P::chord_count, 0.5f, &padgen::Settings::phrases, 1 },
        { P::chord_count, 1.5f, &padgen::Settings::phrases, 4 },
        { P::chord_count, 7.0f, &padgen::Settings::phrases, 4 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (fromDefaultsWith ({ { c.param, c.value } }).*c.field, c.expected)
            << "parameter " << c.param << " = " << c.value;

    EXPECT_EQ (fromDefaultsWith ({ { P::chord_voicing, 4.5f } }).voicing, padgen::lowClusterVoicing);
    EXPECT_EQ (fromDefaultsWith ({ { P::chord_voicing, -1.0f } }).voicing, padgen::closeVoicing);

    const double bars[] = { 0.5, 1.0, 2.0, 4.0 };
    for (int choice = 0; choice < 4; ++choice)
        EXPECT_EQ (fromDefaultsWith ({ { P::chord_length, (float) choice } }).barsPerChord, bars[choice]);
    EXPECT_EQ (fromDefaultsWith ({ { P::chord_length, 10.0f } }).barsPerChord, 4.0);
}

TEST (ChordSettings, MoodsAndSwitches)
{
    // Switches do not use the half-to-even rule, which would turn 0.5 into 0: strum at 0.5 is on,
    // bass at 0.49 is off.
    const auto s = fromDefaultsWith ({ { P::chord_bright, 0.8f }, { P::chord_tension, 1.5f }, { P::chord_mystery, 0.3f },
                                       { P::chord_melancholy, 0.7f }, { P::chord_borrow, 0.9f },
                                       { P::chord_strum, 0.5f }, { P::chord_bass, 0.49f }, { P::chord_melody, 1.0f } });
    // Widened from float, neither rounded nor clamped.
    EXPECT_EQ (s.bright, (double) 0.8f);
    // The float nearest 0.8 lies slightly above the double 0.8, so this fails if the value is
    // tidied to decimals on the way.
    EXPECT_GT (s.bright, 0.8);
    EXPECT_EQ (s.tension, 1.5);
    EXPECT_EQ (s.mystery, (double) 0.3f);
    EXPECT_EQ (s.melancholy, (double) 0.7f);
    EXPECT_EQ (s.borrow, (double) 0.9f);
    EXPECT_TRUE (s.strum);
    EXPECT_FALSE (s.bass);
    EXPECT_TRUE (s.melody);
}

TEST (ChordSettings, StyleDefaults)
{
    // As the editor's style choice applies them: mode and moods follow the style.
    auto sunshine = fromDefaultsWith ({});
    sunshine.style = padgen::styleIndex ("sunshine");
    sunshine.keepMood = sunshine.keepMode = false;
    padgen::applyStyleDefaults (sunshine);
    EXPECT_EQ (sunshine.mode, 3);
    // An exact double 0.3 can't be a widened 0.3f, so the value comes from the style and not from
    // a parameter.
    EXPECT_EQ (sunshine.borrow, 0.3);
    EXPECT_EQ (sunshine.pedal, 0.2);
    EXPECT_EQ (sunshine.voicing, padgen::wideVoicing);
    EXPECT_EQ (sunshine.size, 2);
    EXPECT_EQ (sunshine.repeats, 1);
    EXPECT_TRUE (sunshine.holdTop);
    const std::array<double, 12> moods { 0.8, 0.75, 0.55, 0.7, 0.5, 0.1, 0.0, 0.5, 0.15, 0.1, 0.6, 0.35 };
    EXPECT_EQ (sunshine.moods(), moods);

    auto balanced = fromDefaultsWith ({ { P::chord_bright, 0.9f } });
    balanced.style = padgen::styleIndex ("balanced");
    balanced.keepMood = balanced.keepMode = false;
    padgen::applyStyleDefaults (balanced);
    EXPECT_EQ (balanced.mode, 5);
    EXPECT_EQ (balanced.borrow, 0.25);
    EXPECT_EQ (balanced.pedal, 0.1);
    EXPECT_EQ (balanced.voicing, padgen::openVoicing);
    // Clearing keepMood does not mean every mood is replaced: under this style bright stays at the
    // parameter's value.
    EXPECT_EQ (balanced.bright, (double) 0.9f);

    // Straight from settingsFrom the parameters' mode and moods win.
    auto kept = fromDefaultsWith ({ { P::player_scale, 7.0f }, { P::chord_style, 32.0f } });
    const auto before = kept;
    padgen::applyStyleDefaults (kept);
    EXPECT_EQ (kept.mode, 7);
    EXPECT_EQ (kept.moods(), before.moods());
    // The keep flags guard only mode and moods. Borrow still moves from its default 0.25 to the
    // style's 0.3, and pedal, voicing and holdTop follow the style too.
    EXPECT_EQ (kept.borrow, 0.3);
    EXPECT_EQ (kept.pedal, 0.2);
    EXPECT_EQ (kept.voicing, padgen::wideVoicing);
    EXPECT_TRUE (kept.holdTop);

    padgen::Settings bad;
    // One past 32, the highest style that settingsFrom lets through, so only settings filled in by
    // hand can get here.
    bad.style = 33;
    EXPECT_THROW (padgen::applyStyleDefaults (bad), std::out_of_range);
}

TEST (ChordSettings, RoundHalfEven)
{
    // Converting a double beyond int's range is undefined in C++, so huge inputs have to saturate
    // before the cast, and NaN needs a result of its own.
    const struct { double x; int expected; } cases[] = {
        { 0.5, 0 }, { 1.5, 2 }, { 2.5, 2 }, { -0.5, 0 }, { -1.5, -2 }, { -2.5, -2 },
        { 2.4999, 2 }, { 2.5001, 3 }, { -3.7, -4 }, { 1e300, INT_MAX }, { -1e300, INT_MIN },
    };
    for (const auto& c : cases)
        EXPECT_EQ (padgen::roundHalfEven (c.x), c.expected) << c.x;
    EXPECT_EQ (padgen::roundHalfEven (std::nan ("")), 0);
}
