// The take bar: its geometry and picture maths, DEL arming on the bar's clock,
// TAKE with the SHORE source, the level history, the picture and the drag.
#include "engine/BrisancaEngine.h"
#include "shore/StoneColours.h"
#include "shore/TakeBar.h"
#include "shore/TakeBarLayout.h"
#include "tests/EditorTestKit.h"
#include "tests/RepaintRecorder.h"
#include "tests/SoundFixtures.h"
#include "tests/TakeFixture.h"
#include "ui/kit/Skin.h"
#include "ui/views/Aurora.h"

#include <gtest/gtest.h>

using namespace vell::brisanca;
using namespace vell::brisanca::ui;
using vell::testkit::TakeFixture;
using vell::testkit::toneBetweenSilences;
using Source = VellBrisancaProcessor::TakeSource;
using Mark = VellBrisancaProcessor::HuellaMark;

TEST (TakeBarGeometry, ControlsOfTheEditorsBar)
{
    // The controls keep 6 px from the edges, so 54 px of height leave 42. The wave takes the width
    // the buttons do not use, 578 - 407 = 171 px, and ends at 400, 6 px before DEL.
    const auto l = takeBarLayout (578, 54);
    struct Case
    {
        const char* name;
        juce::Rectangle<int> got, want;
    };
    const Case cases[] = {
        { "TAKE", l.take, { 6, 6, 64, 42 } },     { "INPUT", l.input, { 77, 6, 47, 42 } },
        { "SHORE", l.shore, { 126, 6, 47, 42 } }, { "OUT", l.out, { 175, 6, 47, 42 } },
        { "wave", l.wave, { 229, 6, 171, 42 } },  { "DEL", l.del, { 406, 6, 50, 42 } },
        { "USE", l.use, { 460, 6, 48, 42 } },     { "REPLAY", l.replay, { 512, 6, 60, 42 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.got, c.want) << c.name;

    // A bar too small for its controls gives each what is left, never less than nothing.
    const auto tiny = takeBarLayout (40, 8);
    EXPECT_EQ (tiny.take, juce::Rectangle<int> (6, 6, 28, 0));
    EXPECT_EQ (tiny.wave.getWidth(), 0);
    EXPECT_GE (tiny.input.getWidth(), 0);
}

TEST (TakeBarGeometry, BarAndHistoryCountsFollowThePictureWidth)
{
    // One bar takes 2 px, rounded down, with at least 8 bars: 17 / 2 = 8, 18 / 2 = 9, 171 / 2 =
    // 85.
    const std::pair<int, int> bars[] = { { 0, 8 }, { 16, 8 }, { 17, 8 }, { 18, 9 }, { 171, 85 } };
    for (auto [width, want] : bars)
        EXPECT_EQ (overviewBarCount (width), want) << width;

    // The same halving with a floor of 40 values: 81 / 2 = 40 and 100 / 2 = 50, while a width of 0
    // still gives 40.
    const std::pair<int, int> history[] = { { 0, 40 }, { 60, 40 }, { 81, 40 }, { 100, 50 }, { 171, 85 } };
    for (auto [width, want] : history)
        EXPECT_EQ (levelHistoryLength (width), want) << width;
}

TEST (TakeBarGeometry, OverviewPeaksOfALongHighRateTakeReachTheLastSample)
{
    // 60 s at 192 kHz in 250 bars: L x k passes the int range.
    std::vector<float> samples ((size_t) 60 * 192000, 0.0f);
    // The one sample that is not silent is the very last, so a range that ends short of the take's
    // end would leave bar 249 at 0. It is negative to show that a peak is a magnitude.
    samples.back() = -0.75f;
    // The take has 11,520,000 samples; times 249 that is 2,868,480,000, above the int limit of
    // 2,147,483,647. The bounds of the bars therefore need 64-bit arithmetic.
    const auto peaks = overviewPeaks (samples.data(), (std::int64_t) samples.size(), 250);
    ASSERT_EQ (peaks.size(), 250);
    EXPECT_FLOAT_EQ (peaks[249], 0.75f);
    for (int k = 0; k < 249; ++k)
        ASSERT_EQ (peaks[k], 0.0f) << k;

    // More bars than samples: the empty ranges read 0.
    const float few[] = { 0.5f, -0.25f };
    // Bar k runs from 2k / 8 to 2(k + 1) / 8 in whole samples. Bar 0 is 0 to 0 and empty, bar 3 is
    // 0 to 1 and holds 0.5, bar 7 is 1 to 2 and holds -0.25, read as 0.25.
    const auto sparse = overviewPeaks (few, 2, 8);
    EXPECT_EQ (sparse.size(), 8);
    EXPECT_EQ (sparse[0], 0.0f);
    EXPECT_EQ (sparse[3], 0.5f);
    EXPECT_EQ (sparse[7], 0.25f);
}

TEST (TakeBarGeometry, OverviewColoursFollowTheMarksByPath)
{
    const auto frost = fjord().frost;
    juce::Array<Shore::Stone> stones;
    // The last three values are x, y and type. Only x and the type matter for the colours: the
    // type picks a table colour, and a stone of type 0 is coloured by its x.
    stones.add ({ "/s/Kick.wav", 0, 0, 1, 0.3f, 0.5f, 1 });
    stones.add ({ "/s/pad.wav", 0, 0, 1, 0.6f, 0.5f, 11 });
    stones.add ({ "/s/odd.wav", 0, 0, 1, 0.4f, 0.5f, 0 });

    struct Case
    {
        const char* name;
        std::vector<Mark> marks;
        std::vector<juce::Colour> want; // 4 bars of 2000 samples
    };
    const auto kick = typeColour (1), pad = typeColour (11);
    const Case cases[] = {
        { "no marks: all frost", {}, { frost, frost, frost, frost } },
        { "bars before the second mark take the first mark's colour",
          { { 600, 0, "/S/KICK.WAV" }, { 1000, 1, "/s/pad.wav" } },
          { kick, kick, pad, pad } },
        { "a mark whose stone is gone keeps the source colour",
          { { 0, 0, "/s/gone.wav" }, { 1500, 1, "/s/pad.wav" } },
          { frost, frost, frost, pad } },
        { "untyped stones take the ramp without the step to frost",
          { { 0, 2, "/s/odd.wav" } },
          { auroraRamp (0.75 * 0.4f), auroraRamp (0.75 * 0.4f), auroraRamp (0.75 * 0.4f), auroraRamp (0.75 * 0.4f) } },
    };
    for (const auto& c : cases)
    {
        // 2000 samples in 4 bars make bars that start at 0, 500, 1000 and 1500. In the second case
        // the first mark lies at 600, so bars 0 and 1 begin before it and still take its colour,
        // and the mark at 1000 takes over exactly at bar 2. Capitals in the mark's path do not
        // matter.
        const auto got = overviewColours (c.marks, stones, 2000, 4, frost);
        ASSERT_EQ (got.size(), 4) << c.name;
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ (got[k], c.want[(size_t) k]) << c.name << ", bar " << k;
    }
}

TEST (TakeBarGeometry, DelConfirmsOnlyAnArmedPressWithinThreeSeconds)
{
    struct Case
    {
        double now, armed;
        bool confirms;
    };
    // An armed time of 0 means not armed, whatever the clock says. The window includes its end:
    // 4500 - 1500 = 3000 ms confirms, 4500.1 does not.
    const Case cases[] = {
        { 1000.0, 0.0, false }, // not armed, though the clock is young
        { 0.0, 0.0, false },    { 4000.0, 1500.0, true }, { 4500.0, 1500.0, true },
        { 4500.1, 1500.0, false }, { 5000.0, 1500.0, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (delConfirms (c.now, c.armed), c.confirms) << c.now << " " << c.armed;
}

TEST (StoneColours, TypesTableAndUntypedStones)
{
    Shore::Stone stone;
    // x matters for type 0 alone: 0.75 * 0.4 = 0.3 on the aurora ramp, then a fifth of the way to
    // frost.
    stone.x = 0.4f;
    struct Case
    {
        int type;
        juce::Colour want;
    };
    // Types 1 to 15 have table colours. 16 and -1 lie outside and must fall back to one grey
    // instead of indexing past the table.
    const Case cases[] = {
        { 1, juce::Colour (0xffe55c2b) },  { 11, juce::Colour (0xffa58fe0) }, { 15, juce::Colour (0xff8f9b86) },
        { 16, juce::Colour (0xff57564f) }, { -1, juce::Colour (0xff57564f) },
        { 0, auroraRamp (0.3).interpolatedWith (fjord().frost, 0.2f) },
    };
    for (const auto& c : cases)
    {
        stone.type = c.type;
        EXPECT_EQ (stoneColour (stone), c.want) << c.type;
    }
}

namespace
{
// Holds a bar at the editor's size with a clock the test moves by hand, so waits of seconds cost
// no real time. f is declared before bar because the bar refers to its processor: members are
// built in this order and destroyed in reverse, so the processor outlives the bar.
struct BarFixture
{
    BarFixture()
    {
        bar.setBounds (0, 0, 578, 54);
        bar.setVisible (true);
        // The lambda reads nowMs through this, so later changes to nowMs take effect at once, and
        // the fixture must not be copied or moved.
        bar.clock = [this] { return nowMs; };
    }

    void keepInputTake()
    {
        f.finishCapture (Source::input, toneBetweenSilences (100, 4800));
        // finishCapture only sets up a finished recording; the processor's tick turns it into
        // lastTake. A failed ASSERT leaves this helper but not the test that called it.
        f.p.tick();
        ASSERT_NE (f.p.lastTake, nullptr);
    }

    TakeFixture f;
    TakeBar bar { f.p };
    double nowMs = 1000.0;
};

// Calls paint directly on a cleared image, with no window needed. Painting is not free of side
// effects: it also updates dragArmed from whether the take's file exists, which several tests rely
// on.
juce::Image paintBar (TakeBar& bar)
{
    juce::Image image (juce::Image::ARGB, bar.getWidth(), bar.getHeight(), true);
    juce::Graphics g (image);
    bar.paint (g);
    return image;
}
} // namespace

TEST (TakeBar, DelArmsConfirmsWithinThreeSecondsAndFallsBackAfter)
{
    BarFixture b;
    b.keepInputTake();
    ASSERT_TRUE (b.f.p.lastTake->file.existsAsFile());

    // The first press arms even with a clock under 3 s.
    b.bar.delButton.onClick();
    EXPECT_EQ (b.bar.delButton.getButtonText(), "SURE?");
    EXPECT_NE (b.f.p.lastTake, nullptr);
    b.bar.timerCallback();
    EXPECT_TRUE (b.bar.delButton.getToggleState());

    // 3.5 s later the arming has lapsed: the press arms again.
    b.nowMs += 3500.0;
    b.bar.delButton.onClick();
    EXPECT_EQ (b.bar.delButton.getButtonText(), "SURE?");
    EXPECT_NE (b.f.p.lastTake, nullptr);

    b.nowMs += 2000.0;
    b.bar.delButton.onClick();
    EXPECT_EQ (b.f.p.lastTake, nullptr);
    EXPECT_EQ (b.bar.delButton.getButtonText(), "DEL");
    EXPECT_EQ (b.bar.delArmedMs, 0.0);

    // An armed DEL left alone returns to plain at the tick after 3 s.
    b.keepInputTake();
    b.bar.delButton.onClick();
    b.nowMs += 3001.0;
    // Here no press follows, so the tick has to notice the lapse itself: armed at 6500, now 9501.
    b.bar.timerCallback();
    EXPECT_EQ (b.bar.delButton.getButtonText(), "DEL");
    EXPECT_FALSE (b.bar.delButton.getToggleState());
}

TEST (TakeBar, DelOfATakeNoFileHoldsWarnsAtSureAndItsTooltipPromisesNoTrash)
{
    BarFixture b;
    b.keepInputTake();
    // The tooltip is brought up to date by the tick, which looks at whether the take's file
    // exists, so a tick must come before each look at it.
    b.bar.timerCallback();
    EXPECT_TRUE (b.bar.delButton.getTooltip().contains ("Trash"));

    // The take's file is gone: only memory holds it.
    b.f.p.lastTake->file.deleteFile();
    b.bar.timerCallback();
    EXPECT_FALSE (b.bar.delButton.getTooltip().containsIgnoreCase ("trash")) << b.bar.delButton.getTooltip();
    EXPECT_TRUE (b.bar.delButton.getTooltip().contains ("nothing can put it back"));

    b.bar.delButton.onClick();
    EXPECT_EQ (b.bar.delButton.getButtonText(), "SURE?");
    EXPECT_TRUE (b.f.lastStatus().endsWith ("IS NOT SAVED: DEL AGAIN LOSES IT, NOTHING CAN PUT IT BACK")) << b.f.lastStatus();
    // The clock has not moved since the first press. An elapsed time of 0 ms is within the window,
    // so this press confirms.
    b.bar.delButton.onClick();
    EXPECT_EQ (b.f.p.lastTake, nullptr);
    EXPECT_TRUE (b.f.lastStatus().contains ("DELETED: IT WAS NOT SAVED, NOTHING CAN PUT IT BACK")) << b.f.lastStatus();
}

TEST (TakeBar, TakeOnShoreCallsOnShoreTakeOnceAndShowsItsTime)
{
    BarFixture b;
    int shoreTakes = 0;
    b.bar.onShoreTake = [&] { ++shoreTakes; };
    b.f.p.takeSource = Source::shore;

    b.bar.takeButton.onClick();
    ASSERT_TRUE (b.f.p.takeRuns());
    EXPECT_EQ (shoreTakes, 1);

    // The time shown is samples written divided by the sample rate, here 1.5 s. The count is
    // stored by hand, as no audio runs in this test.
    b.f.p.engine.shoreTakeWritten.store ((int) (1.5 * b.f.p.engine.sampleRate));
    b.bar.timerCallback();
    EXPECT_EQ (b.bar.takeButton.getButtonText(), juce::String (juce::CharPointer_UTF8 ("\xe2\x97\x8f 1.5 S")));
    EXPECT_TRUE (b.bar.takeButton.getToggleState());
    // The source is locked while a take runs.
    EXPECT_FALSE (b.bar.inputButton.isEnabled());

    // Waiting for the bar takes precedence over the time: the 1.5 s written above are still
    // stored, yet the button says WAIT.
    b.f.p.engine.takeWaitsForBar.store (true);
    b.bar.timerCallback();
    EXPECT_EQ (b.bar.takeButton.getButtonText(), "WAIT");
    b.f.p.engine.takeWaitsForBar.store (false);

    b.bar.takeButton.onClick();
    EXPECT_EQ (shoreTakes, 1) << "stopping is not a new SHORE take";
}

TEST (TakeBar, LevelHistoryKeepsHalfThePictureWidth)
{
    struct Case
    {
        int barWidth, want;
    };
    // The picture is the bar's width less 407 px of controls.
    const Case cases[] = { { 507, 50 }, { 467, 40 } };
    // 507 - 407 = 100 px give 50 levels; 467 - 407 = 60 px would give 30, but the floor of 40
    // applies. 120 ticks exceed both limits, so the test also shows that old levels are dropped.
    for (const auto& c : cases)
    {
        BarFixture b;
        b.bar.setSize (c.barWidth, 54);
        b.f.p.takeSource = Source::out;
        b.f.p.engine.outTakeState.store (CaptureState::recording);
        for (int i = 0; i < 120; ++i)
            b.bar.timerCallback();
        EXPECT_EQ (b.bar.levels.size(), c.want) << c.barWidth;
        // The recording state was set by hand, so it is put back before the fixture is torn down.
        b.f.p.engine.outTakeState.store (CaptureState::idle);
    }
}

TEST (TakeBar, PictureShowsTheTakeAndOnlyASavedTakeCanBeDragged)
{
    BarFixture b;
    const auto& f = fjord();
    const int midY = 6 + 15 + (42 - 17) / 2;

    // Empty: a flat well line across the middle and no drag.
    auto image = paintBar (b.bar);
    EXPECT_EQ (image.getPixelAt (300, (int) std::floor (6 + 15 + 0.5 * 25)), f.well);
    EXPECT_FALSE (b.bar.dragArmed);

    // A saved INPUT take: amber bars, draggable.
    b.keepInputTake();
    b.bar.timerCallback();
    // 171 px of wave at 2 px a bar give 85 bars.
    EXPECT_EQ (b.bar.overview.size(), 85);
    image = paintBar (b.bar);
    EXPECT_TRUE (b.bar.dragArmed);
    // 229 is the left edge of the wave, so this looks at its middle. Comparing red with blue tests
    // the hue alone and does not depend on the exact shade.
    const auto bar = image.getPixelAt (229 + 85, midY);
    EXPECT_GT (bar.getRed(), bar.getBlue()) << "amber for a take from input";

    // The same take without its file shows its picture but is not draggable.
    b.f.p.lastTake->file.deleteFile();
    // lastTake still holds the sound, so the picture stays, but painting finds no file to hand
    // over and disarms the drag.
    paintBar (b.bar);
    EXPECT_FALSE (b.bar.dragArmed);
}

TEST (TakeBar, DragInTheEditorIsATakeDrag)
{
    vell::testkit::EditorRig rig;
    auto& editor = *rig.editor;
    auto& bar = editor.takeBar;
    juce::AudioBuffer<float> tone (1, 4800);
    for (int i = 0; i < tone.getNumSamples(); ++i)
        tone.setSample (0, i, 0.5f * std::sin (0.05f * (float) i));
    // The take is written to a file and read back because a take without a file on disk cannot be
    // dragged.
    rig.processor.lastTake =
        loadRoot (vell::testkit::writeSoundFile (vell::testkit::fixtureFolder ("takes").getChildFile ("take.wav"), tone, 48000.0));
    ASSERT_NE (rig.processor.lastTake, nullptr);

    editor.setVisible (true);
    // A peer exists only once the editor is on the desktop, and the mouse events below are sent
    // through it.
    editor.addToDesktop (0);
    auto* peer = editor.getPeer();
    ASSERT_NE (peer, nullptr);
    // The order matters: the tick builds the overview of the new take, then painting it arms the
    // drag.
    bar.timerCallback();
    juce::Image image (juce::Image::ARGB, bar.getWidth(), bar.getHeight(), true);
    juce::Graphics g (image);
    bar.paint (g);
    ASSERT_TRUE (bar.dragArmed);

    // A real press and drag through the window, as the mouse would make them.
    const auto send = [&] (float barX, juce::ModifierKeys mods)
    {
        // The peer expects positions in the editor's coordinates, while the test thinks in those
        // of the bar.
        const auto at = editor.getLocalPoint (&bar, juce::Point<float> (barX, 30.0f));
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods, 1.0f, 0.0f,
                                juce::Time::currentTimeMillis());
    };
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    // The first event with the left button down is the press at x = 300; later ones with it still
    // down are drags. The distance has to exceed 6 px, so 306 does not start one and 307 does.
    send (300.0f, left);
    send (306.0f, left);
    EXPECT_FALSE (editor.isDragAndDropActive()) << "6 px is not yet a drag";
    send (307.0f, left);
    EXPECT_TRUE (editor.isDragAndDropActive());
    EXPECT_EQ (editor.getCurrentDragDescription().toString(), "take");
    EXPECT_FALSE (bar.dragArmed) << "one drag per press";
    // No buttons means release. It ends the drag before the editor goes away, and since JUCE's
    // mouse source is shared by the whole process, a held button would carry over into later
    // tests.
    send (307.0f, {});
}

TEST (TakeBar, AShoreTakesPictureTakesItsStonesColoursFromTheShore)
{
    BarFixture b;
    auto& p = b.f.p;
    {
        // The lock guards shore.stones, which other threads may use; it is released before the
        // tick below.
        const juce::ScopedLock sl (p.shore.lock);
        p.shore.stones.add ({ "/s/Kick.wav", 0, 0, 1, 0.3f, 0.5f, 1 });
    }
    p.lastTake = testkit::makeTone (0.5, 48000.0);
    p.takeFrom = Source::shore;
    p.takeMarks = { { 4000, 0, "/S/KICK.WAV" } };
    // The version tells the bar that the take or its marks have changed; the colours are worked
    // out again at the next tick.
    ++p.takeVersion;
    b.bar.timerCallback();

    ASSERT_EQ (b.bar.overviewColours.size(), 85);
    for (const auto& colour : b.bar.overviewColours)
        ASSERT_EQ (colour, typeColour (1)) << "before and after its mark, the one stone's colour";
    EXPECT_TRUE (b.bar.replayButton.isEnabled());

    // Without marks the picture is frost, and REPLAY has nothing to retrace.
    p.takeMarks.clear();
    ++p.takeVersion;
    b.bar.timerCallback();
    for (const auto& colour : b.bar.overviewColours)
        ASSERT_EQ (colour, fjord().frost);
    EXPECT_FALSE (b.bar.replayButton.isEnabled());

    const auto image = paintBar (b.bar);
    // The middle of the wave: x = 229 + 85 and row 33, below the 15 px line of text.
    const auto bar = image.getPixelAt (229 + 85, 6 + 15 + 12);
    EXPECT_GT (bar.getBrightness(), 0.5f) << "a frost bar is drawn across the middle";
}

TEST (TakeBar, ThePictureIsDrawnAnewWhileATakeRunsAndWhenTheTakeChanges)
{
    BarFixture b;
    vell::testkit::RepaintRecorder repaints (b.bar);
    // Clears what was recorded before, so the result covers this one tick, and counts only
    // repaints that touch the wave.
    const auto tick = [&]
    {
        repaints.clear();
        b.bar.timerCallback();
        return repaints.anyWithin (b.bar.waveArea);
    };
    // The first tick brings a new bar up to date and may repaint, so its result is not checked.
    tick();
    EXPECT_FALSE (tick()) << "no take";

    b.f.p.takeSource = Source::out;
    b.f.p.engine.outTakeState.store (CaptureState::recording);
    EXPECT_TRUE (tick());
    EXPECT_TRUE (tick()) << "the level moves on every tick";
    b.f.p.engine.outTakeState.store (CaptureState::idle);
    // The picture must be drawn once more after the take stops, or the last running picture would
    // stay; the tick after that is quiet again.
    EXPECT_TRUE (tick()) << "it ended";
    EXPECT_FALSE (tick());

    b.keepInputTake();
    EXPECT_TRUE (tick()) << "a new take";
    EXPECT_FALSE (tick());
}

TEST (TakeBar, EachPressMayDragTheSavedTakeOnce)
{
    BarFixture b;
    b.keepInputTake();
    b.bar.timerCallback();
    // Stands for a drag already made, which uses up the arming. The press must arm again by
    // itself, as nothing is painted in between.
    b.bar.dragArmed = false; // a drag of the last press
    b.bar.mouseDown (vell::testkit::mouseAt (b.bar, { 300.0f, 30.0f }, vell::testkit::leftClick));
    EXPECT_TRUE (b.bar.dragArmed);

    b.f.p.lastTake->file.deleteFile();
    // The press checks the disk anew, so a file that vanished after the last paint is noticed
    // here.
    b.bar.mouseDown (vell::testkit::mouseAt (b.bar, { 300.0f, 30.0f }, vell::testkit::leftClick));
    EXPECT_FALSE (b.bar.dragArmed) << "its file is gone";
}

TEST (TakeBar, AnInputTakeSaysListeningUntilSoundArrivesThenRecording)
{
    // "TAKE INPUT  LISTENING" while armed, "TAKE INPUT  RECORDING" once sound
    // arrived, as the wall says "LAYING DOWN" then.
    BarFixture b;
    b.f.p.takeSource = Source::input;
    const auto line = [&] (int state)
    {
        b.f.p.engine.inputTakeState.store (state);
        // Only the top 15 px, the line of text, are compared, so a change in the picture below
        // cannot make the test pass.
        return paintBar (b.bar).getClippedImage (b.bar.waveArea.withHeight (15));
    };
    const auto armed = line (InputTakeState::armed), recording = line (InputTakeState::recording);
    int differing = 0;
    for (int y = 0; y < armed.getHeight(); ++y)
        for (int x = 0; x < armed.getWidth(); ++x)
            differing += armed.getPixelAt (x, y) != recording.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (differing, 20);
}

TEST (TakeBar, AnInputTakeWithNothingToHearSaysWhereToChooseOne)
{
    BarFixture b;
    juce::String where = "CHOOSE ONE IN VOC > AUDIO IN";
    juce::StringArray posted;
    // An empty answer means that an input is there; any other text says where to choose one. The
    // lambda reads where by reference, so the test switches between the two by changing the
    // string.
    b.bar.missingInput = [&] { return where; };
    b.bar.onStatus = [&] (const juce::String& text) { posted.add (text); };

    // Lit pixels in the last quarter of the picture's line of text, which
    // "TAKE INPUT  LISTENING" leaves dark.
    auto lineEnd = [&] {
        const auto image = paintBar (b.bar);
        const auto& A = b.bar.waveArea;
        int lit = 0;
        for (int y = A.getY(); y < A.getY() + 15; ++y)
            for (int x = A.getRight() - A.getWidth() / 4; x < A.getRight(); ++x)
                lit += image.getPixelAt (x, y).getBrightness() > 0.3f ? 1 : 0;
        return lit;
    };

    b.f.p.takeSource = Source::input;
    b.bar.takeButton.onClick();
    ASSERT_TRUE (b.f.p.takeRuns());
    b.bar.timerCallback();
    // Two ticks find the same missing input, but one line is posted, so the bar has to remember
    // that it said so.
    b.bar.timerCallback();
    EXPECT_EQ (posted, juce::StringArray ("TAKE INPUT  |  NO INPUT: CHOOSE ONE IN VOC > AUDIO IN")) << "said once";
    EXPECT_GT (lineEnd(), 20) << "NO INPUT: and where";

    // An input chosen while the take listens: it listens.
    where.clear();
    // This tick asks missingInput again while the take keeps running, so the warning goes without
    // a restart.
    b.bar.timerCallback();
    EXPECT_EQ (lineEnd(), 0) << "LISTENING";
    EXPECT_EQ (posted.size(), 1);

    // The other sources need no input.
    b.bar.takeButton.onClick();
    where = "CHOOSE ONE IN VOC > AUDIO IN";
    // The input is missing again, so silence here is due to the source. Each round starts a take,
    // ticks once and stops it, so the next begins with none running.
    for (const int source : { (int) Source::shore, (int) Source::out })
    {
        b.f.p.takeSource = source;
        b.bar.takeButton.onClick();
        b.bar.timerCallback();
        EXPECT_EQ (posted.size(), 1) << source;
        b.bar.takeButton.onClick();
    }
}
