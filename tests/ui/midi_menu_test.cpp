// The MIDI-learn menu: its header and items for each state of the map, and
// what each choice does to the map, the map file and the status line.
#include "tests/KitTestKit.h"
#include "ui/kit/MidiMenu.h"

#include <gtest/gtest.h>

using namespace vell::brisanca;
using namespace vell::testkit;

namespace
{
// What the tests compare of a menu item.
struct Line
{
    int id; // 0 for the header
    juce::String text;
};

// Flattens a menu into its lines. It also checks on the way that everything is enabled and
// unticked, which holds for this menu in each state the tests put it in.
std::vector<Line> lines (const juce::PopupMenu& menu)
{
    std::vector<Line> found;
    // The iterator starts before the first item, so next() has to succeed before getItem() may be
    // called.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        EXPECT_TRUE (item.isEnabled);
        EXPECT_FALSE (item.isTicked);
        found.push_back ({ item.isSectionHeader ? 0 : item.itemID, item.text });
    }
    return found;
}

// A slot belongs to one channel and controller pair, so a pair drives a single target, while one
// target may be held by several slots. The target is stored plus one, which keeps target 0 apart
// from an empty slot.
void link (VellBrisancaProcessor& p, int channel, int cc, int target)
{
    p.midiMap->links[(size_t) vell::MidiMap::slotOf (channel, cc)].store (target + 1);
}

// Looks through all slots, since nothing limits a target to one link; comparing with target + 1
// matches the way links are stored.
int linksTo (const VellBrisancaProcessor& p, int target)
{
    int n = 0;
    for (const auto& slot : p.midiMap->links)
        n += slot.load() == target + 1 ? 1 : 0;
    return n;
}

const juce::String learnItem = "MIDI LEARN  -  then move a knob or fader on your controller";
} // namespace

TEST (MidiMenu, HeaderAndItemsWordForWord)
{
    // One state of the map and the menu it should give for P::position.
    struct Case
    {
        const char* what;
        std::vector<std::pair<int, int>> links; // (channel, cc) linked to the target
        int waiting;                            // learn target waiting, -1 none
        std::vector<Line> expected;
    };
    // With two links the forget line names the first in slot order, not the first one made:
    // channel 2 comes before channel 3 although 3 was linked first, and channel 5 before 16.
    // CANCEL MIDI LEARN appears whenever a learn waits, whether for this target or another.
    const Case cases[] {
        { "no link", {}, -1, { { 0, "POSITION  |  MIDI" }, { 1, learnItem } } },
        { "one link", { { 1, 74 } }, -1,
          { { 0, "POSITION  |  MIDI" }, { 1, learnItem }, { 2, "FORGET MIDI  (CC 74, channel 1)" } } },
        { "two links", { { 3, 10 }, { 2, 100 } }, -1,
          { { 0, "POSITION  |  MIDI" }, { 1, learnItem }, { 2, "FORGET MIDI  (CC 100, channel 2)" } } },
        { "no link, a learn waits elsewhere", {}, P::level,
          { { 0, "POSITION  |  MIDI" }, { 1, learnItem }, { 3, "CANCEL MIDI LEARN" } } },
        { "two links, a learn waits here", { { 16, 127 }, { 5, 0 } }, P::position,
          { { 0, "POSITION  |  MIDI" }, { 1, learnItem }, { 2, "FORGET MIDI  (CC 0, channel 5)" },
            { 3, "CANCEL MIDI LEARN" } } },
    };
    for (const auto& c : cases)
    {
        // A processor for each case, so links from one row cannot show up in the next.
        VellBrisancaProcessor p;
        for (const auto& [channel, cc] : c.links)
            link (p, channel, cc, P::position);
        p.midiMap->learnTarget.store (c.waiting);
        const auto got = lines (ui::midiMenu (p, P::position));
        // Stops the test on a mismatch, because the loop below uses one index for both lists.
        ASSERT_EQ (got.size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < got.size(); ++i)
        {
            EXPECT_EQ (got[i].id, c.expected[i].id) << c.what;
            EXPECT_EQ (got[i].text, c.expected[i].text) << c.what;
        }
    }
}

TEST (MidiMenu, ActionTargetsNameTheAction)
{
    VellBrisancaProcessor p;
    // Targets from 100000 up are actions; their header is built the same way, from the action's
    // name.
    EXPECT_EQ (lines (ui::midiMenu (p, 100002)).front().text, "NEXT PRESET  |  MIDI");
    EXPECT_EQ (lines (ui::midiMenu (p, 100000)).front().text, "TAKE  |  MIDI");
}

TEST (MidiMenu, LearnReplacesAWaitingLearn)
{
    VellBrisancaProcessor p;
    juce::StringArray status;
    const ui::StatusCallback onStatus = [&status] (const juce::String& s) { status.add (s); };

    // There is one learnTarget, so a second learn simply overwrites the first. No cancel comes
    // between, and targets may be parameters or actions alike.
    ui::handleMidiMenu (p, P::level, ui::MidiMenuItem::learn, onStatus);
    EXPECT_EQ (p.midiMap->learnTarget.load(), (int) P::level);
    ui::handleMidiMenu (p, P::position, ui::MidiMenuItem::learn, onStatus);
    EXPECT_EQ (p.midiMap->learnTarget.load(), (int) P::position);
    ui::handleMidiMenu (p, 100005, ui::MidiMenuItem::learn, onStatus);
    EXPECT_EQ (p.midiMap->learnTarget.load(), 100005);

    // One line per learn: a learn that is replaced does not also report a cancel.
    ASSERT_EQ (status.size(), 3);
    EXPECT_EQ (status[0], "MIDI LEARN  |  LEVEL  |  MOVE A KNOB OR FADER ON YOUR CONTROLLER");
    EXPECT_EQ (status[2], "MIDI LEARN  |  NEW CHORDS  |  MOVE A KNOB OR FADER ON YOUR CONTROLLER");
}

TEST (MidiMenu, ForgetClearsEveryLinkAndWritesTheMapFile)
{
    VellBrisancaProcessor p;
    const auto file = p.midiMap->defaultFile();
    // Removed first, so that the file found below can only come from the forgetting.
    file.deleteFile();
    ASSERT_TRUE (file.getFullPathName().startsWith (juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                                                        .getFullPathName()));
    // Two links to the target being forgotten and one to another: both of the first must go and
    // the third must stay.
    link (p, 3, 10, P::position);
    link (p, 1, 74, P::position);
    link (p, 1, 75, P::level);

    juce::String status;
    ui::handleMidiMenu (p, P::position, ui::MidiMenuItem::forget, [&status] (const juce::String& s) { status = s; });
    EXPECT_EQ (linksTo (p, P::position), 0);
    EXPECT_EQ (linksTo (p, P::level), 1);
    EXPECT_EQ (status, "MIDI  |  POSITION  |  FORGOTTEN");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.getFileName(), "MIDI Map.xml");
    // The file is written after the links are cleared, so it lists only the one that is left.
    EXPECT_TRUE (file.loadFileAsString().contains ("level"));
    // Searched with its quotes, so a longer name that merely contains the word would not match.
    EXPECT_FALSE (file.loadFileAsString().contains ("\"position\""));
}

TEST (MidiMenu, CancelEndsAnyWaitingLearn)
{
    VellBrisancaProcessor p;
    p.midiMap->learnTarget.store (P::level);
    juce::String status;
    // The learn waits for P::level while the cancel comes from P::position's menu; the target
    // handed in makes no difference to a cancel.
    ui::handleMidiMenu (p, P::position, ui::MidiMenuItem::cancel, [&status] (const juce::String& s) { status = s; });
    EXPECT_EQ (p.midiMap->learnTarget.load(), -1);
    EXPECT_EQ (status, "MIDI LEARN  |  CANCELLED");
}

TEST (MidiMenu, AnEmptyStatusCallbackStillActs)
{
    VellBrisancaProcessor p;
    link (p, 2, 7, P::position);
    // All three choices are run with no callback, so each path has to do its work on the map
    // without anyone to report to.
    ui::handleMidiMenu (p, P::position, ui::MidiMenuItem::learn, {});
    EXPECT_EQ (p.midiMap->learnTarget.load(), (int) P::position);
    ui::handleMidiMenu (p, P::position, ui::MidiMenuItem::forget, {});
    EXPECT_EQ (linksTo (p, P::position), 0);
    ui::handleMidiMenu (p, P::position, ui::MidiMenuItem::cancel, {});
    EXPECT_EQ (p.midiMap->learnTarget.load(), -1);
}

TEST (MidiMenu, DismissingChangesNothing)
{
    VellBrisancaProcessor p;
    link (p, 2, 7, P::position);
    p.midiMap->learnTarget.store (P::level);
    p.midiMap->defaultFile().deleteFile();
    bool called = false;
    // 0 is what a popup menu returns when it is dismissed; 4 and -1 are ids that no item of this
    // menu has.
    for (const int result : { 0, 4, -1 })
        ui::handleMidiMenu (p, P::position, result, [&called] (const juce::String&) { called = true; });
    EXPECT_FALSE (called);
    EXPECT_EQ (linksTo (p, P::position), 1);
    EXPECT_EQ (p.midiMap->learnTarget.load(), (int) P::level);
    // Even an unchanged map must not be saved, so the file deleted above stays away.
    EXPECT_FALSE (p.midiMap->defaultFile().exists());
}

// Forwards to a processor and counts what is asked of it.
struct CountingPort : ControlPort
{
    explicit CountingPort (VellBrisancaProcessor& p) : processor (p) {}
    juce::AudioProcessorValueTreeState& parameterStore() override { return counted (processor.parameterStore()); }
    juce::RangedAudioParameter& parameter (int index) const override { return counted (processor.parameter (index)); }
    juce::UndoManager& undo() override { return counted (processor.undo()); }
    vell::MidiMap& midiLinks() const override { return counted (processor.midiLinks()); }
    juce::String describeMidiTarget (int target) const override { return counted (processor.describeMidiTarget (target)); }

    // Counts one request and hands the same object through. Const because some of the port's
    // methods are, which is why the counter is mutable.
    template <typename T>
    T& counted (T& asked_for) const
    {
        ++asked;
        return asked_for;
    }
    // describeMidiTarget returns a string by value, and a temporary cannot bind to the T& of the
    // template above, so text is counted by this overload.
    juce::String counted (juce::String text) const
    {
        ++asked;
        return text;
    }

    VellBrisancaProcessor& processor;
    mutable int asked = 0;
};

// An open menu whose component is deleted (the editor closing) closes without
// touching what the component stood for, which may be gone too.
TEST (MidiMenu, AMenuOutlivingItsComponentDoesNothing)
{
    VellBrisancaProcessor p;
    CountingPort port (p);
    auto owner = std::make_unique<juce::Component>();
    owner->setBounds (0, 0, 200, 100);
    bool called = false;
    ui::showMidiMenu (port, P::position, *owner, [&called] (const juce::String&) { called = true; });
    // Opening the menu may itself ask the port for names and links, so the count is taken
    // afterwards and only later requests matter.
    const auto asked = port.asked;
    // The order is the point of the test: the component goes while its menu is still open, and the
    // menu is dismissed after that.
    owner.reset();
    juce::PopupMenu::dismissAllActiveMenus();
    // The result of a dismissed menu arrives through the message loop. Without running it, the
    // checks would pass before the menu's callback had a chance to do anything.
    pumpMessages();
    EXPECT_EQ (port.asked, asked);
    EXPECT_FALSE (called);
}
