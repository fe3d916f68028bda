/*
 * Turns the full array of parameter values into a short template and back, and lists of templates
 * into XML and back. Factory templates are built from names through make(), and the user's come
 * from templatesIn(), which bounds every number it reads. Saving uses that same reader, through
 * givesTemplates(), to decide whether the file already there may be replaced. Each DIP takes two
 * neighbouring rows of the value array, its switch and then its depth, while a template holds one
 * number where 0 means off.
 */
#include "tools/DipTemplates.h"

#include "engine/RootSample.h"
#include "processor/OutsideFiles.h"
#include "processor/SafeXml.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace vell::brisanca
{
namespace
{
    struct Depth
    {
        const char* dip;
        float depth;
    };

    // Looks up the rate and the DIPs by name, so the factory table does not depend on their order.
    // Both must be spelt exactly as in the parameter's choices and in dipNames. DIPs that are not
    // listed stay at 0, which is off.
    DipTemplate make (const char* name, RampShape shape, const char* rate, std::initializer_list<Depth> depths)
    {
        DipTemplate t { name, shape, specs()[P::ramp_rate].choices.indexOf (rate), {} };
        for (const auto& [dip, depth] : depths)
        {
            // A lambda cannot portably capture a structured binding by its name alone before
            // C++20, hence the copy `dip = dip`.
            const auto* found = std::find_if (std::begin (dipNames), std::end (dipNames),
                                              [dip = dip] (const char* n) { return juce::String (n) == dip; });
            t.depths[(size_t) (found - std::begin (dipNames))] = depth;
        }
        return t;
    }

    // Leading decimal integer, or `absent` when the attribute is missing.
    int readInt (const juce::XmlElement& e, const char* attribute, int absent, int low, int high)
    {
        // Only a missing attribute gives `absent`. One that is present but has no leading digits
        // reads as 0 and is then clamped.
        if (! e.hasAttribute (attribute))
            return absent;
        const auto text = e.getStringAttribute (attribute).trimStart();
        const bool negative = text.startsWithChar ('-');
        // Nine digits at most, since 999,999,999 still fits an int and a longer run could
        // overflow. With bounds 0 and 6, "7.9" reads as 7 and becomes 6, and "-12abc" reads as -12
        // and becomes 0.
        const auto digits = text.substring (negative || text.startsWithChar ('+') ? 1 : 0)
                                .initialSectionContainingOnly ("0123456789")
                                .substring (0, 9);
        const int value = digits.getIntValue();
        return std::clamp (negative ? -value : value, low, high);
    }

    float readDepth (const juce::String& token)
    {
        const double value = token.getDoubleValue();
        // NaN is tested first because std::clamp would let it through: its comparisons with the
        // bounds are both false.
        return std::isnan (value) ? 0.0f : (float) std::clamp (value, -1.0, 1.0);
    }

    const char* const templatesTag = "VELL_BRISANCA_DIP_TEMPLATES";
    // 1,048,576 bytes. Reading, writing and the check of the old file share this bound, so change
    // it in one place only.
    constexpr juce::int64 maxTemplateFileBytes = 1 << 20;

    // Does not look at the root's own tag, so a list under another root still loads.
    std::vector<DipTemplate> templatesIn (const juce::XmlElement& root)
    {
        std::vector<DipTemplate> templates;
        for (const auto* e : root.getChildIterator())
        {
            if (! e->getTagName().equalsIgnoreCase ("TEMPLATE"))
                continue;

            DipTemplate t;
            t.name = e->getStringAttribute ("name");
            // The upper bound 6 is RampShape::drift, the last shape. A new shape needs a higher
            // bound here, or it would load as drift.
            t.shape = (RampShape) readInt (*e, "shape", 1, 0, 6);
            t.rate = readInt (*e, "rate", 4, 0, 8);

            juce::StringArray tokens;
            tokens.addTokens (e->getStringAttribute ("depths"), " ", {});
            // A depth's place in the list decides its DIP. With fewer than 18 the rest stay at 0,
            // and any beyond 18 are ignored.
            for (int i = 0; i < std::min (tokens.size(), 18); ++i)
                t.depths[(size_t) i] = readDepth (tokens[i]);

            // A template without a name is dropped: findDipTemplate() returns an empty name to say
            // that nothing matched.
            if (t.name.isNotEmpty())
                templates.push_back (std::move (t));
        }
        return templates;
    }

    // The file's bytes give templates, or are the empty list as we write it.
    bool givesTemplates (const juce::MemoryBlock& bytes)
    {
        const auto root = parseUntrustedXml (bytes.getData(), bytes.getSize());
        if (root == nullptr)
            return false;
        if (! templatesIn (*root).empty())
            return true;
        // Deleting the last template saves a root with no children, and that file may be replaced
        // too. A root whose templates all lack names has children, so it fails here and is kept
        // aside.
        return root->hasTagName (templatesTag) && ! hasChildElements (*root);
    }

    // Rounding to three decimals shifts a depth by about 0.0005 at most, well within the 0.005
    // that findDipTemplate() allows, so a reloaded template still matches the wind it was captured
    // from.
    juce::String depthText (float depth)
    {
        // Three decimals, and no "-0.000" for a depth that rounds to nothing.
        return juce::String (std::abs (depth) < 0.0005f ? 0.0 : (double) depth, 3);
    }
} // namespace

const std::vector<DipTemplate>& getFactoryDipTemplates()
{
    using S = RampShape;
    // Built on the first call, because make() reads the parameter specs. The returned reference
    // stays valid for the rest of the program.
    static const std::vector<DipTemplate> templates {
        make ("RISING TIDE", S::rise, "4 BARS", { { "POSITION", 0.35f }, { "DENSITY", 0.3f }, { "SPACE", 0.25f } }),
        make ("SLOW TIDE", S::sine, "8 BARS", { { "POSITION", 0.2f }, { "SIZE", 0.4f }, { "TILT", -0.3f } }),
        make ("WIND ON THE WALL", S::drift, "2 BARS", { { "SPRAY", 0.4f }, { "LOOSE", 0.6f }, { "SPREAD", 0.5f } }),
        make ("BREATH", S::sine, "1 BAR", { { "DENSITY", 0.45f }, { "LEVEL", 0.2f }, { "TILT", 0.25f } }),
        make ("SNOWFALL", S::fall, "2 BARS", { { "SIZE", -0.5f }, { "DENSITY", 0.5f }, { "SPREAD", 0.4f } }),
        make ("ICE SHELF", S::drift, "16 BARS", { { "SCAN", -0.3f }, { "PITCH", -0.15f }, { "SPACE", 0.4f } }),
        make ("FLOCK", S::random, "1/4", { { "SCATTER", 0.5f }, { "SPREAD", 0.6f }, { "REVERSE", 0.4f } }),
        make ("UNDERTOW", S::bounce, "4 BARS", { { "PITCH", -0.2f }, { "FEEDBACK", 0.3f }, { "TILT", -0.45f } }),
        make ("MELTWATER", S::bounce, "1/8", { { "DENSITY", 0.6f }, { "LEVEL", 0.25f } }),
        make ("ECHO CANYON", S::sine, "2 BARS", { { "REVERSE", 0.3f }, { "ECHO", 0.6f }, { "FEEDBACK", 0.35f } }),
        make ("SCATTERED LIGHT", S::random, "1/2", { { "POSITION", 0.15f }, { "SPRAY", 0.3f }, { "SCATTER", 0.7f } }),
        make ("DEEP WATER", S::drift, "8 BARS",
              { { "SIZE", 0.4f }, { "DRIFT", 0.6f }, { "SPACE", 0.3f }, { "TILT", -0.5f } }),
    };
    return templates;
}

std::array<float, numParams> applyDipTemplate (std::array<float, numParams> values, const DipTemplate& t)
{
    values[P::ramp_shape] = (float) t.shape;
    values[P::ramp_rate] = (float) t.rate;
    for (int k = 0; k < 18; ++k)
    {
        // dipSwitchRow() counts DIPs from 1 and the template's array from 0. The row it gives is
        // the switch, and the next one is the depth.
        const auto row = (size_t) dipSwitchRow (k + 1);
        const float depth = t.depths[(size_t) k];
        // Every switch is written, on or off. BREATH sets DENSITY, LEVEL and TILT on and turns the
        // other fifteen off, whatever was on before.
        values[row] = depth != 0.0f ? 1.0f : 0.0f;
        if (depth != 0.0f)
            values[row + 1] = depth;
    }
    return values;
}

DipTemplate captureDipTemplate (const std::array<float, numParams>& values, const juce::String& name)
{
    DipTemplate t { name, (RampShape) (int) values[P::ramp_shape], (int) values[P::ramp_rate], {} };
    for (int k = 0; k < 18; ++k)
    {
        const auto row = (size_t) dipSwitchRow (k + 1);
        // A switch counts as on from 0.5. The 0.01 also matters when matching: it is further than
        // 0.005 from 0, so a DIP that is on at depth 0 does not match a template that leaves it
        // off.
        if (values[row] >= 0.5f)
            t.depths[(size_t) k] = values[row + 1] == 0.0f ? 0.01f : values[row + 1];
    }
    return t;
}

juce::String findDipTemplate (const std::array<float, numParams>& values, const std::vector<DipTemplate>& templates)
{
    // Capturing first makes the depth of a switched-off DIP count as 0, so a leftover depth cannot
    // spoil a match.
    const auto now = captureDipTemplate (values, {});
    for (const auto& t : templates)
    {
        if (t.shape != now.shape || t.rate != now.rate)
            continue;
        bool same = true;
        // Stops at the first DIP that differs. Against a template's 0.35, a depth of 0.354 matches
        // and 0.36 does not.
        for (size_t k = 0; k < 18 && same; ++k)
            same = std::abs (t.depths[k] - now.depths[k]) < 0.005f;
        if (same)
            return t.name;
    }
    return {};
}

juce::File userTemplateFile() { return productFolder().getChildFile ("DIP Templates.xml"); }

bool saveUserDipTemplates (const std::vector<DipTemplate>& templates)
{
    const auto file = userTemplateFile();
    if (! file.getParentDirectory().createDirectory())
        return false;

    // A file the user may still want (hand-edited, half written, not ours) is kept aside.
    if (! clearForWriting (file, "bad", maxTemplateFileBytes, givesTemplates))
        return false;

    juce::XmlElement root (templatesTag);
    for (const auto& t : templates)
    {
        auto* e = root.createNewChildElement ("TEMPLATE");
        e->setAttribute ("name", t.name);
        // Shape and rate are stored as plain numbers, so reordering RampShape or the rate choices
        // would change the meaning of files already saved.
        e->setAttribute ("shape", (int) t.shape);
        e->setAttribute ("rate", t.rate);
        juce::StringArray depths;
        for (float d : t.depths)
            depths.add (depthText (d));
        e->setAttribute ("depths", depths.joinIntoString (" "));
    }
    // Templates the instrument would not read back (names past the file's
    // bound) are not written: the save says it couldn't.
    const auto written = xmlToWrite (root, maxTemplateFileBytes);
    return written.readable && writeWholeFile (file, written.bytes.getData(), written.bytes.getSize());
}

std::vector<DipTemplate> loadUserDipTemplates()
{
    if (const auto root = readUntrustedXml (userTemplateFile(), maxTemplateFileBytes))
        return templatesIn (*root);
    return {};
}
} // namespace vell::brisanca
