/*
 * Applies rolls to the processor and switches between the rolled sound and the one before it.
 * rollRandom puts the parameter roll and the morph move inside one changeWhole call so that they
 * undo together, while rollMidiRandom uses the parameter roll alone. switchOriginal swaps two
 * stored value sets and keeps track of which one is showing.
 */
#include "tools/RandomRoll.h"

#include "processor/VellBrisancaProcessor.h"
#include "tools/RandomParts.h"
#include "tools/UndoStepNames.h"

#include <algorithm>
#include <cmath>

namespace vell::brisanca
{
namespace
{
    // The standing values are read once and serve both as the start of the roll and as the
    // "before" side given to applyRandom. The description has to exist first, since it becomes
    // part of the step name.
    juce::String rollParts (VellBrisancaProcessor& processor, const juce::StringArray& names, float amount,
                            juce::Random& rng)
    {
        juce::String description;
        const auto from = processor.standingValues();
        const auto values = randomizeParts (from, names, amount, rng, description);
        processor.applyRandom (from, values, undoStepName ("RANDOM  " + description));
        return description;
    }

    // Moves the morph point toward a random spot in the circle and may draw a
    // new mode, curve and alignment, within the roll's undo step.
    void rollMorph (VellBrisancaProcessor& processor, float amount, juce::Random& rng)
    {
        // Written with >= so that NaN, which fails every comparison, becomes 0.
        const float a = amount >= 0.0f ? std::min (amount, 1.0f) : 0.0f;
        const float angle = juce::MathConstants<float>::twoPi * rng.nextFloat();
        // The square root spreads the points evenly over the disc; without it they would crowd the
        // centre. A draw of 0.25 gives 0.5 * 0.82 = 0.41.
        const float radius = std::sqrt (rng.nextFloat()) * 0.82f;
        const juce::Point<float> target { radius * std::cos (angle), radius * std::sin (angle) };

        auto before = processor.currentMorphState();
        auto after = before;
        after.point = before.point + (target - before.point) * a;
        // Each setting has its own chance of a, and the new draw may equal the old value.
        if (a > rng.nextFloat())
            after.mode = rng.nextInt (4);
        if (a > rng.nextFloat())
            after.curve = rng.nextInt (5);
        if (a > rng.nextFloat())
            after.align = rng.nextInt (3);

        // The undo manager runs the action and takes ownership of it, so it must not be deleted
        // here.
        processor.undoManager.perform (
            new VellBrisancaProcessor::MorphAction (processor, std::move (before), std::move (after)));
        processor.renderMorph (true);
    }
} // namespace

juce::String rollRandom (VellBrisancaProcessor& processor, const juce::StringArray& names, float amount,
                         juce::Random& rng)
{
    juce::String description;
    // description is captured by reference and returned right after, so this counts on changeWhole
    // running the callback before it returns.
    processor.changeWhole ({}, [&]
    {
        description = rollParts (processor, names, amount, rng);
        if (! names.contains ("AMALGAMA"))
            return;

        // The first slot is skipped: a sound there alone leaves nothing to morph toward. The other
        // parts have been rolled by then, and the note joins only the returned text, not the step
        // name.
        const auto& slots = processor.morphSlots;
        if (std::all_of (slots.begin() + 1, slots.end(), [] (const auto& s) { return s == nullptr; }))
            description += amalgamaNeedsSound;
        else
            rollMorph (processor, amount, rng);
    });
    return description;
}

bool switchOriginal (VellBrisancaProcessor& processor)
{
    const auto original = undoStepName ("ORIGINAL");
    const auto backToRandom = undoStepName ("BACK TO RANDOM");
    if (! processor.hasBeforeRandom)
        return processor.showingOriginal;

    const auto step = processor.showingOriginal ? backToRandom : original;
    processor.changeWhole (step, [&processor]
    {
        // Leaving the random sound stores its standing values before they are overwritten, so
        // edits made since the roll come back with it. The way back stores nothing, so edits made
        // to the original are not kept in beforeRandom.
        if (processor.showingOriginal)
            processor.setValues (processor.lastRandom, false);
        else
        {
            processor.lastRandom = processor.standingValues();
            processor.setValues (processor.beforeRandom, false);
        }
        processor.showingOriginal = ! processor.showingOriginal;
    });
    return processor.showingOriginal;
}

juce::String rollMidiRandom (VellBrisancaProcessor& processor, const RandomChoice& choice, juce::Random& rng)
{
    // The stored amount is in percent; the cast keeps the division from dropping the fraction, so
    // 60 gives 0.6.
    return "RANDOM (MIDI)  |  " + rollParts (processor, choice.names, (float) choice.amount / 100.0f, rng);
}
} // namespace vell::brisanca
