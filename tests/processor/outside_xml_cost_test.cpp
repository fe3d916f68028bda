// What the framework's parser spends building attribute values: the scan
// counts it, so that every reader of outside XML refuses values whose appends
// grow with the square of their size before the parser runs, and spends on
// them no more than on plain text of the same size.
#include "processor/MidiMap.h"
#include "processor/XmlScan.h"
#include "tests/ClockedProcessor.h"
#include "tests/EditorTestKit.h"
#include "tests/OutsideFixtures.h"
#include "tests/SoundFixtures.h"
#include "tests/XmlCostShapes.h"
#include "tools/DipTemplates.h"
#include "ui/editor/SettingsFile.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vell::brisanca;
using vell::testkit::paddedRoot;
using vell::testkit::plainXml;
using vell::testkit::cpuSecondsFor;
using vell::testkit::wrappedHostText;
using vell::testkit::xmlCostShapes;

namespace
{
constexpr int textBytes = 1 << 20;

void writeText (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithText (text));
}

// One reader of outside XML: `place` puts a text where it reads (not timed),
// `read` reads it as the instrument does.
struct Reader
{
    const char* name;
    juce::String root;
    std::function<void (const juce::String&)> place;
    std::function<void()> read;
};
} // namespace

TEST (OutsideXmlCost, TheScanCountsWhatTheParserSpendsOnAttributeValues)
{
    for (const auto& shape : xmlCostShapes ("r", textBytes))
    {
        SCOPED_TRACE (shape.name);
        EXPECT_TRUE (vell::scanXml (shape.text, 16).refused);
    }

    // Plain values, entities in text (which the parser gathers without
    // copying), and values with more entities than any file of ours holds.
    const struct
    {
        const char* name;
        juce::String text;
    } taken[] = {
        { "a plain value", plainXml ("r", textBytes) },
        { "entities in text", "<r>" + juce::String::repeatedString ("x&lt;", textBytes / 5) + "</r>" },
        { "a path of accented letters", paddedRoot ("r", "/&#233;t&#233;", 4096) },
        // A reference adds its letter to the value, two bytes here, not the
        // seven it is spelled in.
        { "twelve paths of 250 Cyrillic letters, each a reference",
          paddedRoot ("r", "/" + juce::String::repeatedString ("&#1072;", 250), 12 * 1751 + 20) },
        { "many short values with entities",
          "<r>" + juce::String::repeatedString ("<v name=\"A &amp; B\" val=\"/a/b &amp; c.wav&#10;/d.wav\"/>", 20000) + "</r>" },
    };
    for (const auto& c : taken)
    {
        SCOPED_TRACE (c.name);
        const auto scan = vell::scanXml (c.text, 16);
        EXPECT_FALSE (scan.refused);
        EXPECT_TRUE (scan.whole());
    }
}

TEST (OutsideXmlCost, EveryReaderSpendsOnHostileValuesNoMoreThanOnPlainText)
{
    ClockedProcessor p;
    const auto preset = vell::testkit::fixtureFolder ("cost-presets").getChildFile ("Shared.xml");
    const auto mapFile = p.midiLinks().defaultFile();
    const Reader readers[] = {
        { "preset", "VELL_BRISANCA", [&] (const juce::String& text) { writeText (preset, text); },
          [&] { p.loadUserPreset (preset); } },
        { "MIDI map", "MIDI_MAP", [&] (const juce::String& text) { writeText (mapFile, text); },
          [&] { p.midiLinks().loadDefault(); } },
        { "DIP templates", "VELL_BRISANCA_DIP_TEMPLATES", [] (const juce::String& text) { writeText (userTemplateFile(), text); },
          [] { loadUserDipTemplates(); } },
        { "settings", "PROPERTIES", [] (const juce::String& text) { writeText (vell::testkit::editorSettingsFile(), text); },
          [] { ui::openSettingsFile (VellBrisancaEditor::settingsOptions()); } },
    };

    // The host state comes as bytes, read at once: its own table.
    juce::MemoryBlock state;
    const auto restore = [&] { p.setStateInformation (state.getData(), (int) state.getSize()); };
    state = wrappedHostText (plainXml ("VELL_BRISANCA", textBytes));
    restore(); // once before measuring
    p.presetName = "KEPT";
    const double plainState = cpuSecondsFor (restore);
    EXPECT_EQ (p.presetName, "INIT") << "a plain state is taken";
    for (const auto& shape : xmlCostShapes ("VELL_BRISANCA", textBytes))
    {
        SCOPED_TRACE (shape.name);
        state = wrappedHostText (shape.text);
        p.presetName = "KEPT";
        EXPECT_LE (cpuSecondsFor (restore), 10.0 * plainState);
        EXPECT_EQ (p.presetName, "KEPT") << "refused, nothing changed";
    }

    for (const auto& reader : readers)
    {
        SCOPED_TRACE (reader.name);
        reader.place (plainXml (reader.root, textBytes));
        reader.read();
        reader.place (plainXml (reader.root, textBytes));
        const double plain = cpuSecondsFor (reader.read);
        for (const auto& shape : xmlCostShapes (reader.root, textBytes))
        {
            SCOPED_TRACE (shape.name);
            reader.place (shape.text);
            EXPECT_LE (cpuSecondsFor (reader.read), 10.0 * plain);
        }
    }
}
