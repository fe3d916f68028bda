// What the framework reads from a host's state before the instrument sees it:
// the LV2 text it decodes and the VST3 private data it reads, checked against
// what they claim; and an LV2 host's restore and save of such states, through
// the built bundle and the system's lilv.

#include "processor/FactoryPresets.h"
#include "processor/HostStateDecoding.h"
#include "processor/SafeXml.h"
#include "tests/ClockedProcessor.h"
#include "tests/OutsideFixtures.h"
#include "tests/SoundFixtures.h"
#include "tests/Waiting.h"

#include <gtest/gtest.h>

using namespace vell::brisanca;
using vell::testkit::bytesOf;

namespace
{
// A text of `size` bytes as the framework writes it, every character the same.
juce::String wholeTextOf (juce::int64 size)
{
    return juce::String (size) + "." + juce::String::repeatedString ("A", (int) ((size * 8 + 5) / 6));
}

juce::MemoryBlock binaryOf (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    return out.getMemoryBlock();
}

juce::MemoryBlock operator+ (juce::MemoryBlock a, const juce::MemoryBlock& b)
{
    a.append (b.getData(), b.getSize());
    return a;
}

juce::MemoryBlock zeroEnded (const char* text) { return { text, std::strlen (text) + 1 }; }

// A text of bytes with its characters in lines of 76, as mail and editors wrap it.
juce::String wrappedText (const juce::String& text, const juce::String& lineBreak)
{
    const auto plain = text.toStdString();
    const auto dot = plain.find ('.') + 1;
    auto wrapped = plain.substr (0, dot);
    for (auto at = dot; at < plain.size(); at += 76)
        wrapped += (at > dot ? lineBreak.toStdString() : std::string()) + plain.substr (at, 76);
    return wrapped;
}
} // namespace

TEST (HostStateDecoding, ATextIsDecodedOnlyWhenItsSizeAgreesWithItsCharacters)
{
    // Whole texts, as the framework writes them, decode as before.
    for (int size : { 0, 1, 2, 3, 4, 5, 6, 7, 100, 1001 })
    {
        juce::MemoryBlock original ((size_t) size);
        for (int i = 0; i < size; ++i)
            original[i] = (char) (i * 37 + 11);
        const auto text = original.toBase64Encoding();
        EXPECT_EQ (vell::base64TextSize (text), std::optional<juce::uint64> ((juce::uint64) size)) << text;

        juce::MemoryBlock decoded;
        EXPECT_TRUE (decoded.fromBase64Encoding (text));
        EXPECT_EQ (decoded, original) << size;
    }

    // So do they with white space where the framework's decoder passes over
    // it: before the size (which it reads as a number), between the size and
    // the dot, and among the characters, as lines wrap them or end them.
    {
        juce::MemoryBlock original (1001);
        for (int i = 0; i < 1001; ++i)
            original[i] = (char) (i * 37 + 11);
        const auto text = original.toBase64Encoding();
        const auto dot = text.indexOfChar ('.');
        for (const auto& spaced : { text + "\n", text + "\r\n", " " + text, "\t\n " + text, text.substring (0, dot) + " \n" + text.substring (dot),
                                    wrappedText (text, "\n"), wrappedText (text, "\r\n") + "\r\n", wrappedText (text, " \v\f") })
        {
            SCOPED_TRACE (spaced.substring (0, 20));
            EXPECT_EQ (vell::base64TextSize (spaced), std::optional<juce::uint64> (1001));
            juce::MemoryBlock decoded;
            EXPECT_TRUE (decoded.fromBase64Encoding (spaced));
            EXPECT_EQ (decoded, original);
        }
    }

    // Any other text gives the bytes that say it was damaged, and nothing sized
    // from its claim: white space inside the size, where the framework would
    // read the digits before it alone, and any character but white space
    // outside the alphabet (a space of another script, a control character).
    for (const char* damaged : { "-1.VMjLgrtF", "4294967295.VMjLgrtF", "2147483647.VMjLgrtF", "300000000.VMjLgrtF",
                                 "6.VMjLgrt", "6.VMjLgrtFA", "6.VMjL rtF", "6.VMjL-rtF", "+6.VMjLgrtF", " +6.VMjLgrtF",
                                 "6VMjLgrtF", ".VMjLgrtF", "6.", "", "6.VMjLgrt\xc3\xa9", "9999999999999999.A",
                                 "0 6.VMjLgrtF", "6.VMjLgrtF\xc2\xa0", "6.VMjL\x01grtF", "6.VMjLgrt \nF\nA", " \n", " .VMjLgrtF" })
    {
        SCOPED_TRACE (damaged);
        EXPECT_FALSE (vell::base64TextSize (juce::CharPointer_UTF8 (damaged)).has_value());
        EXPECT_EQ (checkStateText (juce::CharPointer_UTF8 (damaged)), StateTextFault::damaged);

        juce::MemoryBlock decoded;
        EXPECT_FALSE (decoded.fromBase64Encoding (juce::CharPointer_UTF8 (damaged)));
        EXPECT_EQ (decoded, bytesOfFaultyStateText (StateTextFault::damaged));
        EXPECT_EQ (faultOfStateText (decoded.getData(), decoded.getSize()), StateTextFault::damaged);
    }

    // A whole text of more bytes than any state of ours is not decoded either.
    EXPECT_EQ (checkStateText (wholeTextOf (maxHostStateBytes)), StateTextFault::none);
    for (const auto& tooLarge : { wholeTextOf (maxHostStateBytes + 1), wrappedText (wholeTextOf (maxHostStateBytes + 1), "\n") })
    {
        EXPECT_EQ (checkStateText (tooLarge), StateTextFault::tooLarge);
        juce::MemoryBlock decoded;
        EXPECT_FALSE (decoded.fromBase64Encoding (tooLarge));
        EXPECT_EQ (faultOfStateText (decoded.getData(), decoded.getSize()), StateTextFault::tooLarge);
    }

    // No other bytes pass for a faulty text's.
    auto almost = bytesOfFaultyStateText (StateTextFault::damaged);
    EXPECT_EQ (faultOfStateText (almost.getData(), almost.getSize() - 1), StateTextFault::none);
    almost[4] = 7;
    EXPECT_EQ (faultOfStateText (almost.getData(), almost.getSize()), StateTextFault::none);
}

// The framework's VST3 restore reads its private data with
// ValueTree::readFromData, which reserves and sizes from the counts the data
// claims: data whose claims its bytes do not hold reads as no tree.
TEST (HostStateDecoding, ABinaryTreeIsReadOnlyWhenItsClaimsFitItsBytes)
{
    juce::ValueTree privateData ("JUCEPrivateData");
    privateData.setProperty ("Bypass", true, nullptr);

    juce::ValueTree everyKind ("KINDS");
    everyKind.setProperty ("int", 7, nullptr);
    everyKind.setProperty ("int64", (juce::int64) 1 << 40, nullptr);
    everyKind.setProperty ("double", 0.25, nullptr);
    everyKind.setProperty ("text", "words", nullptr);
    everyKind.setProperty ("bytes", juce::MemoryBlock ("abc", 3), nullptr);
    everyKind.setProperty ("list", juce::Array<juce::var> { 1, "two", juce::Array<juce::var> { 3.0 } }, nullptr);
    everyKind.appendChild (privateData.createCopy(), nullptr);

    juce::ValueTree deep ("D");
    for (int i = 0; i < 20; ++i)
    {
        juce::ValueTree parent ("D");
        parent.appendChild (deep, nullptr);
        deep = parent;
    }

    // A type name, one property, then the counts and sizes as claimed.
    const auto withOneProperty = zeroEnded ("T") + bytesOf ({ 1, 1 }) + zeroEnded ("p");
    const struct
    {
        const char* what;
        juce::MemoryBlock data;
        bool read;
    } cases[] = {
        { "the framework's own private data", binaryOf (privateData), true },
        { "every kind of value", binaryOf (everyKind), true },
        { "no tree", {}, true },
        { "nested deeper than any tree of ours", binaryOf (deep), false },
        { "2^31 - 1 children", zeroEnded ("T") + bytesOf ({ 0, 4, 0xff, 0xff, 0xff, 0x7f }), false },
        { "more children than bytes", zeroEnded ("T") + bytesOf ({ 0, 1, 200 }) + zeroEnded ("C") + bytesOf ({ 0, 0 }), false },
        { "2^31 - 1 properties", zeroEnded ("T") + bytesOf ({ 4, 0xff, 0xff, 0xff, 0x7f }), false },
        { "bytes of 2^31 - 2", withOneProperty + bytesOf ({ 4, 0xff, 0xff, 0xff, 0x7f, 8, 1, 2, 3 }) + bytesOf ({ 0 }), false },
        { "a list of 2^31 - 1", withOneProperty + bytesOf ({ 1, 6, 7, 4, 0xff, 0xff, 0xff, 0x7f }) + bytesOf ({ 0 }), false },
        { "text longer than the bytes", withOneProperty + bytesOf ({ 1, 100, 5, 'a', 'b' }), false },
        { "a count of five bytes", zeroEnded ("T") + bytesOf ({ 5, 1, 0, 0, 0, 0 }), false },
        { "a type without its end", { "JUCEPrivate", 11 }, false },

        // The framework stops reading a tree at a child without a type, or at a
        // negative count of properties, and reads on from there as the next
        // sibling; a size it cannot negate is no size. The check reads on as
        // it does, so nothing the framework reads after them goes unchecked.
        { "a child without a type, then a sibling holding a list longer than its bytes",
          zeroEnded ("R") + bytesOf ({ 0, 1, 2 }) + zeroEnded ("A") + bytesOf ({ 0, 1, 1, 0 }) + zeroEnded ("B")
              + bytesOf ({ 1, 1 }) + zeroEnded ("p") + bytesOf ({ 1, 6, 7, 3, 0xa0, 0x86, 0x01, 0 }),
          false },
        { "a negative count of properties, then a sibling holding a list longer than its bytes",
          zeroEnded ("R") + bytesOf ({ 0, 1, 2 }) + zeroEnded ("C") + bytesOf ({ 0x81, 1, 1, 0, 0, 1, 1 }) + zeroEnded ("B")
              + bytesOf ({ 1, 1 }) + zeroEnded ("p") + bytesOf ({ 1, 6, 7, 3, 0xa0, 0x86, 0x01, 0 }),
          false },
        { "a value's size of -2^31, then a child holding a list longer than its bytes",
          withOneProperty + bytesOf ({ 0x84, 0, 0, 0, 0x80, 2, 1, 0 }) + zeroEnded ("B") + bytesOf ({ 1, 1 }) + zeroEnded ("p")
              + bytesOf ({ 1, 6, 7, 3, 0xa0, 0x86, 0x01, 0 }),
          false },
        { "a list of -2^31 items", withOneProperty + bytesOf ({ 1, 6, 7, 4, 0, 0, 0, 0x80 }) + bytesOf ({ 0 }), false },
        { "a child without a type ends only its parent's children",
          zeroEnded ("R") + bytesOf ({ 0, 1, 2 }) + zeroEnded ("A") + bytesOf ({ 0, 1, 1, 0 }) + zeroEnded ("B")
              + bytesOf ({ 0, 0 }),
          true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const bool checked = isBoundedBinaryTree (c.data.getData(), c.data.getSize(), vell::defaultMaxXmlDepth);
        EXPECT_EQ (checked, c.read);
        if (checked != c.read)
            continue; // the framework would read what the check let through

        // The framework's reading, which the plug-ins' link sends through the check.
        const auto tree = juce::ValueTree::readFromData (c.data.getData(), c.data.getSize());
        if (! c.read)
        {
            EXPECT_FALSE (tree.isValid());
        }
    }
    EXPECT_TRUE (juce::ValueTree::readFromData (binaryOf (everyKind).getData(), binaryOf (everyKind).getSize()).isEquivalentTo (everyKind));

    // However the data is cut short, the check reads within it.
    const auto whole = binaryOf (everyKind);
    for (size_t length = 0; length < whole.getSize(); ++length)
        isBoundedBinaryTree (whole.getData(), length, vell::defaultMaxXmlDepth);
}

// The framework's VST3 restore steps back from the chunk's end by the size its
// private data claims, and then past the eight zero bytes before the data: a
// claim that would take it before the chunk's start becomes 0, so that it
// reads no private data; a chunk too short to step back even that far loses
// its size and name. Every other chunk stays as it is.
TEST (HostStateDecoding, AVst3ChunkKeepsOnlyAPrivateDataSizeThatFits)
{
    const auto chunk = [] (size_t before, juce::uint64 claim, const char* name = "JUCEPrivateData")
    {
        juce::MemoryOutputStream out;
        for (size_t i = 0; i < before; ++i)
            out.writeByte ((char) (i * 7 + 1));
        out.writeInt64 ((juce::int64) claim);
        out << name;
        return out.getMemoryBlock();
    };
    // 100 bytes before the size: the instrument's state, the zero bytes and the data.
    const auto size = (juce::uint64) chunk (100, 0).getSize();

    const auto seven = chunk (7, 0);
    const struct
    {
        const char* what;
        juce::MemoryBlock chunk;
        juce::MemoryBlock mended;
    } cases[] = {
        { "a claim of 20", chunk (100, 20), chunk (100, 20) },
        { "a claim of everything before the zero bytes", chunk (100, 92), chunk (100, 92) },
        { "a claim reaching into the zero bytes' place", chunk (100, 93), chunk (100, 0) },
        { "a claim of the chunk's size - 22", chunk (100, size - 22), chunk (100, 0) },
        { "a claim of 2^32 + 5", chunk (100, 0x100000005ull), chunk (100, 0) },
        { "a claim of 2^64 - 1", chunk (100, ~0ull), chunk (100, 0) },
        { "another name", chunk (100, ~0ull, "JUCEPrivateDatA"), chunk (100, ~0ull, "JUCEPrivateDatA") },
        { "eight bytes before a claim of 0", chunk (8, 0), chunk (8, 0) },
        { "seven bytes before a claim of 0", seven, { seven.getData(), 7 } },
        { "nothing before a claim of 0", chunk (0, 0), {} },
        { "shorter than a size and the name", { "JUCEPrivateData", 15 }, { "JUCEPrivateData", 15 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto mended = c.chunk;
        EXPECT_EQ (mendVst3PrivateDataClaim (mended), ! vell::testkit::sameBytes (c.chunk, c.mended));
        EXPECT_TRUE (vell::testkit::sameBytes (mended, c.mended));
    }
}

namespace
{
constexpr const char* hostedUri = "https://halvicor.invalid/vell-brisanca";

juce::File builtFolder()
{
    juce::File build (VELL_BUILD_DIR);
    if (const auto* fromEnv = std::getenv ("VELL_BUILD_DIR"); fromEnv != nullptr && *fromEnv != 0)
        build = juce::File (juce::String (fromEnv));
    return build;
}

juce::File lv2Bundle()
{
    const auto base = builtFolder().getChildFile ("VellBrisanca_artefacts");
    for (const char* config : { "Release", "RelWithDebInfo", "Debug", "MinSizeRel" })
        if (const auto bundle = base.getChildFile (config).getChildFile ("LV2/VELL BRISANCA.lv2"); bundle.isDirectory())
            return bundle;
    return base.getChildFile ("Release/LV2/VELL BRISANCA.lv2");
}

// What an LV2 host saves after restoring `text` as a session's state.
struct HostRound
{
    juce::String saved;
    juce::int64 peakKilobytes = 0;
    juce::String output;
    bool finished = false;
};

HostRound restoreAndSaveInLv2Host (const juce::String& text)
{
    const auto folder = vell::testkit::fixtureFolder ("lv2-state-texts");
    const auto textFile = folder.getChildFile ("state.txt");
    const auto savedFile = folder.getChildFile ("saved.txt");
    savedFile.deleteFile();
    textFile.replaceWithText (text);

    HostRound round;
    juce::ChildProcess host;
    if (! host.start (juce::StringArray { builtFolder().getChildFile ("tests/vell_lv2_state_restore").getFullPathName(),
                                          lv2Bundle().getFullPathName(), hostedUri, juce::String (hostedUri) + ":StateString",
                                          textFile.getFullPathName(), savedFile.getFullPathName() }))
        return round;
    round.output = host.readAllProcessOutput();
    round.finished = host.waitForProcessToFinish ((int) (1000.0 * vell::testkit::hangWatchdogSeconds)) && host.getExitCode() == 0;
    round.saved = savedFile.loadFileAsString();
    round.peakKilobytes = round.output.fromFirstOccurrenceOf ("peak_kb ", false, false).getLargeIntValue();
    return round;
}

juce::ValueTree treeOfBytes (const juce::MemoryBlock& block)
{
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize()))
        return juce::ValueTree::fromXml (*xml);
    return {};
}
} // namespace

// An LV2 host opening a session whose state claims any size, and saving it
// again: nothing takes it down or swells it, and what it saves is a state of
// the instrument no larger than one it reads. An older state of a factory
// preset comes back at that preset's program, and so does a state whose text
// has white space where the framework's decoder passes over it.
TEST (HostStateDecoding, AnLv2HostRestoresAndSavesAnyStateTextWithinTheStateBound)
{
    ASSERT_TRUE (builtFolder().getChildFile ("tests/vell_lv2_state_restore").existsAsFile());

    const auto& presets = getFactoryPresets();
    const auto kelpDark = (int) std::distance (presets.begin(), std::find_if (presets.begin(), presets.end(), [] (const auto& preset)
                                                                               { return preset.name == "Kelp Dark"; }));
    juce::MemoryBlock older;
    {
        ClockedProcessor p;
        p.loadFactoryPreset (kelpDark, false);
        p.getStateInformation (older);
        auto tree = treeOfBytes (older);
        tree.getChildWithName ("MIDI_SETTINGS").removeProperty ("program", nullptr);
        juce::AudioProcessor::copyXmlToBinary (*tree.createXml(), older);
    }

    // A state of the same preset as the instrument writes it today, whose
    // text a host or an editor may have wrapped.
    juce::MemoryBlock current;
    {
        ClockedProcessor p;
        p.loadFactoryPreset (kelpDark, false);
        p.getStateInformation (current);
    }
    const auto currentText = current.toBase64Encoding();

    const struct
    {
        const char* what;
        juce::String text;
        int program; // the program saved back
    } cases[] = {
        { "a state's text with a line break after it", currentText + "\n", kelpDark },
        { "a state's text with a space before it", " " + currentText, kelpDark },
        { "a state's text wrapped every 76 characters", wrappedText (currentText, "\n"), kelpDark },
        { "a state's text in lines ending in CR LF", wrappedText (currentText, "\r\n") + "\r\n", kelpDark },
        { "a whole text a byte larger than any state of ours, wrapped", wrappedText (wholeTextOf (maxHostStateBytes + 1), "\n"), 0 },
        { "a claim of 300,000,000", "300000000.VMjLgrtF", 0 },
        { "a claim of 2,147,483,647", "2147483647.VMjLgrtF", 0 },
        { "a claim of -1", "-1.VMjLgrtF", 0 },
        { "a claim of 4,294,967,295", "4294967295.VMjLgrtF", 0 },
        { "a whole text a byte larger than any state of ours", wholeTextOf (maxHostStateBytes + 1), 0 },
        { "an older state of a factory preset", older.toBase64Encoding(), kelpDark },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto round = restoreAndSaveInLv2Host (c.text);
        ASSERT_TRUE (round.finished) << round.output;
        EXPECT_LT (round.peakKilobytes, 300 * 1024) << round.output;

        const auto size = vell::base64TextSize (round.saved);
        ASSERT_TRUE (size.has_value()) << round.saved.substring (0, 40);
        EXPECT_LE ((juce::int64) *size, maxHostStateBytes);

        juce::MemoryBlock saved;
        ASSERT_TRUE (saved.fromBase64Encoding (round.saved));
        ASSERT_TRUE (treeOfBytes (saved).hasType ("VELL_BRISANCA"));

        // The session opened again: at the program and with the name it was saved with.
        ClockedProcessor reopened;
        reopened.setStateInformation (saved.getData(), (int) saved.getSize());
        EXPECT_EQ (reopened.getCurrentProgram(), c.program);
        EXPECT_EQ (reopened.presetName, c.program == kelpDark ? "Kelp Dark" : "INIT");
        EXPECT_TRUE (reopened.refusedHostStateLine().isEmpty());
    }
}
