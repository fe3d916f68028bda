/*
 * Checks the sums and captions behind the effect scope with fixed inputs, without drawing
 * anything. The functions keep no state between calls: smoothing takes the value shown before and
 * the new target and returns the next one, and the echo taps are written into the caller's array.
 * Many of the cases sit at a limit, where a value is held, capped or replaced by a floor, since
 * those limits keep the drawing in its frame.
 */
#include "ui/views/FxScope.h"
#include "ui/views/ScopeMaths.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vell::brisanca::ui;

TEST (ScopeMaths, BandBinsAt44k)
{
    struct Case
    {
        int band, first, last;
    };
    // The lowest bands are narrower than one bin, so 0, 1 and 2 share bin 1; bin 0, the constant
    // part of the signal, is left out.
    for (const auto c : { Case { 0, 1, 1 }, Case { 1, 1, 1 }, Case { 2, 1, 1 }, Case { 10, 4, 5 }, Case { 35, 314, 371 } })
    {
        const auto bins = scope::bandBins (c.band, 44100.0);
        EXPECT_EQ (bins.first, c.first) << c.band;
        EXPECT_EQ (bins.last, c.last) << c.band;
    }
    // At a low rate the top bands are held at the last bin below Nyquist.
    const auto top = scope::bandBins (35, 8000.0);
    // First and last meet at 511, so the band still holds one bin and is not an empty range.
    EXPECT_EQ (top.first, 511);
    EXPECT_EQ (top.last, 511);
}

TEST (ScopeMaths, LevelsAndSmoothing)
{
    EXPECT_NEAR (scope::bandLevel (256.0f), 0.0f, 1e-4f); // full scale after a Hann window
    // Silence has no finite level in dB, so the floor of -90 stands in. 1e-9 would come to about
    // -228 dB and is held there too.
    EXPECT_EQ (scope::bandLevel (0.0f), -90.0f);
    EXPECT_EQ (scope::bandLevel (1e-9f), -90.0f);
    EXPECT_EQ (scope::smoothBand (-90.0f, -6.0f), -6.0f); // rises at once
    EXPECT_NEAR (scope::smoothBand (-10.0f, -90.0f), -26.0f, 1e-4f); // falls by a fifth of the gap
}

TEST (ScopeMaths, WetCopyCount)
{
    // A thirtieth of a second of samples, held between 64 and 2048: 44100 / 30 = 1470, while
    // 192000 / 30 = 6400 is cut and 1000 / 30 = 33 is raised.
    EXPECT_EQ (scope::wetCopyCount (44100.0), 1470);
    EXPECT_EQ (scope::wetCopyCount (48000.0), 1600);
    EXPECT_EQ (scope::wetCopyCount (192000.0), 2048);
    EXPECT_EQ (scope::wetCopyCount (1000.0), 64);
}

TEST (ScopeMaths, GlueEstimate)
{
    // The output half the input at VOLUME 1: 6.02 dB taken away.
    EXPECT_NEAR (scope::glueReduction (-9.0f, -9.0f - 6.0206f, 1.0f), 6.0206f, 1e-3f);
    // VOLUME 0 counts as -60 dB, like VOLUME 0.001.
    EXPECT_NEAR (scope::glueReduction (-20.0f, -85.0f, 0.0f), 5.0f, 1e-4f);
    // VOLUME is taken out of the output before comparing: -85 - (-60) = -25, which is 5 dB under
    // the input's -20.
    EXPECT_EQ (scope::glueReduction (-20.0f, -85.0f, 0.0f), scope::glueReduction (-20.0f, -85.0f, 0.001f));
    EXPECT_EQ (scope::glueReduction (-71.0f, -90.0f, 1.0f), 0.0f); // input too quiet
    EXPECT_EQ (scope::glueReduction (0.0f, -60.0f, 1.0f), 24.0f);  // capped
    EXPECT_EQ (scope::glueReduction (-10.0f, 0.0f, 1.0f), 0.0f);   // never negative
    // Moves three tenths of the way to the target in one step.
    EXPECT_NEAR (scope::glueStep (0.0f, 10.0f), 3.0f, 1e-5f);
}

TEST (ScopeMaths, WaveGainAndEchoTaps)
{
    // Both results are 1 over the larger argument: 1 / 0.04 = 25 and 1 / 0.5 = 2.
    EXPECT_EQ (scope::waveGain (0.0f, 0.04f), 25.0f);
    EXPECT_EQ (scope::waveGain (0.02f, 0.5f), 2.0f);

    float gains[scope::maxEchoTaps] {};
    // The first tap counts even without feedback. At 0.5 the gains run 1, 1/2 and so on to 1/64,
    // which makes 7.
    EXPECT_EQ (scope::echoTapGains (0.0f, gains), 1);
    EXPECT_EQ (scope::echoTapGains (0.5f, gains), 7); // 1/128 is under 0.01
    // Above 1 the gains grow and never fall under the threshold, so the number of taps is what
    // ends the row.
    EXPECT_EQ (scope::echoTapGains (1.05f, gains), 10);
    EXPECT_GT (gains[9], 1.0f);
}

TEST (ScopeMaths, SpaceDecay)
{
    // The asked-for 20 s is cut to what the type allows; HALL shows it in full.
    EXPECT_EQ (scope::shownDecay (3, 20.0f), 6.0f);  // SPRING
    EXPECT_EQ (scope::shownDecay (1, 20.0f), 2.5f);  // ROOM
    EXPECT_EQ (scope::shownDecay (0, 20.0f), 20.0f); // HALL
    EXPECT_EQ (scope::decayLevel (0.0f, 2.0f), 1.0f);
    // The level falls in a straight line, 1 - 1 / 2 = 0.5, and stays at 0 once the decay is over.
    EXPECT_NEAR (scope::decayLevel (1.0f, 2.0f), 0.5f, 1e-6f);
    EXPECT_EQ (scope::decayLevel (3.0f, 2.0f), 0.0f);
    EXPECT_EQ (scope::reflectionCount (1, 1.0f), 7);
    EXPECT_EQ (scope::reflectionCount (2, 0.0f), 22);
    EXPECT_EQ (scope::reflectionCount (0, 0.5f), 9);
}

TEST (ScopeMaths, Captions)
{
    struct Case
    {
        juce::String text, expected;
    };
    // The times follow from the tempo: a dotted quarter at 120 BPM is 0.5 * 1.5 = 0.75 s, and a
    // bar of four beats at 60 BPM is 4 s. OFF is tested before the mix, so an effect that is off
    // with mix 0 reads OFF, not SILENT. An effect index outside the table gives an empty text, and
    // a tilt as close to the middle as 0.52 still reads FLAT.
    const Case cases[] {
        { FxScope::describe (0), "EMPTY: PICK AN EFFECT" },
        { FxScope::describe (15), "LEFT LOW, RIGHT HIGH" },
        { FxScope::describe (16), "" },
        { FxScope::describe (-1), "" },
        { scope::echoCaption (0, 6, 120.0f, 0.4f, true), "TAPE  1/4D = 0.75 S" },
        { scope::echoCaption (3, 8, 60.0f, 1.0f, true), "REVERSE  1 BAR = 4.00 S" },
        { scope::echoCaption (0, 6, 120.0f, 0.0f, true), "ECHO SILENT (MIX 0)" },
        { scope::echoCaption (0, 6, 120.0f, 0.4f, false), "ECHO OFF" },
        { scope::echoCaption (0, 6, 120.0f, 0.0f, false), "ECHO OFF" },
        { scope::spaceCaption (3, scope::shownDecay (3, 20.0f), 0.5f, true), "SPRING  DECAY 6.0 S" },
        { scope::spaceCaption (1, scope::shownDecay (1, 20.0f), 0.5f, true), "ROOM  DECAY 2.5 S" },
        { scope::spaceCaption (0, 3.0f, 0.0f, true), "SPACE SILENT (MIX 0)" },
        { scope::spaceCaption (0, 3.0f, 0.5f, false), "SPACE OFF" },
        { scope::tiltCaption (0.5f), "TILT: FLAT" },
        { scope::tiltCaption (0.52f), "TILT: FLAT" },
        { scope::tiltCaption (0.6f), "TILT: BRIGHTER" },
        { scope::tiltCaption (0.4f), "TILT: DARKER" },
        { scope::vocoderLowLabel (20), "100 HZ" },
        { scope::vocoderHighLabel (20), "8.0 KHZ" },
        { scope::vocoderCaption (0.5f, true, 0, 0), "YOUR INPUT SPEAKS THROUGH THE GRAINS" },
        { scope::vocoderCaption (0.5f, true, 1, 7), "THE SOUND SPEAKS THROUGH A WHISPER" },
        // The caption agrees with the ON switch: on at mix 0 is silent, not off.
        { scope::vocoderCaption (0.0f, true, 1, 1), "VOCODER SILENT (MIX 0)" },
        { scope::vocoderCaption (0.5f, false, 0, 0), "VOCODER OFF" },
        { scope::vocoderCaption (0.0f, false, 0, 0), "VOCODER OFF" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.text, c.expected);
}
