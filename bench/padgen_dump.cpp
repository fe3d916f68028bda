// Prints the chord generator's settings record, progression and clip as JSON,
// for checking by eye and by other tools: the clip's tracks in ticks (480 per
// beat) and, from parameter values, the player's clip in beats. A tick note is
// [start, length, pitch, velocity]; a beat note [start, length, pitch,
// velocity 0..1, layer].
//
//   padgen_dump --params FILE     FILE (or - for standard input) holds the 178
//                                 parameter values as a JSON array in table
//                                 order, or as an object of parameter id to
//                                 value (missing ids keep their defaults)
//   padgen_dump --seed N [--settings JSON]
//                                 seed N with the generator's default settings,
//                                 changed by the fields of the JSON object
//                                 (field names as in the settings record)

#include "engine/BrisancaParams.h"
#include "padgen/ChordName.h"
#include "padgen/Generator.h"
#include "padgen/Styles.h"
#include "processor/ChordClip.h"
#include "processor/ChordSettings.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <iostream>
#include <sstream>

using namespace vell::brisanca;

namespace
{
// Returns the exit code as well, so that main can end with "return usage()". Code 2 means a
// command line of the wrong form; code 1 means that the input was refused or the work failed.
int usage()
{
    std::cerr << "usage: padgen_dump --params FILE|-\n"
                 "       padgen_dump --seed N [--settings JSON]\n";
    return 2;
}

// Leaves the quotes and the escaping to JUCE's JSON writer, so names with quotes, backslashes or
// control characters stay valid JSON.
std::string jsonString (const std::string& s)
{
    return juce::JSON::toString (juce::var (juce::String (s)), true).toStdString();
}

std::string jsonNumber (double x)
{
    // JSON has no form for infinity or NaN, so both become null.
    if (! std::isfinite (x))
        return "null";
    std::ostringstream out;
    // 17 significant digits are enough to read the same double back; the price is that 0.1 prints
    // as 0.10000000000000001.
    out.precision (17);
    out << x;
    return out.str();
}

std::string jsonList (const std::vector<int>& notes)
{
    std::string out = "[";
    for (size_t i = 0; i < notes.size(); ++i)
        out += (i > 0 ? ", " : "") + std::to_string (notes[i]);
    return out + "]";
}

// Every settings field, in declaration order, by name.
struct Field
{
    // Serves both ways: as the key that settingsJson() writes and as the key that
    // applySettingsJson() looks up.
    const char* name;
    // Exactly one of the five member pointers is set in each entry, and it tells the type of the
    // field. Both functions that walk the table test the first four and take the fifth for
    // granted, so a further type needs a new branch in each of them.
    int padgen::Settings::*asInt = nullptr;
    double padgen::Settings::*asDouble = nullptr;
    bool padgen::Settings::*asBool = nullptr;
    padgen::Voicing padgen::Settings::*asVoicing = nullptr;
    padgen::MelodyStyle padgen::Settings::*asMelodyStyle = nullptr;
};

// The one table behind both printing and reading. A setting missing here would be neither printed
// nor accepted by --settings.
const std::vector<Field>& fields()
{
    using S = padgen::Settings;
    // The place in the braces picks the type: a pointer right after the name is an int, after one
    // nullptr a double, after two a bool, after three the voicing and after four the melody style.
    // The order of the entries is the order of the output.
    static const std::vector<Field> list {
        { "key", &S::key }, { "mode", &S::mode }, { "style", &S::style }, { "octave", &S::octave },
        { "phrases", &S::phrases }, { "phraseMode", &S::phraseMode }, { "tonicVariation", &S::tonicVariation },
        { "borrow", nullptr, &S::borrow }, { "pedal", nullptr, &S::pedal },
        { "voicing", nullptr, nullptr, nullptr, &S::voicing }, { "size", &S::size },
        { "forceSus2", nullptr, nullptr, &S::forceSus2 }, { "forceSus4", nullptr, nullptr, &S::forceSus4 },
        { "omitThird", nullptr, nullptr, &S::omitThird }, { "omitFifth", nullptr, nullptr, &S::omitFifth },
        { "tonicDrone", nullptr, nullptr, &S::tonicDrone }, { "lowTonicDrone", nullptr, nullptr, &S::lowTonicDrone },
        { "holdTop", nullptr, nullptr, &S::holdTop }, { "barsPerChord", nullptr, &S::barsPerChord },
        { "repeats", &S::repeats }, { "velocity", &S::velocity }, { "sustain", nullptr, &S::sustain },
        { "looseLengths", nullptr, nullptr, &S::looseLengths }, { "strum", nullptr, nullptr, &S::strum },
        { "pulse", nullptr, nullptr, &S::pulse }, { "staccato", nullptr, &S::staccato },
        { "bright", nullptr, &S::bright }, { "warmth", nullptr, &S::warmth }, { "weight", nullptr, &S::weight },
        { "spread", nullptr, &S::spread }, { "air", nullptr, &S::air }, { "tension", nullptr, &S::tension },
        { "melancholy", nullptr, &S::melancholy }, { "lush", nullptr, &S::lush }, { "mystery", nullptr, &S::mystery },
        { "thinning", nullptr, &S::thinning }, { "smoothness", nullptr, &S::smoothness },
        { "anchoring", nullptr, &S::anchoring }, { "keepMood", nullptr, nullptr, &S::keepMood },
        { "keepMode", nullptr, nullptr, &S::keepMode }, { "bass", nullptr, nullptr, &S::bass },
        { "bassPattern", &S::bassPattern }, { "bassOctave", &S::bassOctave },
        { "bassFromRoot", nullptr, nullptr, &S::bassFromRoot }, { "melody", nullptr, nullptr, &S::melody },
        { "melodyStyle", nullptr, nullptr, nullptr, nullptr, &S::melodyStyle },
        { "melodyOctave", &S::melodyOctave }, { "melodySteps", &S::melodySteps },
        { "melodyRest", nullptr, &S::melodyRest }, { "melodyLength", nullptr, &S::melodyLength },
        { "melodyVelocity", &S::melodyVelocity },
    };
    return list;
}

// Writes enums as their integer values, which is also how applySettingsJson() takes them, so a
// printed settings object with finite numbers can be passed back through --settings.
std::string settingsJson (const padgen::Settings& s)
{
    std::string out = "{";
    bool first = true;
    for (const auto& f : fields())
    {
        out += first ? "\n    " : ",\n    ";
        first = false;
        out += jsonString (f.name) + ": ";
        if (f.asInt != nullptr)
            out += std::to_string (s.*f.asInt);
        else if (f.asDouble != nullptr)
            out += jsonNumber (s.*f.asDouble);
        else if (f.asBool != nullptr)
            out += (s.*f.asBool) ? "true" : "false";
        else if (f.asVoicing != nullptr)
            out += std::to_string ((int) (s.*f.asVoicing));
        else
            out += std::to_string ((int) (s.*f.asMelodyStyle));
    }
    return out + "\n  }";
}

// Applies the JSON object's fields to `s`; false (with a message) for an
// unknown field or a value of the wrong type.
bool applySettingsJson (const juce::var& json, padgen::Settings& s)
{
    // Fields are applied one by one as they are met. After a failure `s` may therefore hold the
    // fields before the bad one, and the caller has to drop it, as main does.
    auto* object = json.getDynamicObject();
    if (object == nullptr)
    {
        std::cerr << "padgen_dump: --settings needs a JSON object\n";
        return false;
    }
    for (const auto& property : object->getProperties())
    {
        const auto name = property.name.toString().toStdString();
        const auto& value = property.value;
        const Field* field = nullptr;
        for (const auto& f : fields())
            if (name == f.name)
                field = &f;
        // Numbers and booleans are accepted for a field of whatever type and then converted,
        // because JSON may write a double as 1, which parses as an int. So 2.7 for an int field
        // becomes 2, and true for a double becomes 1. Strings, null, arrays and objects are
        // refused, although juce::var would convert them quietly.
        if (field == nullptr || ! (value.isInt() || value.isInt64() || value.isDouble() || value.isBool()))
        {
            std::cerr << "padgen_dump: unknown settings field or bad value: " << name << "\n";
            return false;
        }
        if (field->asInt != nullptr)
            s.*field->asInt = (int) value;
        else if (field->asDouble != nullptr)
            s.*field->asDouble = (double) value;
        else if (field->asBool != nullptr)
            s.*field->asBool = (bool) value;
        else if (field->asVoicing != nullptr)
            s.*field->asVoicing = (padgen::Voicing) (int) value;
        else
            s.*field->asMelodyStyle = (padgen::MelodyStyle) (int) value;
    }
    return true;
}

// Fills `values` in table order from an array or from an object of ids. On false it has printed
// the reason, and `values` may be partly changed.
bool readParams (const juce::String& path, std::array<float, numParams>& values)
{
    juce::String text;
    if (path == "-")
    {
        std::stringstream in;
        in << std::cin.rdbuf();
        text = juce::String (in.str());
    }
    else
    {
        // A relative path is resolved against the working directory, since juce::File itself
        // expects absolute ones; getChildFile() leaves an absolute path as it is.
        const juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (path));
        if (! file.existsAsFile())
        {
            std::cerr << "padgen_dump: no such file: " << path << "\n";
            return false;
        }
        text = file.loadFileAsString();
    }

    juce::var json;
    if (juce::JSON::parse (text, json).failed())
    {
        std::cerr << "padgen_dump: the parameter values are not valid JSON\n";
        return false;
    }

    // The defaults go in first, so that an object needs to name only the parameters that differ
    // from them.
    values = defaultValues();
    if (auto* array = json.getArray())
    {
        // An array has no ids and is matched by position alone, so a list of another length cannot
        // be assigned and is refused whole.
        if (array->size() != numParams)
        {
            std::cerr << "padgen_dump: expected " << numParams << " values, got " << array->size() << "\n";
            return false;
        }
        for (int i = 0; i < numParams; ++i)
            values[(size_t) i] = (float) (double) array->getReference (i);
        return true;
    }
    if (auto* object = json.getDynamicObject())
    {
        for (const auto& property : object->getProperties())
        {
            // Stays -1 if no id matches. The position in specs() is also the position in `values`.
            int index = -1;
            for (int i = 0; i < numParams; ++i)
                if (specs()[(size_t) i].id == property.name.toString())
                    index = i;
            if (index < 0)
            {
                std::cerr << "padgen_dump: unknown parameter id: " << property.name.toString() << "\n";
                return false;
            }
            values[(size_t) index] = (float) (double) property.value;
        }
        return true;
    }
    std::cerr << "padgen_dump: expected a JSON array or object of parameter values\n";
    return false;
}

// Ticks, pitches and velocities go through std::to_string, as whole numbers. A note of one beat at
// middle C might read [0, 480, 60, 90].
std::string clipJson (const padgen::Clip& clip)
{
    std::string out = "{\n    \"lengthTicks\": " + std::to_string (clip.lengthTicks) + ",\n    \"tracks\": [";
    for (size_t t = 0; t < clip.tracks.size(); ++t)
    {
        const auto& track = clip.tracks[t];
        // The std::string around the choice is needed: without it the + would join two plain
        // character pointers, which does not compile. The same holds for the other separators
        // below.
        out += std::string (t > 0 ? "," : "") + "\n      { \"name\": " + jsonString (track.name)
               + ", \"notes\": [";
        for (size_t i = 0; i < track.notes.size(); ++i)
        {
            const auto& n = track.notes[i];
            out += std::string (i > 0 ? "," : "") + "\n        [" + std::to_string (n.start) + ", "
                   + std::to_string (n.length) + ", " + std::to_string (n.pitch) + ", " + std::to_string (n.velocity) + "]";
        }
        out += "\n      ] }";
    }
    return out + "\n    ]\n  }";
}

// The player's counterpart of clipJson(): positions are in beats and may be fractions, so they go
// through jsonNumber(), and all layers share one note list, with the layer named in each note.
std::string chordClipJson (const ChordClip& clip)
{
    // Indexed by a note's layer number, so the order here must follow that numbering; a new layer
    // needs its name added.
    static const char* const layers[] = { "pads", "bass", "melody" };
    std::string out = "{\n    \"lengthBeats\": " + jsonNumber (clip.lengthBeats) + ",\n    \"chords\": [";
    for (size_t k = 0; k < clip.chords.size(); ++k)
    {
        const auto& c = clip.chords[k];
        out += std::string (k > 0 ? "," : "") + "\n      { \"start\": " + jsonNumber (c.start) + ", \"length\": "
               + jsonNumber (c.length) + ", \"name\": " + jsonString (c.name.toStdString()) + ", \"notes\": "
               + jsonList (std::vector<int> (c.notes, c.notes + c.count)) + " }";
    }
    out += "\n    ],\n    \"notes\": [";
    for (size_t i = 0; i < clip.notes.size(); ++i)
    {
        const auto& n = clip.notes[i];
        out += std::string (i > 0 ? "," : "") + "\n      [" + jsonNumber (n.start) + ", " + jsonNumber (n.length) + ", "
               + std::to_string (n.pitch) + ", " + jsonNumber (n.velocity) + ", " + jsonString (layers[n.layer]) + "]";
    }
    return out + "\n    ]\n  }";
}

// Writes the whole JSON document to standard output. Messages go to standard error, so the output
// can be piped into another tool.
void printProgression (std::uint64_t seed, const padgen::Settings& s, const ChordClip* chordClip = nullptr)
{
    padgen::Generator g;
    // The seed must be set before generate(), which draws from this generator; the same seed and
    // settings then give the same progression again.
    g.rng.seed (seed);
    g.generate (s);

    // The degree list is the first thing drawn, so a twin shows it.
    padgen::Generator twin;
    // The twin gets the same seed and calls buildDegrees() directly, leaving the draws of `g`
    // untouched. If generate() came to draw anything before its degrees, the printed list would no
    // longer be the one behind the chords.
    twin.rng.seed (seed);
    const auto degrees = twin.buildDegrees (s);

    std::cout << "{\n  \"seed\": " << seed << ",\n  \"styleId\": "
              << jsonString (padgen::styles()[(size_t) s.style].id) << ",\n  \"settings\": " << settingsJson (s)
              << ",\n  \"degrees\": " << jsonList (degrees) << ",\n  \"chords\": [";
    for (size_t i = 0; i < g.chords.size(); ++i)
    {
        const auto& c = g.chords[i];
        std::cout << (i > 0 ? "," : "") << "\n    { \"name\": "
                  << jsonString (padgen::chordSymbol (c.pitches, c.root, c.bassNote)) << ", \"pitches\": "
                  << jsonList (c.pitches) << ", \"root\": " << c.root << ", \"tones\": " << jsonList (c.tones)
                  << ", \"bassNote\": " << c.bassNote << " }";
    }
    // The clip comes from `g`, which has run generate(), and not from the twin, which has built
    // nothing but its degrees.
    std::cout << "\n  ],\n  \"clipSeed\": " << g.clipSeed << ",\n  \"melodySeed\": " << g.melodySeed
              << ",\n  \"clip\": " << clipJson (g.buildClip (s));
    // The player's clip is built from parameter values, so the --seed form has none and its output
    // lacks this key.
    if (chordClip != nullptr)
        std::cout << ",\n  \"chordClip\": " << chordClipJson (*chordClip);
    std::cout << "\n}\n";
}
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    // Catches what the generator or the number parsing throws, so that a failure ends in one
    // message and exit code 1.
    try
    {
        if (args.size() == 2 && args[0] == "--params")
        {
            std::array<float, numParams> values {};
            if (! readParams (args[1], values))
                return 1;
            const auto s = settingsFrom (values);
            // The parameter is rounded and kept at 1 or above: 12.6 gives 13, and 0 or -3 gives 1.
            // NaN gives 1 too, because std::max keeps its first argument when the comparison is
            // false.
            const auto seed = std::max (1.0, std::round ((double) values[P::chord_seed]));
            // The upper bound of 1.8e19 lies just under 2^64, about 1.845e19; converting a larger
            // double to a 64-bit integer would be undefined. The object behind get() is a
            // temporary that lives until the call returns, so the plain pointer stays valid while
            // it is printed.
            printProgression ((std::uint64_t) std::min (seed, 1.8e19), s, buildChordClip (values).get());
            return 0;
        }

        // The count must be exactly 2 or 4, so a --settings without its JSON ends in the usage
        // text.
        if ((args.size() == 2 || args.size() == 4) && args[0] == "--seed")
        {
            const auto seedText = args[1].toStdString();
            // Digits only, because std::stoull is more lenient: it would read "12x" as 12 and wrap
            // "-1" round to 18446744073709551615.
            if (seedText.empty() || seedText.find_first_not_of ("0123456789") != std::string::npos)
                return usage();
            // Starts from the generator's own defaults, which --settings then changes field by
            // field.
            padgen::Settings s;
            if (args.size() == 4)
            {
                if (args[2] != "--settings")
                    return usage();
                juce::var json;
                if (juce::JSON::parse (args[3], json).failed() || ! applySettingsJson (json, s))
                    return 1;
            }
            // A seed of 2^64 or more makes std::stoull throw, which the handler below turns into
            // exit code 1.
            printProgression (std::stoull (seedText), s);
            return 0;
        }
    }
    catch (const std::exception& e)
    {
        std::cerr << "padgen_dump: " << e.what() << "\n";
        return 1;
    }

    // Reached when the arguments fit neither form, including when there are none.
    return usage();
}
