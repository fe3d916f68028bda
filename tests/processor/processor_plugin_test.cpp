// The built plug-in artefacts: the LV2 bundle as an independent LV2 host sees
// it, and the standalone app's start and shutdown under the test display.
#include "engine/BrisancaParams.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace
{
const char* const lv2Uri = JucePlugin_LV2URI;

juce::File buildFolder()
{
    if (const auto* fromEnv = std::getenv ("VELL_BUILD_DIR"); fromEnv != nullptr && *fromEnv != 0)
        return juce::File (juce::String (fromEnv));
    return juce::File (VELL_BUILD_DIR);
}

// The plug-in artefacts of the build's configuration (Release unless the
// build folder was configured otherwise).
juce::File artefacts()
{
    const auto base = buildFolder().getChildFile ("VellBrisanca_artefacts");
    for (const char* config : { "Release", "RelWithDebInfo", "Debug", "MinSizeRel" })
        if (base.getChildFile (config).isDirectory())
            return base.getChildFile (config);
    return base.getChildFile ("Release");
}

// Counts the audio ports of one direction in lv2info's port listing.
int countAudioPorts (const juce::String& info, const juce::String& direction)
{
    int count = 0;
    auto blocks = juce::StringArray::fromTokens (info.fromFirstOccurrenceOf ("\tPort ", false, false), "\n", "");
    juce::String block;
    auto finish = [&]
    {
        if (block.contains ("lv2core#AudioPort") && block.contains ("lv2core#" + direction))
            ++count;
        block.clear();
    };
    for (const auto& line : blocks)
    {
        if (line.startsWith ("\tPort "))
            finish();
        block << line << "\n";
    }
    finish();
    return count;
}

bool hasWindowNamed (::Display* display, ::Window window, const char* name)
{
    // The framework writes the title as UTF-8, which XFetchName does not return.
    XTextProperty title {};
    if (XGetWMName (display, window, &title) != 0 && title.value != nullptr)
    {
        const bool match = juce::String::fromUTF8 ((const char*) title.value, (int) title.nitems) == name;
        XFree (title.value);
        if (match)
            return true;
    }

    ::Window rootReturn, parentReturn;
    ::Window* children = nullptr;
    unsigned int numChildren = 0;
    bool found = false;
    if (XQueryTree (display, window, &rootReturn, &parentReturn, &children, &numChildren) != 0)
    {
        for (unsigned int i = 0; i < numChildren && ! found; ++i)
            found = hasWindowNamed (display, children[i], name);
        if (children != nullptr)
            XFree (children);
    }
    return found;
}
} // namespace

TEST (ProcessorPlugin, Lv2BundleLoadsInAnIndependentHost)
{
    const auto lv2Folder = artefacts().getChildFile ("LV2");
    const auto bundle = lv2Folder.getChildFile ("VELL BRISANCA.lv2");
    ASSERT_TRUE (bundle.getChildFile ("dsp.ttl").existsAsFile()) << bundle.getFullPathName();

    setenv ("LV2_PATH", lv2Folder.getFullPathName().toRawUTF8(), 1);
    juce::ChildProcess lv2info;
    ASSERT_TRUE (lv2info.start (juce::StringArray { "lv2info", lv2Uri }))
        << "lv2info is missing: install lilv-utils (scripts/install-deps.sh does)";
    const auto info = lv2info.readAllProcessOutput();
    ASSERT_TRUE (lv2info.waitForProcessToFinish (60000));
    ASSERT_EQ (lv2info.getExitCode(), 0u) << info;

    EXPECT_TRUE (info.contains ("VELL BRISANCA")) << info;
    EXPECT_EQ (countAudioPorts (info, "InputPort"), 2) << info;
    EXPECT_EQ (countAudioPorts (info, "OutputPort"), 2) << info;
    for (const char* symbol : { "audio_in_1", "audio_in_2", "audio_out_1", "audio_out_2" })
        EXPECT_TRUE (info.contains (symbol)) << symbol;

    // The host lists the 150 factory presets, one line each under "Presets:".
    const auto afterPresets = info.fromFirstOccurrenceOf ("Presets:", false, false);
    juce::StringArray presetLines;
    presetLines.addLines (afterPresets);
    int listed = 0;
    while (listed + 1 < presetLines.size() && presetLines[listed + 1].startsWith ("\t         "))
        ++listed;
    EXPECT_EQ (listed, 150) << afterPresets;
    for (const char* name : { "INIT", "Brisanca", "Midnight Loom" })
        EXPECT_TRUE (presetLines.contains (juce::String ("\t         ") + name)) << name;

    // The generated description declares every host parameter by its id.
    const auto dsp = bundle.getChildFile ("dsp.ttl").loadFileAsString();
    int declared = 0;
    for (int from = dsp.indexOf ("a lv2:Parameter"); from >= 0; from = dsp.indexOf (from + 1, "a lv2:Parameter"))
        ++declared;
    EXPECT_EQ (declared, vell::brisanca::numParams);
    for (const auto& row : vell::brisanca::specs())
        EXPECT_TRUE (dsp.contains ("plug:" + row.id + "\n\ta lv2:Parameter")) << row.id;
}

TEST (ProcessorPlugin, StandaloneOpensItsWindowAndEndsOnSigterm)
{
    const auto app = artefacts().getChildFile ("Standalone/VELL BRISANCA");
    const char* display = std::getenv ("DISPLAY");
    if (display == nullptr || *display == 0)
        GTEST_SKIP() << "no DISPLAY: the standalone app needs the test run's X server";
    if (! app.existsAsFile())
        GTEST_SKIP() << "standalone app not built: " << app.getFullPathName();

    const std::string path = app.getFullPathName().toStdString();
    char* argv[] = { const_cast<char*> (path.c_str()), nullptr };
    pid_t pid = 0;
    ASSERT_EQ (posix_spawn (&pid, path.c_str(), nullptr, nullptr, argv, environ), 0);

    // Give it five seconds to come up; it must still be running then.
    int status = 0;
    bool windowSeen = false;
    auto* x = XOpenDisplay (display);
    for (int i = 0; i < 50; ++i)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
        ASSERT_EQ (waitpid (pid, &status, WNOHANG), 0) << "the app ended by itself, status " << status;
        if (x != nullptr && ! windowSeen)
            windowSeen = hasWindowNamed (x, DefaultRootWindow (x), "VELL BRISANCA");
    }
    if (x != nullptr)
        XCloseDisplay (x);

    ASSERT_EQ (kill (pid, SIGTERM), 0);
    pid_t ended = 0;
    for (int i = 0; i < 50 && ended == 0; ++i)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
        ended = waitpid (pid, &status, WNOHANG);
    }
    if (ended == 0)
    {
        kill (pid, SIGKILL);
        waitpid (pid, &status, 0);
        FAIL() << "the app did not end within 5 s of SIGTERM";
    }

    EXPECT_TRUE (windowSeen) << "no window named VELL BRISANCA appeared";
    const bool endedCleanly = WIFEXITED (status) || (WIFSIGNALED (status) && WTERMSIG (status) == SIGTERM);
    EXPECT_TRUE (endedCleanly) << "status " << status;
    EXPECT_FALSE (WIFSIGNALED (status) && WCOREDUMP (status));
}
