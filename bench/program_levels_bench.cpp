// Renders every factory program on one reference phrase and prints, per
// program, its RMS, peak, DC and click count; then each category's median RMS,
// how far its programs stray from that median, and the spread between the
// categories.
//
// The phrase, at 48 kHz in blocks of 512: a chord (C3 G3 C4 E4) held for 4 s,
// then single notes across three octaves (C3 to C6, one every 0.4 s, each held
// 0.3 s), 10 s in all. PLAYER programs play themselves instead, the host's
// transport running at 120 BPM from bar 1. Programs whose vocoder listens to
// the input also hear the reference sound, looped at half its full level.
//
// The reference sound is a real recording nobody here made: Debian's login
// chime from the package sound-theme-freedesktop
// (apt-get install sound-theme-freedesktop), or any sound file given with --sound.
//
// A click is a sample step more than eight times the RMS of the steps over the
// 20 ms before it and above -50 dBFS; steps within 20 ms of one count once.
//
// With --volume DB every program plays at that VOLUME instead of its own from
// the table: at 0 dB the levels heard without the table, well below 0 dB the
// levels before the output limiter bends them (subtract the printed VOLUME).
// bench/fit_program_levels.py fits the table to both over several sounds.
//
// Usage: program_levels_bench [--sound FILE] [--program N] [--volume DB]

#include "processor/FactoryPresets.h"
#include "processor/VellBrisancaProcessor.h"
#include "tests/PlayHeads.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <vector>

using namespace vell::brisanca;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;
constexpr double seconds = 10.0;
const char* const defaultSound = "/usr/share/sounds/freedesktop/stereo/service-login.oga";

struct Note
{
    int note;
    double on, off; // seconds
};

std::vector<Note> referencePhrase()
{
    std::vector<Note> notes;
    for (const int n : { 48, 55, 60, 64 })
        notes.push_back ({ n, 0.0, 4.0 });
    double t = 5.0;
    for (const int n : { 48, 52, 55, 60, 64, 67, 72, 76, 79, 84 })
    {
        notes.push_back ({ n, t, t + 0.3 });
        t += 0.4;
    }
    return notes;
}

struct Figures
{
    double volumeDb = 0.0;
    double rmsDb = -200.0, peakDb = -200.0, dc = 0.0;
    int clicks = 0;
};

double toDb (double x)
{
    return 20.0 * std::log10 (std::max (x, 1.0e-10));
}

int countClicks (const std::vector<float>& x)
{
    const int window = (int) (0.02 * rate);
    constexpr double ratio = 8.0;
    const double floor = std::pow (10.0, -50.0 / 20.0);

    double sumSquares = 0.0; // of the steps over the window before n
    int clicks = 0;
    long lastClick = -1000000;
    for (size_t n = 1; n < x.size(); ++n)
    {
        const double step = std::abs ((double) x[n] - x[n - 1]);
        if (n > (size_t) window)
        {
            const double reference = std::sqrt (std::max (sumSquares, 0.0) / window);
            if (step > floor && step > ratio * reference)
            {
                if ((long) n - lastClick > window)
                    ++clicks;
                lastClick = (long) n;
            }
            const double old = (double) x[n - (size_t) window] - x[n - (size_t) window - 1];
            sumSquares -= old * old;
        }
        sumSquares += step * step;
    }
    return clicks;
}

Figures render (int program, const RootSamplePtr& sound, std::optional<float> volumeDb)
{
    const auto& preset = getFactoryPresets()[(size_t) program];
    const bool playsItself = preset.category == "PLAYER";

    vell::testkit::RunningHost host;
    VellBrisancaProcessor p;
    if (playsItself)
        p.setPlayHead (&host);
    p.prepareToPlay (rate, block);
    p.applyRoot (sound);
    p.loadFactoryPreset (program, false);
    if (volumeDb)
        p.setPlainValue (P::master_volume, std::pow (10.0f, *volumeDb / 20.0f));
    juce::uint32 clock = 1000;
    p.upkeep (clock);

    const bool listens = p.rawValues[P::voc_mix]->load() > 0.0f && p.rawValues[P::voc_modulator]->load() < 0.5f;
    const auto phrase = referencePhrase();
    const auto total = (int) (seconds * rate);

    std::vector<float> left ((size_t) total), right ((size_t) total);
    juce::AudioBuffer<float> buffer (2, block);
    size_t inputAt = 0;
    for (int start = 0; start < total; start += block)
    {
        const int n = std::min (block, total - start);
        buffer.setSize (2, n, false, false, true);
        buffer.clear();
        if (listens)
            for (int i = 0; i < n; ++i)
            {
                const float x = 0.5f * sound->samples[inputAt];
                inputAt = (inputAt + 1) % sound->samples.size();
                buffer.setSample (0, i, x);
                buffer.setSample (1, i, x);
            }

        juce::MidiBuffer midi;
        if (! playsItself)
            for (const auto& note : phrase)
            {
                const auto on = (int) std::lround (note.on * rate) - start;
                const auto off = (int) std::lround (note.off * rate) - start;
                if (on >= 0 && on < n)
                    midi.addEvent (juce::MidiMessage::noteOn (1, note.note, 0.8f), on);
                if (off >= 0 && off < n)
                    midi.addEvent (juce::MidiMessage::noteOff (1, note.note), off);
            }

        p.processBlock (buffer, midi);
        host.ppq += n / rate * 2.0;
        if ((start / block) % 3 == 0)
            p.upkeep (clock += 33);

        std::copy_n (buffer.getReadPointer (0), n, left.begin() + start);
        std::copy_n (buffer.getReadPointer (1), n, right.begin() + start);
    }

    Figures f;
    f.volumeDb = toDb (p.rawValues[P::master_volume]->load());
    double sumSquares = 0.0, sumLeft = 0.0, sumRight = 0.0, peak = 0.0;
    for (size_t i = 0; i < left.size(); ++i)
    {
        sumSquares += (double) left[i] * left[i] + (double) right[i] * right[i];
        sumLeft += left[i];
        sumRight += right[i];
        peak = std::max ({ peak, (double) std::abs (left[i]), (double) std::abs (right[i]) });
    }
    f.rmsDb = toDb (std::sqrt (sumSquares / (2.0 * (double) total)));
    f.peakDb = toDb (peak);
    f.dc = std::max (std::abs (sumLeft), std::abs (sumRight)) / total;
    f.clicks = countClicks (left) + countClicks (right);
    return f;
}

double median (std::vector<double> v)
{
    std::sort (v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 == 1 ? v[m] : 0.5 * (v[m - 1] + v[m]);
}
} // namespace

int main (int argc, char** argv)
{
    juce::String soundPath (defaultSound);
    int only = -1;
    std::optional<float> volumeDb;
    for (int i = 1; i + 1 < argc; ++i)
    {
        if (juce::String (argv[i]) == "--sound")
            soundPath = argv[i + 1];
        else if (juce::String (argv[i]) == "--program")
            only = juce::String (argv[i + 1]).getIntValue();
        else if (juce::String (argv[i]) == "--volume")
            volumeDb = juce::String (argv[i + 1]).getFloatValue();
    }

    const auto home = juce::File::createTempFile ("program-levels-home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    juce::ScopedJuceInitialiser_GUI init;

    const juce::File soundFile (soundPath);
    const auto sound = soundFile.existsAsFile() ? loadRoot (soundFile) : nullptr;
    if (sound == nullptr)
    {
        std::fprintf (stderr,
                      "program_levels_bench: cannot read the reference sound %s\n"
                      "  install Debian's sound-theme-freedesktop (apt-get install sound-theme-freedesktop)\n"
                      "  or pass another real recording with --sound FILE\n",
                      soundPath.toRawUTF8());
        return 1;
    }
    std::printf ("reference sound: %s (%.2f s at %.0f Hz)\n", soundPath.toRawUTF8(),
                 (double) sound->samples.size() / sound->sampleRate, sound->sampleRate);
    std::printf ("%3s  %-20s %-11s %9s %8s %8s %9s %6s\n", "#", "program", "category", "volume dB", "RMS dB", "peak dB", "DC",
                 "clicks");

    const auto& presets = getFactoryPresets();
    std::map<juce::String, std::vector<std::pair<int, double>>> byCategory;
    std::vector<juce::String> order;
    for (int i = 0; i < (int) presets.size(); ++i)
    {
        if (only >= 0 && i != only)
            continue;
        const auto f = render (i, sound, volumeDb);
        const auto& preset = presets[(size_t) i];
        std::printf ("%3d  %-20s %-11s %9.2f %8.2f %8.2f %9.5f %6d\n", i, preset.name.toRawUTF8(),
                     preset.category.toRawUTF8(), f.volumeDb, f.rmsDb, f.peakDb, f.dc, f.clicks);
        std::fflush (stdout);
        if (byCategory.find (preset.category) == byCategory.end())
            order.push_back (preset.category);
        byCategory[preset.category].push_back ({ i, f.rmsDb });
    }

    std::printf ("\n%-11s %10s %14s %14s\n", "category", "median dB", "lowest to it", "highest to it");
    double lowestMedian = 1.0e9, highestMedian = -1.0e9, worstStray = 0.0;
    for (const auto& category : order)
    {
        std::vector<double> levels;
        for (const auto& entry : byCategory[category])
            levels.push_back (entry.second);
        const double m = median (levels);
        const auto [lo, hi] = std::minmax_element (levels.begin(), levels.end());
        std::printf ("%-11s %10.1f %14.1f %14.1f\n", category.toRawUTF8(), m, *lo - m, *hi - m);
        lowestMedian = std::min (lowestMedian, m);
        highestMedian = std::max (highestMedian, m);
        worstStray = std::max ({ worstStray, m - *lo, *hi - m });
    }
    std::printf ("\nspread of the category medians: %.1f dB\n", highestMedian - lowestMedian);
    std::printf ("largest distance of a program from its category's median: %.1f dB\n", worstStray);
    return 0;
}
