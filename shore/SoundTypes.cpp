/*
 * Sorts sounds into types such as kick, pad or loop in two independent ways. One splits a name
 * into lower-case words and returns the first vocabulary row that matches. The other measures
 * level, low end, brightness, pitch and onsets in the samples and runs the figures through fixed
 * thresholds in order. Neither calls the other, so combining them is up to the caller. Nothing is
 * kept between calls except the vocabulary, which is built on first use.
 */
#include "shore/SoundTypes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace vell
{
namespace
{
// Indexed by SoundType value, so the order here must follow that numbering.
const char* const typeNames[SoundType::count] = { "",      "KICK", "SNARE", "CLAP", "HAT", "CYMBAL", "PERC", "TOM",
                                                  "BASS",  "SYNTH", "KEYS", "PAD",  "VOX", "FX",     "LOOP", "TEXTURE" };

// One row of the vocabulary: `contained` strings match anywhere in the joined
// name, `exact` strings match one whole word.
struct Words
{
    int type;
    std::vector<const char*> contained;
    std::vector<const char*> exact;
};

// Rows are tried in order and the first hit wins, so "kick loop" is a loop and
// "bassdrum" a kick.
const std::vector<Words>& vocabulary()
{
    // Entries must be lower case, as splitWords makes the name. A `contained` string can span
    // words, so "Hi Hat" matches "hihat" in the joined name. An `exact` string mixing letters and
    // digits could not match, because such words are split.
    static const std::vector<Words> rows {
        { SoundType::loop, { "loop", "break", "groove" }, { "bpm", "beat", "beats", "top", "tops" } },
        { SoundType::kick, { "kick", "kik", "bassdrum" }, { "bd", "kk", "kicks" } },
        { SoundType::snare, { "snare", "snr" }, { "sd", "sn" } },
        { SoundType::clap, { "clap", "clp", "snap" }, {} },
        { SoundType::hat, { "hihat", "openhat", "closedhat" }, { "hat", "hats", "hh", "ch", "oh", "chh", "ohh", "hihats" } },
        { SoundType::cymbal, { "cymbal", "crash", "splash" }, { "ride", "rides", "china", "cym" } },
        { SoundType::tom, { "floortom" }, { "tom", "toms", "hitom", "lotom" } },
        { SoundType::perc,
          { "perc", "shaker", "conga", "bongo", "tamb", "cowbell", "clave", "agogo", "guiro", "cabasa", "triangle",
            "timbale", "tabla", "djembe", "woodblock", "rimshot" },
          { "rim", "block", "shk" } },
        { SoundType::vox, { "vocal", "voice", "acapella", "chant", "choir", "adlib", "spoken" }, { "vox", "vo" } },
        { SoundType::bass, { "bass", "reese" }, { "808", "sub", "subs" } },
        { SoundType::keys, { "piano", "rhodes", "organ", "epiano", "wurli", "clavinet" }, { "keys", "ep" } },
        { SoundType::pad, { "string" }, { "pad", "pads" } },
        { SoundType::synth, { "synth", "pluck", "chord", "stab", "lead" }, { "arp", "arps", "syn" } },
        { SoundType::fx,
          { "riser", "sweep", "impact", "whoosh", "uplift", "downlift", "transition", "glitch", "laser", "noise" },
          { "fx", "sfx" } },
        { SoundType::texture, { "atmos", "ambien", "texture", "drone", "field", "foley", "soundscape" }, { "room" } },
    };
    return rows;
}

// Only ASCII letters and digits make words, whatever the process's locale.
bool isLetter (juce::juce_wchar c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit (juce::juce_wchar c) { return c >= '0' && c <= '9'; }
bool isLower (juce::juce_wchar c) { return c >= 'a' && c <= 'z'; }
bool isUpper (juce::juce_wchar c) { return c >= 'A' && c <= 'Z'; }

// The lower-case words of a name: runs of letters and digits, split again where
// digits meet letters ("808bass") and where an upper-case letter follows a
// lower-case one ("KickDrum").
std::vector<std::string> splitWords (const juce::String& name)
{
    std::vector<std::string> words;
    std::string current;
    juce::juce_wchar previous = 0;

    const auto flush = [&] {
        if (! current.empty())
            words.push_back (std::move (current));
        current.clear();
    };

    for (auto p = name.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (! isLetter (c) && ! isDigit (c))
        {
            flush();
            continue;
        }

        // "808bass" splits at the b and "KickDrum" at the D, while "KICK" stays whole, because an
        // upper-case letter after another does not split.
        if (! current.empty() && (isDigit (previous) != isDigit (c) || (isLower (previous) && isUpper (c))))
            flush();

        current += (char) (isUpper (c) ? c - 'A' + 'a' : c);
        previous = c;
    }

    flush();
    return words;
}

//==============================================================================
// What typeFromSound measures of a sound.
struct Features
{
    // Counted from the first sample in whole 10 ms steps, so silence at the start adds to it.
    double attackMs = 0.0;
    double lowShare = 0.0;
    // For a steady sine far below the sample rate this is close to its frequency; more treble
    // raises it.
    double edgeHz = 0.0;
    double periodicity = 0.0;
    // Mean level from 150 ms after the loudest window on, as a share of that window's level; 0
    // when the sound ends sooner.
    double tailShare = 0.0;
    int onsetCount = 0;
};

// Peak-normalised autocorrelation over the lags of 40 Hz .. 1 kHz, taken from a
// window just after the loudest moment.
double measurePeriodicity (const float* x, int n, double sr, int peakSample)
{
    // At 48 kHz the lags run from 48 to 1200 samples. At very low rates the shortest is held at 2,
    // since a lag of 0 would compare the sound with itself and score 1.
    int minLag = (int) (sr / 1000.0);
    if (minLag < 3)
        minLag = 2;
    const int maxLag = (int) (sr / 40.0);
    const int base = n - maxLag;
    // Starts 30 ms after the peak, or earlier if fewer than 256 samples would be left before
    // `base`. Reads stay inside the sound, because w0 + len is at most base, and base + maxLag is
    // n. At 48 kHz a sound shorter than 1200 + 256 = 1456 samples gives 0.
    const int w0 = std::min (peakSample + (int) (0.03 * sr), std::max (0, base - 256));
    const int len = std::min (base - w0, 2048);

    if (len < 256)
        return 0.0;

    double best = 0.0;
    for (int lag = minLag; lag <= maxLag; ++lag)
    {
        double ab = 0.0, aa = 0.0, bb = 0.0;
        for (int i = 0; i < len; ++i)
        {
            const double a = x[w0 + i], b = x[w0 + i + lag];
            ab += a * b;
            aa += a * a;
            bb += b * b;
        }
        // Dividing by the energy of both stretches keeps a decaying note from scoring low just
        // because it gets quieter.
        if (aa > 0.0 && bb > 0.0)
            best = std::max (best, ab / std::sqrt (aa * bb));
    }
    return std::clamp (best, 0.0, 1.0);
}

// Needs n > 0 and a positive, finite sr, which typeFromSound checks first.
Features measure (const float* x, int n, double sr)
{
    Features f;

    // Level envelope over 10 ms windows, and the same over the first difference
    // for the onsets.
    const int hop = std::max (1, (int) (0.01 * sr));
    std::vector<double> env, edge;
    for (int s = 0; s < n; s += hop)
    {
        const int length = std::min (hop, n - s);
        double sum = 0.0, diff = 0.0;
        for (int k = s; k < s + length; ++k)
        {
            sum += (double) x[k] * x[k];
            if (k >= 1)
            {
                const double d = (double) x[k] - x[k - 1];
                diff += d * d;
            }
        }
        env.push_back (std::sqrt (sum / std::max (1, length)));
        edge.push_back (std::sqrt (diff / std::max (1, length)));
    }

    const int windows = (int) env.size();
    const int pf = (int) (std::max_element (env.begin(), env.end()) - env.begin());
    const double loudest = std::max (env[(size_t) pf], 1.0e-6);

    int attack = 0;
    while (attack < windows && env[(size_t) attack] < 0.9 * loudest)
        ++attack;
    f.attackMs = 10.0 * attack;

    // Low share and edge frequency from the loudest moment on, through two
    // one-pole low-passes at 150 Hz that start a little before it.
    const int peakSample = hop * pf;
    const double a = std::exp (-2.0 * juce::MathConstants<double>::pi * 150.0 / sr);
    // The filters start 50 ms before the loudest window so that they have settled by then; samples
    // before `peakSample` feed them but are not summed. At most 0.5 s is then measured.
    const int from = std::max (0, peakSample - (int) (0.05 * sr));
    const int to = std::min (peakSample + (int) (0.5 * sr), n);
    double y1 = 0.0, y2 = 0.0, low = 0.0, all = 0.0, change = 0.0;
    for (int k = from; k < to; ++k)
    {
        y1 = (1.0 - a) * x[k] + a * y1;
        y2 = (1.0 - a) * y1 + a * y2;
        if (k < peakSample)
            continue;
        low += y2 * y2;
        all += (double) x[k] * x[k];
        if (k > 0)
        {
            const double d = (double) x[k] - x[k - 1];
            change += d * d;
        }
    }
    if (all > 0.0)
    {
        f.lowShare = std::clamp (low / all, 0.0, 1.0);
        f.edgeHz = std::sqrt (change / all) * sr / (2.0 * juce::MathConstants<double>::pi);
    }

    f.periodicity = measurePeriodicity (x, n, sr, peakSample);

    if (pf + 15 < windows)
    {
        double sum = 0.0;
        for (int i = pf + 15; i < windows; ++i)
            sum += env[(size_t) i];
        f.tailShare = sum / (windows - (pf + 15)) / loudest;
    }

    const double edgeMax = *std::max_element (edge.begin(), edge.end());
    const double threshold = edgeMax > 1.0e-7 ? 0.2 * edgeMax : 2.0e-8;
    int lastOnset = -100;
    for (int i = 0; i < windows; ++i)
    {
        double quietest = std::numeric_limits<double>::max();
        // Windows before the start count as silent, so a sound that begins at once can have its
        // first onset counted.
        for (int j = i - 5; j < i; ++j)
            quietest = std::min (quietest, j >= 0 ? edge[(size_t) j] : 0.0);

        const double e = edge[(size_t) i];
        // An onset must stand out threefold from the quietest of the five windows before it, and
        // at least 80 ms must lie between two, so one ragged hit is not counted twice.
        if (e > threshold && e > 3.0 * quietest + 1.0e-6 && i - lastOnset >= 8)
        {
            ++f.onsetCount;
            lastOnset = i;
        }
    }
    return f;
}
} // namespace

juce::String typeName (int type)
{
    return type >= 0 && type < SoundType::count ? juce::String (typeNames[type]) : juce::String();
}

int typeFromWords (const juce::String& name)
{
    const auto words = splitWords (name);
    std::string joined;
    for (const auto& word : words)
        joined += word;

    // Row order outranks word order: "Hat Top" is a loop, because the loop row's "top" is tried
    // before the hat row.
    for (const auto& row : vocabulary())
    {
        for (const char* s : row.contained)
            if (joined.find (s) != std::string::npos)
                return row.type;

        for (const char* s : row.exact)
            if (std::find (words.begin(), words.end(), s) != words.end())
                return row.type;
    }
    return SoundType::none;
}

int typeFromSound (const float* x, int n, double sr, float seconds)
{
    // Written as a negated test, the rate check also turns away NaN.
    if (x == nullptr || n <= 0 || ! (sr > 0.0) || ! std::isfinite (sr))
        return SoundType::none;

    float peak = 0.0f;
    for (int k = 0; k < n; ++k)
        peak = std::max (peak, std::abs (x[k]));
    if (! (peak >= 1.0e-4f))
        return SoundType::none;

    const auto f = measure (x, n, sr);
    const double d = seconds;
    // Onsets are counted in the n samples given, so their rate uses that length, while the length
    // rules use `seconds`. Four onsets in 2 s make 2 per second, enough for a loop; four in 4 s
    // make 1, which is not.
    const double analysed = std::max ((double) n / sr, 0.01);

    if (d > 1.2 && f.onsetCount >= 4 && f.onsetCount / analysed >= 1.5)
        return SoundType::loop;

    if (d <= 1.5)
    {
        if (f.attackMs <= 120.0 && f.lowShare > 0.45 && f.edgeHz < 700.0 && (d <= 0.6 || f.tailShare <= 0.3))
            return SoundType::kick;
        // A brighter or thinner kick passes only with a clear pitch and a quick decay: lowShare
        // 0.35, edgeHz 1500, periodicity 0.6, tailShare 0.1 and 0.5 s fail the rule above but pass
        // here.
        if (f.attackMs <= 120.0 && f.lowShare > 0.3 && f.edgeHz < 2200.0 && f.periodicity >= 0.55 && d < 1.2
            && f.tailShare < 0.4)
            return SoundType::kick;
        // Short sounds without a clear pitch. At edgeHz 3000, lowShare 0.01 gives a clap and 0.1 a
        // snare; at edgeHz 600 both are perc.
        if (f.periodicity < 0.5)
        {
            if (f.edgeHz > 4500.0 && f.lowShare < 0.03)
                return d < 1.0 ? SoundType::hat : SoundType::cymbal;
            if (f.lowShare < 0.02 && f.edgeHz > 900.0)
                return SoundType::clap;
            return f.edgeHz > 1000.0 ? SoundType::snare : SoundType::perc;
        }
        return f.lowShare > 0.35 && d > 0.6 && f.edgeHz < 700.0 && f.tailShare > 0.3 ? SoundType::bass : SoundType::perc;
    }

    // Tested before the bass rule, so a slow, pitched swell with much low end is a pad.
    if (f.attackMs > 120.0 && f.periodicity > 0.4)
        return SoundType::pad;
    if (f.lowShare > 0.4 && f.periodicity > 0.5)
        return SoundType::bass;
    if (f.periodicity > 0.55)
        return f.edgeHz < 2500.0 && f.tailShare > 0.5 ? SoundType::pad : SoundType::synth;
    if (f.periodicity < 0.35)
        return d > 4.0 ? SoundType::texture : SoundType::fx;
    // Periodicity from 0.35 to 0.55 ends here when no rule above has taken the sound.
    return SoundType::fx;
}
} // namespace vell
