// Time taken by the readers of outside XML on the largest and most hostile
// inputs they accept or refuse: the scan alone, the whole reader, and a host
// state restored into a processor; then attribute values the framework's
// parser builds by quadratic appends, beside plain text of the same size.
// Prints one line per input.

#include "processor/SafeXml.h"
#include "processor/VellBrisancaProcessor.h"
#include "processor/XmlScan.h"
#include "tests/Waiting.h"
#include "tests/XmlCostShapes.h"

#include <chrono>
#include <cstdio>
#include <functional>

namespace
{
// Measures elapsed time on a steady clock, so waiting and other work on the machine count too; the
// attribute tables further down use CPU time instead.
double millisecondsFor (const std::function<void()>& call)
{
    const auto start = std::chrono::steady_clock::now();
    call();
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
}

// Builds one root with a flat row of children. With distinct names, two children give <P0
// v="1"/><P1 v="1"/>; otherwise the same PARAM element repeats with values cycling through 0 to
// 499.
juce::String wideState (int children, bool distinctNames)
{
    juce::String text;
    // Room for the whole text at once, so that the appends need not reallocate: the longest PARAM
    // child, with a value of three digits, takes 36 bytes, and the root's two tags take 49
    // together.
    text.preallocateBytes ((size_t) children * 40 + 64);
    text << "<VELL_BRISANCA presetName=\"WIDE\">";
    for (int i = 0; i < children; ++i)
        if (distinctNames)
            text << "<P" << i << " v=\"1\"/>";
        else
            text << "<PARAM id=\"grain_size\" value=\"" << (i % 500) << "\"/>";
    return text + "</VELL_BRISANCA>";
}

} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI framework;
    // Opening tags with no closing ones: 750000 bytes that nest 250000 levels deep if they are
    // read as markup.
    const auto deep = juce::String::repeatedString ("<a>", 250000);

    const struct
    {
        const char* name;
        juce::String text;
    } inputs[] = {
        { "quote in a closing tag, 250000 deep", "<R><b></x \">" + deep + "\">" },
        { "unknown entity read as markup, 250000 deep", "<R>&" + deep + ";</R>" },
        { "200000 entities without end", "<R>" + juce::String::repeatedString ("&", 200000) },
        { "wide state, 110000 PARAM children", wideState (110000, false) },
        { "wide state, 4096 distinct names", wideState (4095, true) },
        { "wide state, 100000 distinct names", wideState (100000, true) },
    };

    std::printf ("%-46s %10s %10s %12s %8s\n", "input", "bytes", "scan ms", "reader ms", "taken");
    for (const auto& input : inputs)
    {
        vell::XmlScan scan;
        // The results land in variables outside the timed calls, so freeing them is not timed. A
        // null pointer from the reader means that the input was refused.
        const double scanMs = millisecondsFor ([&] { scan = vell::scanXml (input.text, vell::defaultMaxXmlDepth); });
        std::unique_ptr<juce::XmlElement> xml;
        const double readMs = millisecondsFor ([&] { xml = vell::parseUntrustedXml (input.text); });
        std::printf ("%-46s %10d %10.1f %12.1f %8s\n", input.name, (int) input.text.getNumBytesAsUTF8(), scanMs, readMs,
                     xml != nullptr ? "yes" : "no");
    }

    // One processor takes all three sizes in turn, so each load after the first replaces the state
    // left by the one before.
    VellBrisancaProcessor processor;
    const auto preset = juce::File::createTempFile (".xml");
    for (const int children : { 10000, 110000, 200000 })
    {
        const auto text = wideState (children, false);
        const auto bytes = vell::testkit::wrappedHostText (text);
        const double stateMs = millisecondsFor ([&] { processor.setStateInformation (bytes.getData(), (int) bytes.getSize()); });
        // The file is written outside the timed call; the preset time covers loadUserPreset()
        // alone.
        preset.replaceWithText (text);
        const double presetMs = millisecondsFor ([&] { processor.loadUserPreset (preset); });
        std::printf ("%6d PARAM children (%8d bytes): host state %8.1f ms, user preset %8.1f ms\n", children,
                     (int) bytes.getSize(), stateMs, presetMs);
    }
    preset.deleteFile();

    // CPU time of this thread, so that other work on the machine does not count.
    std::printf ("\n%-40s %10s %10s %12s %8s\n", "attribute values", "bytes", "scan ms", "reader ms", "taken");
    // The sizes differ by a factor of four: work that grows linearly takes about 4 times as long
    // in the second round, quadratic work about 16 times.
    for (const int bytes : { 1 << 20, 4 << 20 })
    {
        auto shapes = vell::testkit::xmlCostShapes ("VELL_BRISANCA", bytes);
        // Plain text goes first, as the yardstick for the shapes printed below it.
        shapes.insert (shapes.begin(), { "plain text", vell::testkit::plainXml ("VELL_BRISANCA", bytes) });
        for (const auto& shape : shapes)
        {
            vell::XmlScan scan;
            const double scanMs = 1000.0 * vell::testkit::cpuSecondsFor ([&] { scan = vell::scanXml (shape.text, vell::defaultMaxXmlDepth); });
            std::unique_ptr<juce::XmlElement> xml;
            const double readMs = 1000.0 * vell::testkit::cpuSecondsFor ([&] { xml = vell::parseUntrustedXml (shape.text); });
            std::printf ("%-40s %10d %10.1f %12.1f %8s\n", shape.name, (int) shape.text.getNumBytesAsUTF8(), scanMs, readMs,
                         xml != nullptr ? "yes" : "no");
        }
    }

    // What the scan spares the message thread: the framework's parser alone.
    for (const int bytes : { 1 << 18, 1 << 19, 1 << 20 })
    {
        // Each round doubles the size, so a quadratic cost shows as a time about four times that
        // of the line before.
        const auto plain = vell::testkit::plainXml ("R", bytes);
        const auto hostile = vell::testkit::xmlCostShapes ("R", bytes)[0];
        // The parsed tree is dropped inside the timed call, so these figures include freeing it,
        // unlike the reader times in the tables.
        const double plainMs = 1000.0 * vell::testkit::cpuSecondsFor ([&] { juce::parseXML (plain); });
        const double hostileMs = 1000.0 * vell::testkit::cpuSecondsFor ([&] { juce::parseXML (hostile.text); });
        std::printf ("framework parser alone, %7d bytes: plain %8.1f ms, %s %8.1f ms\n", bytes, plainMs, hostile.name, hostileMs);
    }
    return 0;
}
