// Renders every factory program on one reference phrase and prints, per
// program, its RMS, peak, DC and click count; then each category's median RMS,
// how far its programs stray from that median, and the spread between the
// categories. The phrase and the way a program plays it are in
// tests/ProgramLevels.h, which the level tests share.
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
// With --wav FILE (and --program N) the render is written to FILE as well, to
// listen to.
//
// Usage: program_levels_bench [--sound FILE] [--program N] [--volume DB] [--wav FILE]

#include "tests/ProgramLevels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <vector>

using namespace vell::brisanca;
using vell::testkit::levelDb;
using vell::testkit::ProgramRender;
using vell::testkit::renderProgram;
using vell::testkit::rmsDb;

namespace
{
const char* const defaultSound = "/usr/share/sounds/freedesktop/stereo/service-login.oga";

struct Figures
{
    double volumeDb = 0.0;
    double rmsDb = -200.0, peakDb = -200.0, dc = 0.0;
    int clicks = 0;
};

int countClicks (const std::vector<float>& x)
{
    const int window = (int) (0.02 * ProgramRender::rate);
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

Figures measure (const ProgramRender& r)
{
    Figures f;
    f.volumeDb = r.volumeDb;
    double sumLeft = 0.0, sumRight = 0.0, peak = 0.0;
    for (size_t i = 0; i < r.left.size(); ++i)
    {
        sumLeft += r.left[i];
        sumRight += r.right[i];
        peak = std::max ({ peak, (double) std::abs (r.left[i]), (double) std::abs (r.right[i]) });
    }
    f.rmsDb = rmsDb (r);
    f.peakDb = levelDb (peak);
    f.dc = std::max (std::abs (sumLeft), std::abs (sumRight)) / (double) r.left.size();
    f.clicks = countClicks (r.left) + countClicks (r.right);
    return f;
}

void writeWav (const ProgramRender& r, const juce::File& file)
{
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
    std::unique_ptr<juce::AudioFormatWriter> writer (
        juce::WavAudioFormat().createWriterFor (stream.get(), ProgramRender::rate, 2, 24, {}, 0));
    if (writer == nullptr)
        return;
    stream.release(); // the writer owns it now
    const float* channels[] = { r.left.data(), r.right.data() };
    writer->writeFromFloatArrays (channels, 2, (int) r.left.size());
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
    juce::String wavPath;
    for (int i = 1; i + 1 < argc; ++i)
    {
        if (juce::String (argv[i]) == "--sound")
            soundPath = argv[i + 1];
        else if (juce::String (argv[i]) == "--program")
            only = juce::String (argv[i + 1]).getIntValue();
        else if (juce::String (argv[i]) == "--volume")
            volumeDb = juce::String (argv[i + 1]).getFloatValue();
        else if (juce::String (argv[i]) == "--wav")
            wavPath = argv[i + 1];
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
        const auto render = renderProgram (i, sound, volumeDb);
        if (wavPath.isNotEmpty())
            writeWav (render, juce::File (wavPath));
        const auto f = measure (render);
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
