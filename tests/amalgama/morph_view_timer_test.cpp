// The AMALGAMA view's timer: the eased point, the sparks from the grain queue,
// the output level, and which pictures a tick rebuilds.

#include "engine/BrisancaEngine.h"
#include "tests/MorphViewTestKit.h"

#include <gtest/gtest.h>

using namespace vell::brisanca;
using vell::testkit::analysedTone;
using vell::testkit::MorphRig;
using Spark = ui::MorphView::Spark;

namespace
{
// Plays a note for a while so the engine queues grain events.
void playGrains (VellBrisancaProcessor& p)
{
    p.prepareToPlay (44100.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    for (int i = 0; i < 40; ++i)
    {
        p.processBlock (buffer, midi);
        midi.clear();
    }
}

bool cleared (const juce::Image& image)
{
    return image.isNull() || vell::testkit::blank (image);
}
} // namespace

TEST (MorphViewTimer, PointEasesAcrossTheCircleIn19Ticks)
{
    MorphRig rig;
    rig.fillTones (2);
    rig.processor.morphPoint = { 0.0f, 0.82f }; // 1.64 from A's anchor, where the shown point starts
    int ticks = 0;
    while (rig.view.shownPoint.getDistanceFrom (rig.processor.morphPoint) > 0.002f && ticks < 100)
    {
        rig.ticks (1);
        ++ticks;
    }
    EXPECT_EQ (ticks, 19);

    // There it stops, short of the point (it is not snapped on).
    const auto stopped = rig.view.shownPoint;
    rig.ticks (3);
    EXPECT_EQ (rig.view.shownPoint, stopped);
    EXPECT_NE (stopped, rig.processor.morphPoint);
}

TEST (MorphViewTimer, SparksAgeAndAreCapped)
{
    std::vector<GrainEvent> events (512, GrainEvent { 0.25f, 12.0f, 0.0f, 0.5f });
    juce::Array<Spark> sparks;
    ui::MorphView::collectSparks (sparks, events.data(), 512);
    ASSERT_EQ (sparks.size(), 400); // 112 dropped
    EXPECT_EQ (sparks[0].position, 0.25f);
    EXPECT_EQ (sparks[0].pitch, 12.0f);
    EXPECT_EQ (sparks[0].gain, 0.5f);
    EXPECT_EQ (sparks[0].age, 0.0f);

    // Older than 0.9 s they go, the rest keep their order.
    sparks.clearQuick();
    for (float age : { 0.1f, 0.88f, 0.5f, 0.95f })
        sparks.add ({ age, 0.0f, 0.0f, age });
    ui::MorphView::collectSparks (sparks, nullptr, 0);
    ASSERT_EQ (sparks.size(), 2);
    EXPECT_EQ (sparks[0].position, 0.1f);
    EXPECT_EQ (sparks[1].position, 0.5f);
    EXPECT_NEAR (sparks[0].age, 0.1f + 1.0f / 30.0f, 1e-6);
}

TEST (MorphViewTimer, HiddenViewLeavesTheGrainQueueAndLevel)
{
    MorphRig rig;
    rig.processor.applyRoot (analysedTone (220.0, "rain", 2.0));
    playGrains (rig.processor);
    rig.processor.engine.outputLevel.store (0.7f);

    rig.view.setVisible (false);
    rig.ticks (2);
    EXPECT_TRUE (rig.view.sparks.isEmpty());
    EXPECT_EQ (rig.view.shownLevel, 0.0f);

    rig.view.setVisible (true);
    rig.ticks (1);
    EXPECT_FALSE (rig.view.sparks.isEmpty());
    EXPECT_EQ (rig.view.shownLevel, 0.7f);
    rig.processor.engine.outputLevel.store (0.0f);
    rig.ticks (1);
    EXPECT_FLOAT_EQ (rig.view.shownLevel, 0.7f * 0.85f);

    rig.view.setVisible (false);
    rig.ticks (5);
    EXPECT_FLOAT_EQ (rig.view.shownLevel, 0.7f * 0.85f); // frozen while hidden
}

TEST (MorphViewTimer, WhatATickRebuilds)
{
    MorphRig rig;
    rig.fillTones (2);
    rig.processor.morphPoint = morphRestPoint; // no easing: only changes rebuild
    rig.ticks (1);
    const auto laneA = rig.view.laneImages[0], laneB = rig.view.laneImages[1];
    auto preview = rig.view.previewImage;
    ASSERT_TRUE (laneB.isValid());
    EXPECT_FALSE (cleared (laneB));

    // Nothing changed: nothing rebuilt.
    rig.ticks (1);
    EXPECT_EQ (rig.view.previewImage, preview);

    // A region or a mode: a new preview, the same lane pictures.
    for (const auto change : { +[] (VellBrisancaProcessor& p) { p.morphRegions[1] = { 0.2f, 0.5f }; },
                               +[] (VellBrisancaProcessor& p) { p.morphMode = MorphMode::cross; } })
    {
        change (rig.processor);
        ++rig.processor.morphVersion;
        rig.ticks (1);
        EXPECT_NE (rig.view.previewImage, preview);
        EXPECT_EQ (rig.view.laneImages[0], laneA);
        EXPECT_EQ (rig.view.laneImages[1], laneB);
        preview = rig.view.previewImage;
    }

    // A new sound object of the same file rebuilds that lane only.
    rig.processor.morphSlots[1] = std::make_shared<RootSample> (*rig.processor.morphSlots[1]);
    ++rig.processor.morphVersion;
    rig.ticks (1);
    EXPECT_NE (rig.view.laneImages[1], laneB);
    EXPECT_EQ (rig.view.laneImages[0], laneA);
    EXPECT_EQ (rig.view.imageSounds[1], rig.processor.morphSlots[1]);

    // A slot emptied gets a cleared picture.
    rig.processor.morphSlots[1].reset();
    ++rig.processor.morphVersion;
    rig.ticks (1);
    EXPECT_TRUE (cleared (rig.view.laneImages[1]));

    // Easing rebuilds the preview on every tick, without a change.
    rig.processor.morphPoint = { 0.5f, 0.0f };
    rig.ticks (1);
    preview = rig.view.previewImage;
    rig.ticks (1);
    EXPECT_NE (rig.view.previewImage, preview);
}

TEST (MorphViewTimer, NoSlotANoWallSoundClearsThePreview)
{
    MorphRig rig;
    rig.fill (1, analysedTone (440.0, "bell"));
    rig.processor.morphPoint = { 0.3f, 0.0f };
    rig.ticks (3);
    EXPECT_TRUE (cleared (rig.view.previewImage));
    EXPECT_TRUE (cleared (rig.view.laneImages[0]));
    for (float level : rig.view.levelTracks[1])
        EXPECT_EQ (level, -1.0f); // nothing plays without A
}
