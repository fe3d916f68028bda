// The same seed and settings give the same clip on every run and machine: the
// clips of a table of settings (every style, every bass pattern and melody
// style, strum, loose lengths and pulse) written as text must match the
// committed tests/data/chord_clips.txt line for line.
//
// After a deliberate change of the generator, write the file anew with
//   VELL_WRITE_FIXTURES=1 build/tests/vell_tests --gtest_filter='ClipFixture.*'
// and review its diff before committing it.

#include "padgen/ChordName.h"
#include "padgen/Generator.h"
#include "padgen/Styles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
const std::string fixturePath = std::string (VELL_TEST_SOURCE_DIR) + "/data/chord_clips.txt";

padgen::Settings caseSettings (int style)
{
    padgen::Settings s;
    s.style = style;
    padgen::applyStyleDefaults (s);
    s.key = style % 12;
    s.octave = 3 + style % 3;
    s.phrases = 1 + style % 2;
    constexpr double bars[] = { 0.5, 1.0, 2.0, 4.0 };
    s.barsPerChord = bars[(style / 2) % 4];
    s.size = style % 3;
    s.bass = true;
    s.bassPattern = style % 4;
    s.melody = style % 8 != 7;
    s.melodyStyle = (padgen::MelodyStyle) ((style / 4) % 4);
    s.strum = style % 3 == 0;
    s.looseLengths = style % 5 == 1;
    s.pulse = style % 7 == 2;
    if (s.pulse)
        s.barsPerChord = 0.5; // a strike per sixteenth: short chords keep the text small
    s.repeats = style % 11 == 4 ? 2 : 1;
    return s;
}

std::string clipText (int style)
{
    const auto s = caseSettings (style);
    const std::uint64_t seed = 1000 + (std::uint64_t) style * 37;
    padgen::Generator g;
    g.rng.seed (seed);
    g.generate (s);
    const auto clip = g.buildClip (s);

    std::ostringstream out;
    out << "style " << padgen::styles()[(size_t) style].id << " seed " << seed << " bass " << s.bassPattern
        << " melody " << (s.melody ? (int) s.melodyStyle : -1) << " length " << clip.lengthTicks << "\n";
    out << "chords";
    for (const auto& c : g.chords)
        out << " " << padgen::chordSymbol (c.pitches, c.root, c.bassNote);
    out << "\n";
    for (const auto& track : clip.tracks)
    {
        // start+length:pitch@velocity
        out << track.name << ":";
        for (const auto& n : track.notes)
            out << " " << n.start << "+" << n.length << ":" << n.pitch << "@" << n.velocity;
        out << "\n";
    }
    return out.str();
}

std::string allClipsText()
{
    std::string text;
    for (int style = 0; style < (int) padgen::styles().size(); ++style)
        text += clipText (style);
    return text;
}

std::vector<std::string> linesOf (const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in (text);
    for (std::string line; std::getline (in, line);)
        lines.push_back (line);
    return lines;
}
} // namespace

TEST (ClipFixture, TheTableCoversEveryStylePatternAndMelodyStyle)
{
    bool pattern[4] = {}, melody[4] = {}, strum = false, loose = false, pulse = false;
    for (int style = 0; style < (int) padgen::styles().size(); ++style)
    {
        const auto s = caseSettings (style);
        pattern[s.bassPattern] = true;
        if (s.melody)
            melody[(int) s.melodyStyle] = true;
        strum |= s.strum;
        loose |= s.looseLengths;
        pulse |= s.pulse;
    }
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_TRUE (pattern[i]) << "bass pattern " << i;
        EXPECT_TRUE (melody[i]) << "melody style " << i;
    }
    EXPECT_TRUE (strum && loose && pulse);
}

TEST (ClipFixture, ClipsMatchTheCommittedText)
{
    const auto text = allClipsText();

    if (const char* write = std::getenv ("VELL_WRITE_FIXTURES"); write != nullptr && std::string (write) == "1")
    {
        std::ofstream (fixturePath, std::ios::binary) << text;
        GTEST_SKIP() << "wrote " << fixturePath;
    }

    std::ifstream in (fixturePath, std::ios::binary);
    ASSERT_TRUE (in.good()) << "missing " << fixturePath;
    std::stringstream stored;
    stored << in.rdbuf();

    const auto expected = linesOf (stored.str());
    const auto actual = linesOf (text);
    for (size_t i = 0; i < std::min (expected.size(), actual.size()); ++i)
        ASSERT_EQ (actual[i], expected[i]) << "first difference at line " << i + 1;
    EXPECT_EQ (actual.size(), expected.size());
}
