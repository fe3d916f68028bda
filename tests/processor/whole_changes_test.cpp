// A program a host thread asks for, met by each change of the whole
// instrument the message thread makes: a user preset, Undo, a RANDOM roll
// worked out before, a preset from the menu, a RESET and a template. Each
// ends as the two carried out one after the other, whole, in either order:
// the name, the number, the values, the undo step and what a save returns
// all tell the same story, and one undo takes back exactly the last of them.

#include "processor/FactoryPresets.h"
#include "processor/StateTree.h"
#include "processor/VellBrisancaProcessor.h"
#include "tests/ClockedProcessor.h"
#include "tests/StateFixtures.h"
#include "tools/DipTemplates.h"
#include "tools/DipTools.h"
#include "tools/ResetParts.h"
#include "tools/UndoStepNames.h"
#include "ui/views/ViewSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

using namespace vell::brisanca;
using vell::brisanca::ui::liveValues;
using vell::testkit::ClockedProcessor;
using Values = std::array<float, numParams>;
using vell::testkit::saveOn;
using vell::testkit::treeOf;

namespace
{
constexpr int hostProgram = 5; // "Neblina"

// What the instrument stands at: its values, its name and its program.
struct Sound
{
    Values values {};
    juce::String name;
    int program = 0;
};

// The instrument as the changes made to it say it must be, with its undo
// history: each step's label and what stood before it.
struct Model
{
    Sound now;
    std::vector<std::pair<juce::String, Sound>> steps;

    // A change that leaves everything as it stood makes no step.
    void apply (const juce::String& label, const std::function<Sound (Sound)>& change)
    {
        const auto before = now;
        now = change (now);
        if (now.values != before.values || now.name != before.name || now.program != before.program)
            steps.emplace_back (label, before);
    }
    void undo()
    {
        if (steps.empty())
            return;
        now = steps.back().second;
        steps.pop_back();
    }
};

std::function<Sound (Sound)> programChange (int index)
{
    return [index] (Sound s)
    {
        const auto& preset = getFactoryPresets()[(size_t) index];
        return Sound { factoryPresetValues (preset, s.values), preset.name, index };
    };
}

bool same (float a, float b)
{
    return std::abs (a - b) <= 1.0e-5f * std::max (1.0f, std::abs (b));
}

int rowsApart (const Values& a, const Values& b)
{
    int apart = 0;
    for (size_t i = 0; i < a.size(); ++i)
        apart += same (a[i], b[i]) ? 0 : 1;
    return apart;
}

// How far what a save holds is from `sound`: rows apart, plus one each for a
// wrong name and a wrong program.
int savedApart (const juce::MemoryBlock& block, const Sound& sound)
{
    const auto tree = treeOf (block);
    Values values {};
    const auto& rows = specs();
    for (size_t i = 0; i < rows.size(); ++i)
        values[i] = (float) tree.getChildWithProperty (stateIds::id, rows[i].id).getProperty (stateIds::value, -1.0e9);
    return rowsApart (values, sound.values) + (tree.getProperty (stateIds::presetName).toString() == sound.name ? 0 : 1)
           + ((int) tree.getChildWithName (stateIds::midiSettings).getProperty (stateIds::program, -1) == sound.program ? 0 : 1);
}

// The undo steps, newest first, as the history panel labels them.
juce::StringArray stepLabels (const juce::StringArray& names)
{
    juce::StringArray labels;
    for (const auto& name : names)
        labels.add (undoStepLabel (name));
    return labels;
}

juce::StringArray stepLabels (const Model& model)
{
    juce::StringArray names;
    for (auto step = model.steps.rbegin(); step != model.steps.rend(); ++step)
        names.add (step->first);
    return stepLabels (names);
}

// How far the instrument is from what `model` says, on every face: live
// values, name, number (as the host reads it too), the undo steps and a save
// on a host thread and on the message thread. Zero when it agrees.
int apart (VellBrisancaProcessor& p, const Model& model)
{
    const auto& s = model.now;
    return rowsApart (liveValues (p), s.values) + (p.presetName == s.name ? 0 : 1) + (p.currentProgram.load() == s.program ? 0 : 1)
           + (p.getCurrentProgram() == s.program ? 0 : 1)
           + (stepLabels (p.undoManager.getUndoDescriptions()) == stepLabels (model) ? 0 : 1)
           + savedApart (saveOn (p, true), s) + savedApart (saveOn (p, false), s);
}

std::string describe (VellBrisancaProcessor& p, const Model& model)
{
    return ("live " + p.presetName + " / " + juce::String (p.currentProgram.load()) + ", step "
            + undoStepLabel (p.undoManager.getUndoDescription()) + ", " + juce::String (rowsApart (liveValues (p), model.now.values))
            + " rows off; expected " + model.now.name + " / " + juce::String (model.now.program) + "; steps "
            + stepLabels (p.undoManager.getUndoDescriptions()).joinIntoString (" < ") + ", expected "
            + stepLabels (model).joinIntoString (" < ") + "; saves "
            + juce::String (savedApart (saveOn (p, true), model.now)) + ", " + juce::String (savedApart (saveOn (p, false), model.now))
            + "; host reads " + juce::String (p.getCurrentProgram()))
        .toStdString();
}

// A non-PLAYER factory preset other than INIT and the host's, whose values
// differ from the host's program.
int menuProgram()
{
    const auto& presets = getFactoryPresets();
    for (size_t i = 1; i < presets.size(); ++i)
        if ((int) i != hostProgram && presets[i].category != "PLAYER" && presets[i].category != "INIT"
            && rowsApart (factoryPresetValues (presets[i], defaultValues()), factoryPresetValues (presets[(size_t) hostProgram], defaultValues())) > 3)
            return (int) i;
    return -1;
}

// One change the message thread makes: how it is set up on a fresh
// processor and in the model, what it does, and what the model says it does.
struct MessageChange
{
    const char* name;
    std::function<void (ClockedProcessor&, Model&)> setUp;
    std::function<void (ClockedProcessor&)> make;
    std::function<void (Model&)> model;
};

std::vector<MessageChange> messageChanges (const juce::File& folder)
{
    std::vector<MessageChange> changes;

    // A user preset saved by another instance, with values of its own.
    const auto presetFile = folder.getChildFile ("Mine.xml");
    {
        ClockedProcessor source;
        source.setValues (vell::testkit::nonDefaultValues(), false);
        EXPECT_TRUE (source.saveUserPreset (presetFile));
    }
    changes.push_back ({ "user preset", {}, [presetFile] (ClockedProcessor& p) { EXPECT_TRUE (p.loadUserPreset (presetFile).wasOk()); },
                         [] (Model& m) { m.apply ("Preset Mine", [] (Sound s) { return Sound { vell::testkit::nonDefaultValues(), "Mine", s.program }; }); } });

    // Undo of the user's own last step.
    changes.push_back ({ "undo",
                         [] (ClockedProcessor& p, Model& m)
                         {
                             p.recordParameterChanges();
                             p.undoManager.beginNewTransaction ("Spray");
                             p.setPlainValue (P::spray, 0.61f);
                             p.recordParameterChanges();
                             m.apply ("Spray", [&p] (Sound s) { s.values = liveValues (p); return s; });
                         },
                         [] (ClockedProcessor& p) { p.undoStep(); }, [] (Model& m) { m.undo(); } });

    // A roll of two rows, worked out from the values before anything else.
    auto rolledFrom = std::make_shared<Values>();
    auto rolled = std::make_shared<Values>();
    const auto rollName = undoStepName ("RANDOM  GRAINS");
    changes.push_back ({ "random",
                         [=] (ClockedProcessor& p, Model&)
                         {
                             *rolledFrom = liveValues (p);
                             *rolled = *rolledFrom;
                             (*rolled)[P::grain_size] = 37.0f;
                             (*rolled)[P::level] = getRange (P::level).convertFrom0to1 (0.25f);
                         },
                         [=] (ClockedProcessor& p) { p.applyRandom (*rolledFrom, *rolled, rollName); },
                         [=] (Model& m)
                         {
                             m.apply (rollName, [=] (Sound s)
                             {
                                 s.values[P::grain_size] = (*rolled)[P::grain_size];
                                 s.values[P::level] = (*rolled)[P::level];
                                 return s;
                             });
                         } });

    const int menu = menuProgram();
    EXPECT_GE (menu, 0);
    changes.push_back ({ "menu preset", {}, [menu] (ClockedProcessor& p) { p.loadFactoryPreset (menu, true); },
                         [menu] (Model& m) { m.apply ("Preset " + getFactoryPresets()[(size_t) menu].name, programChange (menu)); } });

    // A RESET of the part that holds the spray, which the host's program sets.
    const auto& parts = getResetParts();
    const auto part = std::find_if (parts.begin(), parts.end(), [] (const ResetPart& r)
                                    { return std::find (r.params.begin(), r.params.end(), (int) P::spray) != r.params.end(); });
    EXPECT_NE (part, parts.end());
    const auto resetName = part->name;
    const auto resetRows = part->params;
    const auto moveRow = [resetRows] (ClockedProcessor& p, Model& m)
    {
        // A row of the part moved first, so that the RESET always changes something.
        const auto row = resetRows.front();
        p.recordParameterChanges();
        p.undoManager.beginNewTransaction ("Moved");
        p.setPlainValue (row, vell::testkit::nonDefaultValues()[(size_t) row]);
        p.recordParameterChanges();
        m.apply ("Moved", [&p] (Sound s) { s.values = liveValues (p); return s; });
    };
    changes.push_back ({ "reset", moveRow, [resetName] (ClockedProcessor& p) { applyReset (p, { resetName }); },
                         [resetName, resetRows] (Model& m)
                         {
                             m.apply ("RESET  " + resetName, [resetRows] (Sound s)
                             {
                                 for (int row : resetRows)
                                     s.values[(size_t) row] = specs()[(size_t) row].defaultValue;
                                 return s;
                             });
                         } });

    const auto dips = getFactoryDipTemplates().back();
    changes.push_back ({ "template", {}, [dips] (ClockedProcessor& p) { applyTemplate (p, dips, {}); },
                         [dips] (Model& m)
                         {
                             m.apply ("DIPS  " + dips.name, [dips] (Sound s)
                             {
                                 s.values = applyDipTemplate (s.values, dips);
                                 return s;
                             });
                         } });
    return changes;
}

Model startingModel (ClockedProcessor& p)
{
    return { { liveValues (p), p.presetName, p.currentProgram.load() }, {} };
}

void spinUntil (std::chrono::steady_clock::time_point when)
{
    while (std::chrono::steady_clock::now() < when)
    {
    }
}
} // namespace

// The host's call ends, then the message thread's change comes before any
// tick: the program is carried out first, whole, and the change on top of it.
TEST (WholeChanges, AHostThreadsProgramThenEachChangeOfTheMessageThreadBeforeAnyTick)
{
    const auto folder = vell::testkit::fixtureFolder ("whole-changes-in-turn");
    const auto neblina = getFactoryPresets()[(size_t) hostProgram].name;
    ASSERT_EQ (neblina, "Neblina");

    for (const auto& change : messageChanges (folder))
    {
        SCOPED_TRACE (change.name);
        ClockedProcessor p;
        auto model = startingModel (p);
        if (change.setUp)
            change.setUp (p, model);

        std::thread ([&] { p.setCurrentProgram (hostProgram); }).join();
        model.apply ("Preset " + neblina, programChange (hostProgram));
        change.make (p);
        change.model (model);

        EXPECT_EQ (apart (p, model), 0) << describe (p, model);
        p.tick();
        EXPECT_EQ (apart (p, model), 0) << describe (p, model) << " after the tick";

        // Undo takes back the last change whole, its name included.
        p.undoStep();
        model.undo();
        EXPECT_EQ (apart (p, model), 0) << describe (p, model) << " after one undo";
    }
}

// The same two calls at once: the host's begins anywhere from well before the
// message thread's change to well after it, in steps far finer than either
// takes. Whatever the order the instrument took them in, it ends as the two
// carried out one after the other, on every face.
TEST (WholeChanges, AHostThreadsProgramMeetingEachChangeOfTheMessageThreadEndsAsBothInOneOrder)
{
    using Clock = std::chrono::steady_clock;
    const auto folder = vell::testkit::fixtureFolder ("whole-changes-at-once");
    const auto neblina = getFactoryPresets()[(size_t) hostProgram].name;
    constexpr int trials = 200;

    for (const auto& change : messageChanges (folder))
    {
        SCOPED_TRACE (change.name);

        // How long either call takes here, so the sweep spans both.
        Clock::duration span {};
        for (int i = 0; i < 3; ++i)
        {
            ClockedProcessor p;
            auto model = startingModel (p);
            if (change.setUp)
                change.setUp (p, model);
            auto start = Clock::now();
            change.make (p);
            span = std::max (span, Clock::now() - start);
            start = Clock::now();
            p.setCurrentProgram (hostProgram);
            span = std::max (span, Clock::now() - start);
        }

        int hostFirst = 0, hostLast = 0, wrong = 0, undoneApart = 0;
        for (int trial = 0; trial < trials; ++trial)
        {
            ClockedProcessor p;
            auto start = startingModel (p);
            if (change.setUp)
                change.setUp (p, start);

            // From 1.5 spans before the change to 1.5 spans after its start.
            const auto offset = span * 3 * trial / (trials - 1) - span * 3 / 2;
            const auto go = Clock::now() + std::chrono::milliseconds (1);
            std::thread host ([&]
            {
                spinUntil (go + std::max (offset, Clock::duration::zero()));
                p.setCurrentProgram (hostProgram);
            });
            spinUntil (go + std::max (-offset, Clock::duration::zero()));
            change.make (p);
            host.join();
            p.tick();

            auto programThenChange = start, changeThenProgram = start;
            programThenChange.apply ("Preset " + neblina, programChange (hostProgram));
            change.model (programThenChange);
            change.model (changeThenProgram);
            changeThenProgram.apply ("Preset " + neblina, programChange (hostProgram));

            auto* order = apart (p, programThenChange) == 0 ? &programThenChange
                        : apart (p, changeThenProgram) == 0 ? &changeThenProgram
                                                            : nullptr;
            if (order == nullptr)
            {
                ++wrong;
                ADD_FAILURE() << "trial " << trial << ": " << describe (p, programThenChange);
                continue;
            }
            ++(order == &programThenChange ? hostFirst : hostLast);

            // Undo takes back the one that came last, whole, its name included.
            p.undoStep();
            order->undo();
            if (apart (p, *order) != 0)
            {
                ++undoneApart;
                ADD_FAILURE() << "trial " << trial << ": " << describe (p, *order) << " after one undo";
            }
        }
        EXPECT_EQ (wrong, 0);
        EXPECT_EQ (undoneApart, 0);
        std::cout << change.name << ": the host's program first in " << hostFirst << ", last in " << hostLast << " of " << trials
                  << "; one undo then off in " << undoneApart << "\n";
    }
}

// A save on the host's thread after the host moved a parameter, following
// its program or its state, holds the host's value with the rest of what it
// asked for, before any tick, after it, and with the message thread's tick
// falling anywhere in the host's calls.
TEST (WholeChanges, ASaveOnAHostThreadHoldsWhatTheHostSetAfterItsProgramOrState)
{
    using Clock = std::chrono::steady_clock;
    const auto neblina = getFactoryPresets()[(size_t) hostProgram].name;

    juce::MemoryBlock state;
    {
        ClockedProcessor source;
        source.setValues (vell::testkit::nonDefaultValues(), false);
        source.presetName = "FROM HOST";
        source.getStateInformation (state);
    }

    struct Ask
    {
        const char* name;
        std::function<void (VellBrisancaProcessor&)> call;
        juce::String presetName;
        int program;
    };
    const Ask asks[] = {
        { "program", [] (VellBrisancaProcessor& p) { p.setCurrentProgram (hostProgram); }, neblina, hostProgram },
        { "state", [&] (VellBrisancaProcessor& p) { p.setStateInformation (state.getData(), (int) state.getSize()); }, "FROM HOST", 0 },
    };
    const float spray = 0.9f;

    for (const auto& ask : asks)
    {
        SCOPED_TRACE (ask.name);
        const auto check = [&] (const juce::MemoryBlock& saved)
        {
            const auto tree = treeOf (saved);
            const auto stored = (float) tree.getChildWithProperty (stateIds::id, specs()[P::spray].id).getProperty (stateIds::value);
            return same (stored, spray) && tree.getProperty (stateIds::presetName).toString() == ask.presetName
                   && (int) tree.getChildWithName (stateIds::midiSettings).getProperty (stateIds::program) == ask.program;
        };

        // In turn, and never a tick: as a host that opens no editor has it.
        ClockedProcessor p;
        juce::MemoryBlock saved;
        std::thread ([&]
        {
            ask.call (p);
            p.params[P::spray]->setValueNotifyingHost (p.params[P::spray]->convertTo0to1 (spray));
            p.getStateInformation (saved);
        }).join();
        EXPECT_TRUE (check (saved));
        EXPECT_EQ (p.getCurrentProgram(), ask.program);
        EXPECT_TRUE (check (saveOn (p, false)));
        EXPECT_TRUE (check (saveOn (p, true)));

        // With the tick anywhere across the host's three calls.
        Clock::duration span {};
        {
            ClockedProcessor q;
            const auto start = Clock::now();
            ask.call (q);
            q.tick();
            span = Clock::now() - start;
        }
        constexpr int trials = 200;
        int wrong = 0;
        for (int trial = 0; trial < trials; ++trial)
        {
            ClockedProcessor q;
            const auto offset = span * 3 * trial / (trials - 1) - span * 3 / 2;
            const auto go = Clock::now() + std::chrono::milliseconds (1);
            juce::MemoryBlock hostSaved;
            std::thread host ([&]
            {
                spinUntil (go + std::max (offset, Clock::duration::zero()));
                ask.call (q);
                q.params[P::spray]->setValueNotifyingHost (q.params[P::spray]->convertTo0to1 (spray));
                q.getStateInformation (hostSaved);
            });
            spinUntil (go + std::max (-offset, Clock::duration::zero()));
            q.tick();
            host.join();
            wrong += check (hostSaved) ? 0 : 1;
            q.tick();
            wrong += check (saveOn (q, true)) && same (q.rawValues[P::spray]->load(), spray) && q.presetName == ask.presetName ? 0 : 1;
        }
        EXPECT_EQ (wrong, 0);
    }
}
