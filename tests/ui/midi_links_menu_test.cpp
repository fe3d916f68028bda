// The MIDI menu of the top row: the links it lists, what it enables, and what
// each choice does to the map, the settings and the status line.

#include "processor/VellBrisancaProcessor.h"
#include "tests/MenuOutline.h"
#include "ui/editor/MidiLinksMenu.h"

#include <gtest/gtest.h>

using namespace vell::brisanca;
using namespace vell::brisanca::ui;
using namespace vell::testkit;

namespace
{
// Writes the slot directly, without a learn and without saving the map file. Slots hold the target
// plus one, so target 0 is stored as 1 and differs from an empty slot's 0.
void link (VellBrisancaProcessor& p, int channel, int cc, int target)
{
    p.midiMap->links[(size_t) vell::MidiMap::slotOf (channel, cc)].store (target + 1);
}

// Runs menu choices on a processor and keeps what they report: the status lines in order and how
// often the ports were asked for. It holds a reference, so the processor has to be declared before
// it.
struct Handled
{
    VellBrisancaProcessor& processor;
    juce::StringArray lines;
    int portsOpened = 0;

    // Passes on the handler's own result, which the tests below expect to be true for forgetting
    // all links and false for cancelling or for an id that is no choice.
    bool choose (int id)
    {
        return handleMidiLinks (processor, id, [this] (const juce::String& s) { lines.add (s); },
                                [this] { ++portsOpened; });
    }
};

// Has to name the same file the map saves to, as the forgetting test deletes it here and then
// waits for the handler to write it again.
juce::File mapFile() { return juce::File::getSpecialLocation (juce::File::userMusicDirectory).getChildFile ("Halvicor/VELL BRISANCA/MIDI Map.xml"); }
} // namespace

TEST (MidiLinksMenu, NothingLearnedInAPluginHost)
{
    VellBrisancaProcessor p;
    // The whole menu is compared as one text, so a change of wording, order, id, tick or enabled
    // state fails. Channel ids are 1000 plus the channel, with 1000 itself for OMNI; a new
    // processor listens to OMNI and has program changes on.
    EXPECT_EQ (outline (midiLinksMenu (p, false)),
               "== Right-click any knob, switch or button > MIDI LEARN ==\n"
               "[-1] Nothing learned yet  (off)\n"
               "----\n"
               "[-1] PROGRAM CHANGE picks a factory preset  (off)\n"
               "[1] Forget all MIDI learn  (off)\n"
               "----\n"
               "== MIDI SETTINGS  (kept with the project) ==\n"
               "[>] LISTENS ON:  OMNI\n"
               "    [1000] OMNI  (every channel)  (ticked)\n"
               "    [1001] CHANNEL 1\n"
               "    [1002] CHANNEL 2\n"
               "    [1003] CHANNEL 3\n"
               "    [1004] CHANNEL 4\n"
               "    [1005] CHANNEL 5\n"
               "    [1006] CHANNEL 6\n"
               "    [1007] CHANNEL 7\n"
               "    [1008] CHANNEL 8\n"
               "    [1009] CHANNEL 9\n"
               "    [1010] CHANNEL 10\n"
               "    [1011] CHANNEL 11\n"
               "    [1012] CHANNEL 12\n"
               "    [1013] CHANNEL 13\n"
               "    [1014] CHANNEL 14\n"
               "    [1015] CHANNEL 15\n"
               "    [1016] CHANNEL 16\n"
               "[1020] PROGRAM CHANGE PICKS PRESETS  (ticked)\n"
               "[1063] PORTS: the host's (in a DAW or ORVEDA, the host routes MIDI)  (off)\n");
}

TEST (MidiLinksMenu, LinksInSlotOrderAtMostFortyEight)
{
    VellBrisancaProcessor p;
    // Linked out of order on purpose. The menu is expected to sort by channel first and controller
    // second: CC 7 and CC 74 on channel 1, then CC 1 on channel 2.
    link (p, 2, 1, P::grain_size);
    link (p, 1, 74, 100001);
    link (p, 1, 7, P::level);
    p.midiMap->learnTarget.store (P::spray);

    const auto lines = menuLines (midiLinksMenu (p, true));
    EXPECT_EQ (lines[1].text, "CC 7  ch 1   >   LEVEL");
    EXPECT_EQ (lines[2].text, "CC 74  ch 1   >   RANDOM");
    EXPECT_EQ (lines[3].text, "CC 1  ch 2   >   " + p.describeMidiTarget (P::grain_size));
    for (int i = 1; i <= 3; ++i)
        EXPECT_FALSE (lines[(size_t) i].enabled);
    EXPECT_EQ (findLine (lines, "Nothing learned yet"), nullptr);
    EXPECT_TRUE (findLine (lines, "Forget all MIDI learn")->enabled);
    EXPECT_EQ (findLine (lines, "CANCEL MIDI LEARN")->id, 2);
    // The second argument decides which PORTS line appears: true gives this choice, false the
    // disabled line with id 1063.
    EXPECT_EQ (findLine (lines, "PORTS ...  (the standalone's audio and MIDI devices)")->id, 1041);
    EXPECT_EQ (findLine (lines, "PORTS: the host's (in a DAW or ORVEDA, the host routes MIDI)"), nullptr);

    // Controllers 0 to 46 on channel 3 are 47 links, on top of the three above.
    for (int cc = 0; cc < 47; ++cc) // 50 links in all
        link (p, 3, cc, P::level);
    const auto many = menuLines (midiLinksMenu (p, true));
    int linkLines = 0;
    for (const auto& line : many)
        linkLines += line.text.startsWith ("CC ") ? 1 : 0;
    EXPECT_EQ (linkLines, 48);
    EXPECT_EQ (many[49].text, "... and 2 more");
    EXPECT_EQ (many[50].separator, true);
}

TEST (MidiLinksMenu, ForgettingAndCancelling)
{
    VellBrisancaProcessor p;
    Handled h { p };
    link (p, 1, 7, P::level);
    link (p, 16, 127, 100002);
    // The highest channel and controller, so clearing has to reach the far end of the slots; its
    // target is an action and not a parameter.
    p.midiMap->learnTarget.store (P::spray);
    // Deleted beforehand so that the file existing later shows that forgetting wrote it.
    mapFile().deleteFile();

    EXPECT_TRUE (h.choose (1));
    EXPECT_TRUE (p.midiMap->getLinks().empty());
    EXPECT_EQ (p.midiMap->learnTarget.load(), P::spray); // a waiting learn stays
    EXPECT_TRUE (mapFile().existsAsFile());
    EXPECT_EQ (h.lines, juce::StringArray ("MIDI LEARN  |  ALL LINKS FORGOTTEN"));

    EXPECT_FALSE (h.choose (2));
    EXPECT_EQ (p.midiMap->learnTarget.load(), -1);
    EXPECT_EQ (h.lines[1], "MIDI LEARN  |  CANCELLED");
    EXPECT_EQ (findLine (menuLines (midiLinksMenu (p, false)), "CANCEL MIDI LEARN"), nullptr);

    // A controller moved after cancelling is not learned.
    p.midiMap->handleControlChange (1, 20, 100);
    EXPECT_TRUE (p.midiMap->getLinks().empty());
}

TEST (MidiLinksMenu, ChannelProgramChangesAndPorts)
{
    VellBrisancaProcessor p;
    Handled h { p };

    h.choose (1005);
    EXPECT_EQ (p.midiChannel.load(), 5);
    EXPECT_EQ (h.lines[0], "MIDI  |  CHANNEL 5  |  PROGRAM CHANGE ON");
    // Built again after each choice, because a menu shows the processor's state at the time it is
    // made.
    const auto lines = menuLines (midiLinksMenu (p, false));
    EXPECT_TRUE (findLine (lines, "LISTENS ON:  5")->submenu);
    EXPECT_TRUE (findLine (lines, "CHANNEL 5")->ticked);
    EXPECT_FALSE (findLine (lines, "OMNI  (every channel)")->ticked);

    // The same id switches program changes off and on again, so its effect depends on the state
    // before.
    h.choose (1020);
    EXPECT_FALSE (p.programChange.load());
    EXPECT_EQ (h.lines[1], "MIDI  |  CHANNEL 5  |  PROGRAM CHANGE OFF");
    EXPECT_FALSE (findLine (menuLines (midiLinksMenu (p, false)), "PROGRAM CHANGE PICKS PRESETS")->ticked);
    h.choose (1020);
    EXPECT_TRUE (p.programChange.load());
    EXPECT_EQ (h.lines[2], "MIDI  |  CHANNEL 5  |  PROGRAM CHANGE ON");

    h.choose (1000);
    EXPECT_EQ (h.lines[3], "MIDI  |  CHANNEL OMNI  |  PROGRAM CHANGE ON");

    h.choose (1041);
    EXPECT_EQ (h.portsOpened, 1);
    EXPECT_EQ (h.lines[4], "MIDI  |  PORTS");

    // None of these is a choice the handler takes: 999 and 1017 sit just outside the channel ids
    // 1000 to 1016, and 1063 is the disabled PORTS line. They must add no status line, so the
    // count stays at the five from above.
    for (int id : { 0, -1, 3, 999, 1017, 1063 })
        EXPECT_FALSE (h.choose (id)) << id;
    EXPECT_EQ (h.lines.size(), 5);
    // OMNI is stored as channel 0, and the ids that were turned down have not changed it.
    EXPECT_EQ (p.midiChannel.load(), 0);
}
