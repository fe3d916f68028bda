/*
 * Builds the view's controls, lays them out and keeps them in step with the processor. A button
 * handler writes its choice into the processor's morph members, raises morphVersion and may ask
 * for a render; it doesn't touch the pictures. The timer reads those members back about 30 times a
 * second, sets the buttons, eases the shown point toward the real one and rebuilds pictures when a
 * version count or that point has moved. Changes made elsewhere therefore show up the same way as
 * clicks.
 */
#include "amalgama/MorphView.h"

#include "engine/BrisancaEngine.h"
#include "engine/Capitals.h"
#include "processor/VellBrisancaProcessor.h"
#include "ui/views/ViewSupport.h"

#include <algorithm>

namespace vell::brisanca::ui
{
namespace
{
constexpr int tickMs = 33;
constexpr float tickSeconds = 1.0f / 30.0f;
// Each tick covers 30% of the distance left. From a distance of 1 that leaves 0.7, 0.49 and so on,
// and falls under easeDone after 18 ticks, about 0.6 s.
constexpr float easeShare = 0.3f;
constexpr float easeDone = 0.002f;

// Builds one row of radio buttons that call `pick` with their index.
template <size_t N>
void buildRow (juce::Component& owner, std::array<juce::TextButton, N>& buttons, const std::array<const char*, N>& names,
               int radioGroup, const juce::String& tooltip, std::function<void (int)> pick)
{
    for (size_t i = 0; i < N; ++i)
    {
        auto& b = buttons[i];
        b.setButtonText (names[i]);
        b.getProperties().set ("style", "pill");
        // JUCE radio groups work among the children of one parent, so each row in the view needs
        // an id of its own, or a pick in one row would turn off another.
        b.setRadioGroupId (radioGroup);
        b.setClickingTogglesState (true);
        b.setTooltip (tooltip);
        // A radio button turned off by its neighbour is "clicked" too: only the one turned on picks.
        b.onClick = [pick, i, &b]
        {
            if (b.getToggleState())
                pick ((int) i);
        };
        owner.addAndMakeVisible (b);
    }
}

// The view and every parent visible.
bool showingInItsParents (const juce::Component& c)
{
    // Walks the visible flags up to the topmost parent. Unlike Component::isShowing, it doesn't
    // ask for a window.
    for (auto* p = &c; p != nullptr; p = p->getParentComponent())
        if (! p->isVisible())
            return false;
    return true;
}
} // namespace

MorphView::MorphView (VellBrisancaProcessor& owner) : processor (owner)
{
    buildRow (*this, modeButtons, morphModeNames, 31,
              "MODE: BLEND every sound by its weight | CROSS A's rhythm and body played by the others' tone | SWAP "
              "A's pitch in the others' body | WEAVE their layers in turn",
              [this] (int i) { pickMode (i); });
    buildRow (*this, curveButtons, morphCurveNames, 32,
              "OVER TIME: FIXED the point all along | RISE from A to the point | FALL from the point to A | ARC there "
              "and back | WAVE twice",
              [this] (int i) { pickCurve (i); });
    buildRow (*this, alignButtons, morphAlignNames, 33,
              "ALIGN: STRETCH every region start to end | ATTACK lined up on their first attacks | REAL from their "
              "starts, real time",
              [this] (int i) { pickAlign (i); });

    for (int i = 0; i < morphSlotCount; ++i)
    {
        auto& b = takeOutButtons[(size_t) i];
        b.setButtonText ("X");
        b.getProperties().set ("style", "icon");
        b.setTooltip ("Take " + letterOf (i) + " out of the amalgama");
        b.onClick = [this, i] { takeOut (i); };
        // Added hidden: the timer shows the button once its slot holds a sound. Its loop starts at
        // 1, so A's button stays hidden.
        addChildComponent (b);
    }

    useButton.getProperties().set ("style", "pill");
    useButton.setTooltip ("USE: the hybrid becomes the sound in the wall (the keys play it; undo takes it back)");
    useButton.onClick = [this] { use(); };
    addAndMakeVisible (useButton);

    listenButton.getProperties().set ("style", "pill");
    listenButton.setTooltip ("LISTEN: hear the hybrid as it is (your sound stays in the wall)");
    listenButton.onClick = [this] { listen(); };
    addAndMakeVisible (listenButton);
    keepChildPictures (*this);

    sparks.ensureStorageAllocated (maxSparks);
    startTimer (tickMs);
}

MorphView::~MorphView()
{
    // No tick may come once the members the callback uses are being destroyed.
    stopTimer();
}

juce::Colour MorphView::slotColour (int slot)
{
    return getMorphSlotColour (slot);
}

const juce::String& MorphView::letterOf (int slot)
{
    // Static, because callers get a reference. An index outside the table is limited, so -1 gives
    // "A".
    static const juce::String letters[] { "A", "B", "C", "D", "E", "F", "G", "H" };
    static_assert (std::size (letters) == morphSlotCount);
    return letters[std::clamp (slot, 0, morphSlotCount - 1)];
}

int MorphView::slotAt (juce::Point<int> p) const
{
    for (int i = 0; i < morphSlotCount; ++i)
        if (slotRects[(size_t) i].contains (p))
            return i;
    return -1;
}

void MorphView::resized()
{
    // The layout depends on the width alone. The rectangles are kept since the mouse code tests
    // its hits against them.
    const auto l = getMorphViewLayout (getWidth());
    slotRects = l.slotRects;
    laneRects = l.laneRects;
    circleBox = l.circleBox;
    hybridStrip = l.hybridStrip;
    dragZone = l.dragZone;

    for (size_t i = 0; i < takeOutButtons.size(); ++i)
        takeOutButtons[i].setBounds (l.takeOutButtons[i]);
    for (size_t i = 0; i < modeButtons.size(); ++i)
        modeButtons[i].setBounds (l.modeButtons[i]);
    for (size_t i = 0; i < curveButtons.size(); ++i)
        curveButtons[i].setBounds (l.curveButtons[i]);
    for (size_t i = 0; i < alignButtons.size(); ++i)
        alignButtons[i].setBounds (l.alignButtons[i]);
    useButton.setBounds (l.useButton);
    listenButton.setBounds (l.listenButton);
}

void MorphView::post (const juce::String& text) const
{
    if (onStatus)
        onStatus (text);
}

RootSamplePtr MorphView::slotSound (int slot) const
{
    const auto i = (size_t) std::clamp (slot, 0, morphSlotCount - 1);
    // An empty slot A stands for the sound in the wall, the same fallback getMorphSettings uses,
    // so the view and the renderer agree on what A is.
    if (i == 0 && processor.morphSlots[0] == nullptr)
        return processor.root;
    return processor.morphSlots[i];
}

MorphSettings MorphView::shownSettings() const
{
    auto settings = processor.getMorphSettings();
    // timerCallback indexes the button arrays with these three values, so they must be limited
    // before use.
    settings.mode = clampMorphMode (settings.mode);
    settings.curve = clampMorphCurve (settings.curve);
    settings.align = clampMorphAlign (settings.align);
    settings.point = shownPoint;
    return settings;
}

bool MorphView::othersPresent() const
{
    return std::any_of (processor.morphSlots.begin() + 1, processor.morphSlots.end(),
                        [] (const RootSamplePtr& s) { return s != nullptr; });
}

//==============================================================================
void MorphView::rowPicked (const juce::String& line)
{
    // Raised even when nothing is rendered, so the next tick redraws the prediction. With B..H
    // empty there is nothing to mix and no render is asked for.
    ++processor.morphVersion;
    if (othersPresent())
        processor.renderMorph (true);
    post ("AMALGAMA  |  " + line);
}

void MorphView::pickMode (int mode)
{
    processor.morphMode = clampMorphMode (mode);
    rowPicked (morphModeNames[(size_t) processor.morphMode]);
}

void MorphView::pickCurve (int curve)
{
    processor.morphCurve = clampMorphCurve (curve);
    rowPicked (juce::String ("OVER TIME ") + morphCurveNames[(size_t) processor.morphCurve]);
}

void MorphView::pickAlign (int align)
{
    processor.morphAlign = clampMorphAlign (align);
    rowPicked (juce::String ("ALIGN ") + morphAlignNames[(size_t) processor.morphAlign]);
}

void MorphView::takeOut (int slot)
{
    if (slot >= 1 && slot < morphSlotCount && processor.morphSlots[(size_t) slot] != nullptr)
    {
        processor.morphSlots[(size_t) slot].reset(); // the region stays as it was
        ++processor.morphVersion;
        // The point doesn't move here; passing true is what gets past setMorphPoint's test for
        // tiny moves, so the remaining slots are mixed again.
        processor.setMorphPoint (processor.morphPoint, true);
    }
    post (letterOf (slot) + "  |  OUT");
}

void MorphView::use()
{
    // The copy keeps the hybrid and its name available after placeRoot, whatever that call does to
    // processor.hybrid. A hybrid already in the wall isn't placed twice.
    const auto hybrid = processor.hybrid;
    if (hybrid == nullptr || hybrid == processor.root)
        return;

    processor.placeRoot (hybrid, true);
    if (processor.onStatus)
        processor.onStatus ("AMALGAMA  |  " + inCapitals (hybrid->name) + " IS THE SOUND IN THE WALL   (UNDO TAKES IT BACK)");
}

void MorphView::listen()
{
    if (processor.hybrid != nullptr)
        processor.previewSound (processor.hybrid);
}

//==============================================================================
void MorphView::collectSparks (juce::Array<Spark>& sparks, const GrainEvent* events, int count)
{
    for (auto& s : sparks)
        s.age += tickSeconds;
    sparks.removeIf ([] (const Spark& s) { return s.age > sparkLife; });

    // New sparks come after ageing and removal, so they start at age 0 and can take the room just
    // freed. With 390 left and 30 events, the first 10 are added and the other 20 are dropped.
    for (int i = 0; i < count && sparks.size() < maxSparks; ++i)
        sparks.add ({ events[i].position, events[i].pitch, events[i].gain, 0.0f });
}

void MorphView::timerCallback()
{
    const auto settings = shownSettings();
    // Without dontSendNotification each change set here would run the pick handler and could start
    // a render.
    modeButtons[(size_t) settings.mode].setToggleState (true, juce::dontSendNotification);
    curveButtons[(size_t) settings.curve].setToggleState (true, juce::dontSendNotification);
    alignButtons[(size_t) settings.align].setToggleState (true, juce::dontSendNotification);

    for (int i = 1; i < morphSlotCount; ++i)
        takeOutButtons[(size_t) i].setVisible (settings.slots[(size_t) i].sound != nullptr);

    const auto& hybrid = processor.hybrid;
    const bool inWall = hybrid != nullptr && hybrid == processor.root;
    // USE waits for a running render, so the hybrid about to be replaced isn't placed; LISTEN
    // stays available meanwhile.
    useButton.setEnabled (hybrid != nullptr && ! inWall && ! processor.morphRendering.load());
    useButton.setToggleState (inWall, juce::dontSendNotification);
    listenButton.setEnabled (hybrid != nullptr);

    animTime += tickSeconds;

    if (showingInItsParents (*this))
    {
        // Popping takes the events out of the engine's queue, so a hidden view leaves them there.
        const int popped = processor.engine.popGrainEvents (grainBuffer.data(), grainPop);
        collectSparks (sparks, grainBuffer.data(), popped);
        // The level jumps up at once and falls by 15% per tick: 1.0, 0.85, 0.7225.
        shownLevel = std::max (shownLevel * 0.85f, processor.engine.outputLevel.load());
    }

    // Wrapping arithmetic: long sessions may count past what a signed product holds.
    const int key = (int) ((unsigned) processor.rootVersion * 7919u + (unsigned) processor.morphVersion);
    const bool changed = key != seenKey;

    if (shownPoint.getDistanceFrom (processor.morphPoint) > easeDone)
    {
        shownPoint += (processor.morphPoint - shownPoint) * easeShare;
        // The prediction depends on the eased point and is rebuilt on each easing tick; the lane
        // pictures depend on the sounds and wait for a new key.
        if (changed)
            rebuildLanePictures();
        rebuildPreview();
    }
    else if (changed)
    {
        rebuildLanePictures();
        rebuildPreview();
    }

    seenKey = key;
    repaint();
}

void MorphView::rebuildLanePictures()
{
    for (int i = 0; i < morphSlotCount; ++i)
    {
        auto sound = slotSound (i);
        // Region and row changes raise the version too, but leave the sounds alone, so those lanes
        // keep their picture. Holding the sound in imageSounds also stops a new one from turning
        // up at the same address and passing for the old.
        if (sound == imageSounds[(size_t) i])
            continue;
        laneImages[(size_t) i] = makeMorphLanePicture (sound.get(), slotColour (i));
        imageSounds[(size_t) i] = std::move (sound);
    }
}

void MorphView::rebuildPreview()
{
    const auto settings = shownSettings();
    previewImage = makeMorphPreview (settings);
    makeMorphLevelTracks (settings, levelTracks, othersTrack);
}
} // namespace vell::brisanca::ui
