// The open editor's CPU in the standalone app. Starts the built app under a
// virtual X display of its own with a temporary HOME, brings it into a state
// the way a saved session would (the app restores its last state from its
// settings file), lets it settle and prints the CPU of the whole process and
// of its message thread (the main thread) over 30 s, in % of one core. The
// busiest threads follow, and the X server's own share for comparison.
//
// States:
//   idle   no sound in the wall, nothing played
//   sound  a sound in the wall, nothing played
//   chord  a sound in the wall and the built-in player's CHORDS layer on
//   shore  the SHORE map shown with 3,000 sounds, CURRENT on
//
// The app needs an audio device to run its audio callback: the bench gives it
// ALSA's null device behind a pipe that the bench drains in real time, so the
// callback runs at the pace of a sound card (see pacedAlsaConfig).
//
// Usage: editor_cpu_bench [--app PATH] [--seconds N] [--runs N] [STATE ...]
//   --app      the standalone app (default: the one built beside this bench)
//   --seconds  length of one measurement (30)
//   --runs     measurements of each state, each in a fresh app (2)
//   STATE      any of idle sound chord shore (default: all four, in that order)

#include "processor/VellBrisancaProcessor.h"
#include "ui/editor/EditorGeometry.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace std::chrono_literals;
using vell::brisanca::P;

namespace
{
const juce::StringArray allStates { "idle", "sound", "chord", "shore" };
constexpr int shoreSounds = 3000;
constexpr double pipeRate = 44100.0 * 2 * 2; // bytes a second: 16-bit stereo at 44.1 kHz

// ---------------------------------------------------------------------------
// Sounds the states use.

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double rate)
{
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return false;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        juce::WavAudioFormat().createWriterFor (stream.get(), rate, (unsigned int) buffer.getNumChannels(), 16, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release();
    return writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

// Six seconds of a slowly breathing chord of partials with a little air.
bool writeWallSound (const juce::File& file)
{
    constexpr double rate = 44100.0;
    juce::AudioBuffer<float> buffer (1, (int) (6.0 * rate));
    juce::Random random (36);
    auto* x = buffer.getWritePointer (0);
    for (int k = 0; k < buffer.getNumSamples(); ++k)
    {
        const double t = k / rate;
        double v = 0.0;
        for (const double hz : { 110.0, 164.8, 220.0, 277.2, 329.6 })
            for (int h = 1; h <= 4; ++h)
                v += std::sin (juce::MathConstants<double>::twoPi * hz * h * t) / (h * h);
        v *= 0.08 * (0.6 + 0.4 * std::sin (juce::MathConstants<double>::twoPi * 0.4 * t));
        x[k] = (float) (v + 0.02 * (random.nextFloat() * 2.0f - 1.0f));
    }
    return writeWav (file, buffer, rate);
}

// Short hits and tones of every kind, named as a sample library names them,
// so the map spreads them and the type chips fill.
bool writeShoreFolder (const juce::File& folder)
{
    constexpr double rate = 22050.0;
    const char* const names[] = { "kick", "snare", "clap", "hat", "cymbal", "perc", "tom", "bass",
                                  "synth", "keys", "pad", "vox", "fx", "loop", "texture", "thing" };
    juce::Random random (3000);
    for (int i = 0; i < shoreSounds; ++i)
    {
        const double seconds = 0.08 + random.nextDouble() * 0.4;
        const double hz = 40.0 + random.nextDouble() * 3000.0;
        const double decay = 0.01 + random.nextDouble() * 0.3;
        const float noise = random.nextFloat();
        juce::AudioBuffer<float> buffer (1, (int) (seconds * rate));
        auto* x = buffer.getWritePointer (0);
        for (int k = 0; k < buffer.getNumSamples(); ++k)
        {
            const double t = k / rate;
            const double tone = std::sin (juce::MathConstants<double>::twoPi * hz * t);
            x[k] = (float) (0.7 * std::exp (-t / decay) * ((1.0f - noise) * tone + noise * (random.nextFloat() * 2.0f - 1.0f)));
        }
        const auto file = folder.getChildFile (juce::String (names[i % 16]) + " " + juce::String (i) + ".wav");
        if (! writeWav (file, buffer, rate))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// The saved session the app finds when it starts.

// The processor state of one bench state, as the app saves it.
juce::MemoryBlock stateFor (const juce::String& state, const juce::File& wallSound, const juce::File& shoreFolder)
{
    VellBrisancaProcessor processor;
    if (state != "idle" && ! processor.loadRootFile (wallSound, false))
        std::printf ("could not load %s\n", wallSound.getFullPathName().toRawUTF8());
    if (state == "chord")
        processor.setPlainValue (P::chords_on, 1.0f);
    if (state == "shore")
    {
        processor.shoreFolder = shoreFolder.getFullPathName();
        processor.setPlainValue (P::current, 1.0f);
    }
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// ALSA's null device for the app, paced by a pipe: the output is converted to
// 16-bit stereo at 44.1 kHz and written into `pipe`, which blocks once full
// until the bench reads it (drainInRealTime).
juce::String pacedAlsaConfig (const juce::File& pipe)
{
    return "pcm.paced {\n"
           "    type file\n"
           "    slave.pcm \"null\"\n"
           "    file \"" + pipe.getFullPathName() + "\"\n"
           "    format \"raw\"\n"
           "}\n"
           "pcm.!default {\n"
           "    type plug\n"
           "    slave { pcm \"paced\" format S16_LE rate 44100 channels 2 }\n"
           "    hint { show on description \"Paced null output\" }\n"
           "}\n";
}

// A temporary HOME holding the app's settings with `filterState`, and the
// paced device.
bool writeHome (const juce::File& home, const juce::MemoryBlock& filterState, const juce::File& pipe)
{
    if (! home.getChildFile (".asoundrc").replaceWithText (pacedAlsaConfig (pipe)))
        return false;
    juce::PropertiesFile::Options options; // as the framework's standalone app names its file
    options.applicationName = "VELL BRISANCA";
    options.filenameSuffix = ".settings";
    options.folderName = home.getChildFile (".config").getFullPathName();
    juce::PropertiesFile settings (options);
    settings.setValue ("filterState", filterState.toBase64Encoding());
    return settings.save();
}

// Reads `pipe` at the rate a sound card plays until told to stop.
void drainInRealTime (const juce::File& pipe, const std::atomic<bool>& stop)
{
    const int fd = open (pipe.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return;
    std::vector<char> scratch (65536);
    auto last = std::chrono::steady_clock::now();
    double owed = 0.0;
    while (! stop.load())
    {
        std::this_thread::sleep_for (5ms);
        const auto now = std::chrono::steady_clock::now();
        owed = std::min (owed + std::chrono::duration<double> (now - last).count() * pipeRate, pipeRate * 0.05);
        last = now;
        while (owed >= 1.0)
        {
            const auto n = read (fd, scratch.data(), std::min (scratch.size(), (size_t) owed));
            if (n <= 0)
                break;
            owed -= (double) n;
        }
    }
    close (fd);
}

// ---------------------------------------------------------------------------
// Processes and their CPU.

pid_t spawn (const std::vector<std::string>& args, const std::vector<std::string>& env, const juce::File& log)
{
    std::vector<char*> argv, envp;
    for (const auto& a : args)
        argv.push_back (const_cast<char*> (a.c_str()));
    argv.push_back (nullptr);
    for (const auto& e : env)
        envp.push_back (const_cast<char*> (e.c_str()));
    envp.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 1, log.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2 (&actions, 1, 2);
    pid_t pid = 0;
    const int failed = posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy (&actions);
    return failed == 0 ? pid : 0;
}

void stopProcess (pid_t pid)
{
    if (pid <= 0)
        return;
    kill (pid, SIGTERM);
    for (int i = 0; i < 100; ++i)
    {
        if (waitpid (pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for (100ms);
    }
    kill (pid, SIGKILL);
    waitpid (pid, nullptr, 0);
}

// User plus system time in clock ticks from a /proc stat file, or -1.
long long cpuTicks (const std::string& statFile)
{
    std::ifstream in (statFile);
    std::string text;
    std::getline (in, text);
    const auto close = text.rfind (')'); // the name may hold spaces
    if (close == std::string::npos)
        return -1;
    std::istringstream fields (text.substr (close + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) // fields 14 and 15 are utime and stime
    {
        if (i == 14)
            utime = std::stoll (field);
        if (i == 15)
            stime = std::stoll (field);
    }
    return utime + stime;
}

std::string threadName (pid_t pid, const std::string& tid)
{
    std::ifstream in ("/proc/" + std::to_string (pid) + "/task/" + tid + "/comm");
    std::string name;
    std::getline (in, name);
    return name;
}

// CPU ticks of every live thread of `pid` by thread id, with its name.
std::map<std::string, std::pair<std::string, long long>> threadTicks (pid_t pid)
{
    std::map<std::string, std::pair<std::string, long long>> ticks;
    const juce::File tasks ("/proc/" + juce::String (pid) + "/task");
    for (const auto& entry : juce::RangedDirectoryIterator (tasks, false, "*", juce::File::findDirectories))
    {
        const auto tid = entry.getFile().getFileName().toStdString();
        ticks[tid] = { threadName (pid, tid), cpuTicks ("/proc/" + std::to_string (pid) + "/task/" + tid + "/stat") };
    }
    return ticks;
}

// A thread's name with a trailing worker number replaced by "*" ("llvmpipe-3"
// counts as "llvmpipe-*"), so a pool's threads add up.
std::string poolName (const std::string& name)
{
    const auto dash = name.rfind ('-');
    if (dash == std::string::npos || dash + 1 == name.size()
        || name.find_first_not_of ("0123456789", dash + 1) != std::string::npos)
        return name;
    return name.substr (0, dash + 1) + "*";
}

std::string loadAverage()
{
    std::ifstream in ("/proc/loadavg");
    std::string one, five;
    in >> one >> five;
    return one + " / " + five;
}

// Waits until the threads whose name holds `word` have used no CPU for three
// seconds in a row, at most `limit`.
void waitForQuiet (pid_t pid, const std::string& word, std::chrono::seconds limit)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    long long last = -1;
    int quiet = 0;
    while (quiet < 3 && std::chrono::steady_clock::now() < until)
    {
        long long sum = 0;
        for (const auto& [tid, named] : threadTicks (pid))
            if (named.first.find (word) != std::string::npos)
                sum += named.second;
        quiet = sum == last ? quiet + 1 : 0;
        last = sum;
        std::this_thread::sleep_for (1s);
    }
}

// ---------------------------------------------------------------------------
// The X side: a server of our own, the app's window, a click.

struct XServer
{
    pid_t pid = 0;
    juce::String display;
};

XServer startXServer (const juce::File& log)
{
    int fds[2];
    if (pipe (fds) != 0)
        return {};
    const auto pid = spawn ({ "/usr/bin/Xvfb", "-displayfd", std::to_string (fds[1]), "-screen", "0", "1280x1024x24",
                              "-nolisten", "tcp" },
                            { "PATH=/usr/bin:/bin" }, log);
    close (fds[1]);
    std::string number;
    char c = 0;
    while (read (fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close (fds[0]);
    if (pid == 0 || number.empty())
    {
        stopProcess (pid);
        return {};
    }
    return { pid, ":" + juce::String (number) };
}

pid_t processOfWindow (::Display* x, ::Window window)
{
    const auto atom = XInternAtom (x, "_NET_WM_PID", True);
    if (atom == None)
        return 0;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    pid_t pid = 0;
    if (XGetWindowProperty (x, window, atom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data) == Success
        && data != nullptr && items == 1)
        pid = (pid_t) *reinterpret_cast<unsigned long*> (data);
    if (data != nullptr)
        XFree (data);
    return pid;
}

// The top-level window of `owner` (a direct child of the root), or 0.
::Window windowOf (::Display* x, pid_t owner)
{
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    ::Window found = 0;
    if (XQueryTree (x, DefaultRootWindow (x), &root, &parent, &children, &count) != 0)
    {
        for (unsigned int i = 0; i < count && found == 0; ++i)
        {
            XWindowAttributes attributes {};
            if (processOfWindow (x, children[i]) == owner && XGetWindowAttributes (x, children[i], &attributes) != 0
                && attributes.map_state == IsViewable && attributes.width >= 1000)
                found = children[i];
        }
        if (children != nullptr)
            XFree (children);
    }
    return found;
}

// Clicks the SHORE tab of the editor in `window`. The editor fills the window
// but for an even border at the sides and the foot and the title bar.
void clickShoreTab (::Display* x, ::Window window)
{
    XWindowAttributes attributes {};
    XGetWindowAttributes (x, window, &attributes);
    int left = 0, top = 0;
    ::Window child = 0;
    XTranslateCoordinates (x, window, DefaultRootWindow (x), 0, 0, &left, &top, &child);
    const int border = (attributes.width - vell::brisanca::ui::editorgeometry::canvasWidth) / 2;
    const int editorTop = attributes.height - border - vell::brisanca::ui::editorgeometry::canvasHeight;
    const auto tab = vell::brisanca::ui::editorgeometry::leftTabs[1].getCentre();
    XTestFakeMotionEvent (x, -1, left + border + tab.x, top + editorTop + tab.y, CurrentTime);
    XTestFakeButtonEvent (x, 1, True, CurrentTime);
    XTestFakeButtonEvent (x, 1, False, 20);
    XFlush (x);
}

// ---------------------------------------------------------------------------
// One measurement.

struct Figures
{
    double process = 0.0, message = 0.0, server = 0.0;
    std::vector<std::pair<double, std::string>> threads; // busiest first
    std::string loadBefore, loadAfter;
    bool ok = false;
};

Figures measure (const juce::String& state, const juce::File& app, const XServer& server, const juce::File& work,
                 const juce::File& wallSound, const juce::File& shoreFolder, int seconds)
{
    Figures figures;
    const auto home = work.getChildFile ("home-" + state).getNonexistentSibling();
    home.createDirectory();
    const auto pipeFile = home.getChildFile ("audio.pipe");
    mkfifo (pipeFile.getFullPathName().toRawUTF8(), 0600);
    if (! writeHome (home, stateFor (state, wallSound, shoreFolder), pipeFile))
    {
        std::printf ("%s: could not write the temporary HOME\n", state.toRawUTF8());
        return figures;
    }

    std::atomic<bool> stopDraining { false };
    std::thread drain ([&] { drainInRealTime (pipeFile, stopDraining); });

    const auto appPath = app.getFullPathName().toStdString();
    const auto pid = spawn ({ appPath },
                            { "HOME=" + home.getFullPathName().toStdString(), "DISPLAY=" + server.display.toStdString(),
                              "PATH=/usr/bin:/bin", "LANG=C.UTF-8" },
                            home.getChildFile ("app.log"));
    auto* x = XOpenDisplay (server.display.toRawUTF8());
    ::Window window = 0;
    for (int i = 0; i < 300 && window == 0 && pid != 0 && x != nullptr; ++i)
    {
        std::this_thread::sleep_for (100ms);
        if (waitpid (pid, nullptr, WNOHANG) == pid)
            break;
        window = windowOf (x, pid);
    }

    if (window != 0)
    {
        std::this_thread::sleep_for (5s); // the sound's analysis, the first frames
        if (state == "shore")
        {
            waitForQuiet (pid, "shore", 300s); // the shore listens to the folder
            clickShoreTab (x, window);
            std::this_thread::sleep_for (3s);
        }

        const auto procStat = "/proc/" + std::to_string (pid) + "/stat";
        const auto mainStat = "/proc/" + std::to_string (pid) + "/task/" + std::to_string (pid) + "/stat";
        const auto serverStat = "/proc/" + std::to_string (server.pid) + "/stat";
        figures.loadBefore = loadAverage();
        const auto threadsBefore = threadTicks (pid);
        const auto processBefore = cpuTicks (procStat), mainBefore = cpuTicks (mainStat), serverBefore = cpuTicks (serverStat);
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for (std::chrono::seconds (seconds));
        const auto processAfter = cpuTicks (procStat), mainAfter = cpuTicks (mainStat), serverAfter = cpuTicks (serverStat);
        const auto threadsAfter = threadTicks (pid);
        const auto elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        figures.loadAfter = loadAverage();

        const double toPercent = 100.0 / ((double) sysconf (_SC_CLK_TCK) * elapsed);
        figures.process = (double) (processAfter - processBefore) * toPercent;
        figures.message = (double) (mainAfter - mainBefore) * toPercent;
        figures.server = (double) (serverAfter - serverBefore) * toPercent;
        std::map<std::string, double> byName; // threads of one pool (the driver's workers) together
        for (const auto& [tid, after] : threadsAfter)
        {
            const auto before = threadsBefore.find (tid);
            const auto used = after.second - (before != threadsBefore.end() ? before->second.second : 0);
            byName[tid == std::to_string (pid) ? "message thread" : poolName (after.first)] += (double) used * toPercent;
        }
        for (const auto& [name, percent] : byName)
            figures.threads.push_back ({ percent, name });
        std::sort (figures.threads.rbegin(), figures.threads.rend());
        figures.ok = processBefore >= 0 && processAfter >= 0;
    }
    else
    {
        std::printf ("%s: the app's window did not appear (log: %s)\n", state.toRawUTF8(),
                     home.getChildFile ("app.log").getFullPathName().toRawUTF8());
    }

    if (x != nullptr)
        XCloseDisplay (x);
    stopProcess (pid);
    stopDraining.store (true);
    drain.join();
    return figures;
}
} // namespace

int main (int argc, char** argv)
{
    std::setvbuf (stdout, nullptr, _IOLBF, 0); // each line as it is printed, also into a file
    const auto here = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
    auto app = here.getSiblingFile ("VellBrisanca_artefacts/Release/Standalone/VELL BRISANCA");
    int seconds = 30, runs = 2;
    juce::StringArray states;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if (arg == "--app" && i + 1 < argc)
            app = juce::File::getCurrentWorkingDirectory().getChildFile (argv[++i]);
        else if (arg == "--seconds" && i + 1 < argc)
            seconds = std::max (1, std::atoi (argv[++i]));
        else if (arg == "--runs" && i + 1 < argc)
            runs = std::max (1, std::atoi (argv[++i]));
        else if (allStates.contains (arg))
            states.add (arg);
        else
        {
            std::printf ("usage: editor_cpu_bench [--app PATH] [--seconds N] [--runs N] [idle|sound|chord|shore ...]\n");
            return 2;
        }
    }
    if (states.isEmpty())
        states = allStates;
    if (! app.existsAsFile())
    {
        std::printf ("no app at %s\n", app.getFullPathName().toRawUTF8());
        return 1;
    }

    // Everything the bench writes, its own HOME included, lives in one temporary folder.
    const auto work = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vell-editor-cpu").getNonexistentSibling();
    work.createDirectory();
    setenv ("HOME", work.getFullPathName().toRawUTF8(), 1);
    juce::ScopedJuceInitialiser_GUI gui;

    const auto wallSound = work.getChildFile ("wall sound.wav");
    const auto shoreFolder = work.getChildFile ("shore");
    shoreFolder.createDirectory();
    if (! writeWallSound (wallSound) || (states.contains ("shore") && ! writeShoreFolder (shoreFolder)))
    {
        std::printf ("could not write the sounds into %s\n", work.getFullPathName().toRawUTF8());
        work.deleteRecursively();
        return 1;
    }

    const auto server = startXServer (work.getChildFile ("xvfb.log"));
    if (server.pid == 0)
    {
        std::printf ("could not start Xvfb\n");
        work.deleteRecursively();
        return 1;
    }

    std::printf ("app %s\n%d s per run, %% of one core, display %s\n\n", app.getFullPathName().toRawUTF8(), seconds,
                 server.display.toRawUTF8());
    std::printf ("%-6s %4s %8s %8s %8s   %-13s  %s\n", "state", "run", "process", "message", "X server", "load 1/5 min",
                 "busiest threads");
    bool allOk = true;
    for (const auto& state : states)
        for (int run = 1; run <= runs; ++run)
        {
            const auto f = measure (state, app, server, work, wallSound, shoreFolder, seconds);
            allOk = allOk && f.ok;
            if (! f.ok)
                continue;
            std::string busiest;
            for (size_t i = 0; i < f.threads.size() && i < 6; ++i)
            {
                char part[96];
                std::snprintf (part, sizeof (part), "%s%s %.1f", i > 0 ? ", " : "", f.threads[i].second.c_str(),
                               f.threads[i].first);
                busiest += part;
            }
            std::printf ("%-6s %4d %8.1f %8.1f %8.1f   %-13s  %s\n", state.toRawUTF8(), run, f.process, f.message, f.server,
                         f.loadBefore.c_str(), busiest.c_str());
            std::fflush (stdout);
        }

    stopProcess (server.pid);
    work.deleteRecursively();
    return allOk ? 0 : 1;
}
