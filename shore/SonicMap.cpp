// The SHORE view's construction, layout, timer and keys.

#include "shore/SonicMap.h"

#include "shore/HuellaStones.h"
#include "shore/ShoreMapGeometry.h"
#include "ui/views/ViewSupport.h"

#include <algorithm>
#include <cmath>

namespace vell::brisanca::ui
{
SonicMap::SonicMap (VellBrisancaProcessor& p) : processor (p)
{
    // Without keyboard focus, keyPressed would not receive Return and Escape.
    setWantsKeyboardFocus (true);

    for (auto* button : { &folderButton, &mineButton, &currentButton })
        addAndMakeVisible (button);
    keepChildPictures (*this);

    folderButton.setTooltip ("Choose the folder of sounds to lay on the shore");
    mineButton.setTooltip ("MINE: the shore shows everything you made here (TAKES, AMALGAMAS); right-click a stone to "
                           "DELETE it; off: your folder again");
    currentButton.setTooltip ("CURRENT: the sound follows a cursor across the shore. Click to place it; DIPS 17 / 18 "
                              "(SHORE X / Y) let the wind carry it");

    mineButton.setClickingTogglesState (true);
    mineButton.onClick = [this] { mineClicked(); };

    currentButton.setClickingTogglesState (true);
    // The attachment ties the button to the parameter. It is declared after currentButton in the
    // class, so it is destroyed first and never outlives the button it refers to.
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
        processor.valueTreeState, processor.params[(size_t) P::current]->getParameterID(), currentButton);

    // The same snowfall at every start.
    juce::Random random (31);
    flakes.ensureStorageAllocated (flakeCount);
    for (int i = 0; i < flakeCount; ++i)
    {
        Flake f;
        f.x = random.nextFloat();
        f.y = random.nextFloat();
        f.speed = 0.012f + 0.03f * random.nextFloat();
        f.size = 0.8f + 1.8f * random.nextFloat();
        f.alpha = 0.12f + 0.4f * random.nextFloat();
        f.phase = 50.0f * random.nextFloat();
        flakes.add (f);
    }
    // The timer adds a point before it trims the trail, so the vector briefly holds one more than
    // trailLength; this room avoids a reallocation then.
    trail.reserve (trailLength + 1);

    folderButton.onClick = [this] { chooseFolder(); };
    // A 33 ms interval is about 30 ticks a second, which the fixed 1/30 s steps in timerCallback
    // rely on.
    startTimer (33);
}

SonicMap::~SonicMap()
{
    // The chooser goes first, while the view's other members still exist.
    chooser.reset();
}

void SonicMap::resized()
{
    const auto buttons = shoreMapButtons (getWidth(), getHeight());
    folderButton.setBounds (buttons.folder);
    mineButton.setBounds (buttons.mine);
    currentButton.setBounds (buttons.current);
}

int SonicMap::stoneAt (juce::Point<float> p) const
{
    return ui::stoneAt (stones, getWidth(), getHeight(), (unsigned int) processor.shoreTypes, p);
}

void SonicMap::mouseMove (const juce::MouseEvent& e) { hover = stoneAt (e.position); }

void SonicMap::mouseExit (const juce::MouseEvent&) { hover = -1; }

bool SonicMap::keyPressed (const juce::KeyPress& key)
{
    // Returning false passes the key on, so combinations with a modifier stay free for the parent
    // components.
    if (key.getModifiers().isAnyModifierKeyDown())
        return false;

    if (key.getKeyCode() == juce::KeyPress::returnKey)
    {
        keep();
        return true;
    }
    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        back();
        return true;
    }
    return false;
}

bool SonicMap::currentOn() const { return processor.params[(size_t) P::current]->getValue() >= 0.5f; }

void SonicMap::timerCallback()
{
    clock += 1.0f / 30.0f;
    for (auto& f : flakes)
    {
        // Speeds from 0.012 to 0.042 view heights a second take a flake from -0.02 to 1.02 in
        // roughly 25 to 87 s.
        f.y += f.speed / 30.0f;
        f.x += 6e-4f * std::sin (f.phase + 0.6f * clock);
        if (f.y > 1.02f)
        {
            f.y = -0.02f;
            // The flake comes back in another column: x = 0.8 becomes 1.17 and wraps to 0.17.
            f.x = std::fmod (f.x + 0.37f, 1.0f);
        }
    }

    auto& shore = processor.shore;
    bool refresh = ! shore.done.load();
    if (! refresh)
    {
        // The lock covers just the count, and this scope releases it before getStones is called
        // below.
        const juce::ScopedLock sl (shore.lock);
        refresh = shore.stones.size() != stoneCount;
    }
    if (refresh)
    {
        stones = shore.getStones();
        stoneCount = stones.size();
        // The new number tells refreshHuellaStones that its indices belong to an older copy.
        ++copies;
    }

    if (pendingStone >= 0 && msClock() - lastAuditionMs > auditionGapMs)
    {
        // The request is cleared before the audition starts, so one request plays once. A stone
        // reached within the gap waits for a later tick.
        const int stone = pendingStone;
        pendingStone = -1;
        audition (stone);
    }

    if (currentOn())
    {
        const auto& engine = processor.engine;
        trail.push_back ({ std::clamp (engine.modulatedNow (P::shore_x), 0.0f, 1.0f),
                           std::clamp (engine.modulatedNow (P::shore_y), 0.0f, 1.0f) });
        if (trail.size() > (size_t) trailLength)
            trail.erase (trail.begin(), trail.begin() + (std::ptrdiff_t) (trail.size() - (size_t) trailLength));
    }
    else
    {
        trail.clear();
    }

    // The button follows the processor's state without a notification, since a notification would
    // run mineClicked as if the user had clicked.
    mineButton.setToggleState (processor.shoreMine, juce::dontSendNotification);
    // This comes after the copy's refresh, because the marks are looked up in `stones`.
    refreshHuellaStones();

    // Off screen just the repaint is left out; the copy, the pending audition and the trail are
    // still kept up to date.
    if (screen.at (msClock() * 0.001).showing)
        repaint();
}

const std::vector<SonicMap::HuellaMark>& SonicMap::huellaMarks() const
{
    // One static empty list gives a stable address, which refreshHuellaStones compares to notice a
    // change of list.
    static const std::vector<HuellaMark> none;
    if (processor.engine.shoreTakeState.load() == CaptureState::recording)
        return processor.recordingMarks;
    return processor.takeFrom == VellBrisancaProcessor::TakeSource::shore ? processor.takeMarks : none;
}

void SonicMap::refreshHuellaStones()
{
    const auto& marks = huellaMarks();
    // The stored indices are dropped when another list is in effect, the stones were copied again,
    // the take changed, or the list became shorter than what was looked up. Otherwise the work is
    // incremental: with 5 indices stored and 7 marks, just marks 5 and 6 are searched for.
    if (&marks != huellaList || copies != huellaCopy || processor.takeVersion != huellaVersion
        || marks.size() < (size_t) huellaStones.size())
    {
        huellaList = &marks;
        huellaCopy = copies;
        huellaVersion = processor.takeVersion;
        huellaStones.clearQuick();
    }

    // Marks are only ever added to the list in effect: look up the new ones.
    for (size_t k = (size_t) huellaStones.size(); k < marks.size(); ++k)
        huellaStones.add (stoneByPath (stones, marks[k].file));
}

void SonicMap::post (const juce::String& text) const
{
    // Calling an empty std::function throws, so a view without a listener drops the text.
    if (onStatus)
        onStatus (text);
}

void SonicMap::postFromProcessor (const juce::String& text) const
{
    if (processor.onStatus)
        processor.onStatus (text);
}
} // namespace vell::brisanca::ui
