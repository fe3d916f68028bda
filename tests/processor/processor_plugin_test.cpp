// The built plug-in artefacts: the LV2 bundle as an independent LV2 host sees
// it, and the standalone app's start and shutdown under the test display.
#include "engine/BrisancaParams.h"
#include "processor/VellBrisancaProcessor.h"
#include "tests/StandaloneApp.h"
#include "tests/Waiting.h"
#include "tests/XWindows.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <csignal>
#include <map>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace
{
const char* const lv2Uri = JucePlugin_LV2URI;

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

// Starts the app, waits for its window and closes it as a user would (the
// window manager's close request), then waits for the app to end.
void runStandaloneAndClose (const juce::File& app, const char* display)
{
    // The close request's atoms must exist before the app starts: the
    // framework looks them up once and only if they exist, and a bare X server
    // without a window manager has not made them yet.
    auto* x = XOpenDisplay (display);
    ASSERT_NE (x, nullptr);
    const auto protocols = XInternAtom (x, "WM_PROTOCOLS", False);
    const auto deleteWindow = XInternAtom (x, "WM_DELETE_WINDOW", False);
    XFlush (x);

    const std::string path = app.getFullPathName().toStdString();
    char* argv[] = { const_cast<char*> (path.c_str()), nullptr };
    pid_t pid = 0;
    ASSERT_EQ (posix_spawn (&pid, path.c_str(), nullptr, nullptr, argv, environ), 0);

    ::Window window = 0;
    int status = 0;
    bool endedByItself = false;
    vell::testkit::waitUntil ([&]
    {
        endedByItself = waitpid (pid, &status, WNOHANG) != 0;
        window = vell::testkit::findWindowNamed (x, DefaultRootWindow (x), "VELL BRISANCA", pid); // other tests may run the app too
        return endedByItself || window != 0;
    }, vell::testkit::hangWatchdogSeconds, 50);
    if (endedByItself)
    {
        XCloseDisplay (x);
        FAIL() << "the app ended by itself, status " << status;
    }
    // A close request that reaches a window still finishing its start on a
    // busy machine can be lost: ask again each second, as a user would click
    // again, until the app ends. The window first seen may be replaced while
    // the app starts, so each request goes to the one the app shows now.
    auto sendClose = [&]
    {
        XEvent close {};
        close.xclient.type = ClientMessage;
        close.xclient.window = window;
        close.xclient.message_type = protocols;
        close.xclient.format = 32;
        close.xclient.data.l[0] = (long) deleteWindow;
        close.xclient.data.l[1] = CurrentTime;
        XSendEvent (x, window, False, NoEventMask, &close);
        XFlush (x);
    };
    // The window is gone once the app closes it: a late request must not end the test.
    const auto previousHandler = XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });

    pid_t ended = 0;
    if (window != 0)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (500)); // let it finish starting
        auto nextClose = std::chrono::steady_clock::now();
        vell::testkit::waitUntil ([&]
        {
            if (std::chrono::steady_clock::now() >= nextClose)
            {
                if (const auto shown = vell::testkit::findWindowNamed (x, DefaultRootWindow (x), "VELL BRISANCA", pid))
                    window = shown;
                sendClose();
                nextClose += std::chrono::seconds (1);
            }
            ended = waitpid (pid, &status, WNOHANG);
            return ended != 0;
        }, vell::testkit::hangWatchdogSeconds, 50);
    }
    XSync (x, False);
    XSetErrorHandler (previousHandler);
    XCloseDisplay (x);
    if (ended == 0)
    {
        kill (pid, SIGKILL);
        waitpid (pid, &status, 0);
        FAIL() << (window == 0 ? "no window named VELL BRISANCA appeared" : "the app did not end after its window was closed");
    }
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << "status " << status;
}
} // namespace

TEST (ProcessorPlugin, Lv2BundleLoadsInAnIndependentHost)
{
    const auto lv2Folder = vell::testkit::builtArtefacts().getChildFile ("LV2");
    const auto bundle = lv2Folder.getChildFile ("VELL BRISANCA.lv2");
    ASSERT_TRUE (bundle.getChildFile ("dsp.ttl").existsAsFile()) << bundle.getFullPathName();

    setenv ("LV2_PATH", lv2Folder.getFullPathName().toRawUTF8(), 1);
    juce::ChildProcess lv2info;
    ASSERT_TRUE (lv2info.start (juce::StringArray { "lv2info", lv2Uri }))
        << "lv2info is missing: install lilv-utils (scripts/install-deps.sh does)";
    const auto info = lv2info.readAllProcessOutput();
    ASSERT_TRUE (lv2info.waitForProcessToFinish ((int) (1000.0 * vell::testkit::hangWatchdogSeconds)));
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

// A host builds a discrete parameter's menu from its scale points and sends
// the value of the entry picked, in the parameter's own range: that value must
// select the entry's label. Read with the system's lilv, as such a host reads it.
TEST (ProcessorPlugin, Lv2ScalePointsSelectTheirEntries)
{
    const auto bundle = vell::testkit::builtArtefacts().getChildFile ("LV2/VELL BRISANCA.lv2");
    const auto reader = vell::testkit::testBuildFolder().getChildFile ("tests/vell_lv2_scale_points");
    ASSERT_TRUE (reader.existsAsFile()) << reader.getFullPathName();

    juce::ChildProcess child;
    ASSERT_TRUE (child.start (juce::StringArray { reader.getFullPathName(), bundle.getFullPathName(), lv2Uri }));
    const auto output = child.readAllProcessOutput();
    ASSERT_TRUE (child.waitForProcessToFinish ((int) (1000.0 * vell::testkit::hangWatchdogSeconds)));
    ASSERT_EQ (child.getExitCode(), 0u) << output;

    // Each parameter's points by its id, the part of its URI after the plug-in's.
    std::map<juce::String, std::vector<std::pair<double, juce::String>>> points;
    for (const auto& line : juce::StringArray::fromLines (output))
    {
        if (line.isEmpty())
            continue;
        const auto fields = juce::StringArray::fromTokens (line, "\t", "");
        ASSERT_EQ (fields.size(), 3) << line;
        ASSERT_TRUE (fields[0].startsWith (juce::String (lv2Uri) + ":")) << line;
        points[fields[0].fromLastOccurrenceOf (":", false, false)].emplace_back (fields[1].getDoubleValue(), fields[2]);
    }

    VellBrisancaProcessor processor;
    for (auto* parameter : processor.getParameters())
    {
        auto& ranged = dynamic_cast<juce::RangedAudioParameter&> (*parameter);
        const auto& listed = points[ranged.paramID];
        if (! ranged.isDiscrete())
        {
            EXPECT_TRUE (listed.empty()) << ranged.paramID;
            continue;
        }
        EXPECT_EQ ((int) listed.size(), ranged.getNumSteps()) << ranged.paramID;

        const auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&ranged);
        for (const auto& [value, label] : listed)
        {
            // What the wrapper does with a value a host sends.
            ranged.setValueNotifyingHost (ranged.convertTo0to1 ((float) value));
            EXPECT_EQ (ranged.getCurrentValueAsText(), label) << ranged.paramID << " sent " << value;
            if (choice != nullptr)
            {
                EXPECT_EQ (value, choice->choices.indexOf (label)) << ranged.paramID << " " << label;
            }
        }
    }
}

TEST (ProcessorPlugin, StandaloneOpensItsWindowAndEndsOnSigterm)
{
    const auto app = vell::testkit::standaloneApp();
    if (const auto why = vell::testkit::whyStandaloneCannotRun (app); why.isNotEmpty())
        GTEST_SKIP() << why;
    const char* display = std::getenv ("DISPLAY");

    const std::string path = app.getFullPathName().toStdString();
    char* argv[] = { const_cast<char*> (path.c_str()), nullptr };
    pid_t pid = 0;
    ASSERT_EQ (posix_spawn (&pid, path.c_str(), nullptr, nullptr, argv, environ), 0);

    // It comes up and takes the editor's size, running all the while.
    int status = 0;
    bool endedByItself = false;
    bool windowSeen = false;
    std::pair<int, int> windowSize;
    auto* x = XOpenDisplay (display);
    vell::testkit::waitUntil ([&]
    {
        endedByItself = waitpid (pid, &status, WNOHANG) != 0;
        if (x != nullptr) // the window may first appear before it takes its size
            if (const auto window = vell::testkit::findWindowNamed (x, DefaultRootWindow (x), "VELL BRISANCA", pid); window != 0)
            {
                windowSeen = true;
                XWindowAttributes attributes {};
                XGetWindowAttributes (x, window, &attributes);
                windowSize = { attributes.width, attributes.height };
            }
        return endedByItself || windowSize.first >= 1000;
    }, vell::testkit::hangWatchdogSeconds, 50);
    if (x != nullptr)
        XCloseDisplay (x);
    ASSERT_FALSE (endedByItself) << "the app ended by itself, status " << status;

    ASSERT_EQ (kill (pid, SIGTERM), 0);
    pid_t ended = 0;
    vell::testkit::waitUntil ([&] { return (ended = waitpid (pid, &status, WNOHANG)) != 0; });
    if (ended == 0)
    {
        kill (pid, SIGKILL);
        waitpid (pid, &status, 0);
        FAIL() << "the app did not end after SIGTERM";
    }

    EXPECT_TRUE (windowSeen) << "no window named VELL BRISANCA appeared";
    // The editor opens at 1000 x 640 inside the holder's title bar and border.
    EXPECT_GE (windowSize.first, 1000);
    EXPECT_LE (windowSize.first, 1000 + 40);
    EXPECT_GE (windowSize.second, 640 + 20);
    EXPECT_LE (windowSize.second, 640 + 80);
    const bool endedCleanly = WIFEXITED (status) || (WIFSIGNALED (status) && WTERMSIG (status) == SIGTERM);
    EXPECT_TRUE (endedCleanly) << "status " << status;
    EXPECT_FALSE (WIFSIGNALED (status) && WCOREDUMP (status));
}

TEST (ProcessorPlugin, StandaloneKeepsItsStateAcrossARestart)
{
    const auto app = vell::testkit::standaloneApp();
    if (const auto why = vell::testkit::whyStandaloneCannotRun (app); why.isNotEmpty())
        GTEST_SKIP() << why;
    const char* display = std::getenv ("DISPLAY");

    // A value changed through a processor, handed to the app as the state of
    // its last run. It carries no version and no MIDI settings, which only a
    // save by the app itself adds.
    const auto& row = vell::brisanca::specs()[0];
    float changed = 0.0f;
    {
        VellBrisancaProcessor p;
        p.params[0]->setValueNotifyingHost (p.params[0]->convertTo0to1 (row.min + 0.2f * (row.max - row.min)));
        changed = p.rawValues[0]->load();
        ASSERT_NE (changed, row.defaultValue);
        const auto id = p.params[0]->getParameterID();
        juce::MemoryBlock state;
        juce::AudioProcessor::copyXmlToBinary (
            *juce::parseXML ("<VELL_BRISANCA presetName=\"ACROSS RUNS\"><PARAM id=\"" + id + "\" value=\""
                             + juce::String (changed) + "\"/></VELL_BRISANCA>"),
            state);
        auto settings = vell::testkit::standaloneSettings();
        settings->setValue ("filterState", state.toBase64Encoding());
        ASSERT_TRUE (settings->save());
    }

    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE ("run " + std::to_string (run + 1));
        runStandaloneAndClose (app, display);
        if (HasFatalFailure())
            return;

        juce::MemoryBlock saved;
        ASSERT_TRUE (saved.fromBase64Encoding (vell::testkit::standaloneSettings()->getValue ("filterState")));
        const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
        ASSERT_NE (xml, nullptr);
        const auto tree = juce::ValueTree::fromXml (*xml);
        EXPECT_EQ (tree.getProperty ("version").toString(), "1.0.6") << "the app saved its state on closing";
        EXPECT_TRUE (tree.getChildWithName ("MIDI_SETTINGS").isValid());

        VellBrisancaProcessor reader;
        reader.setStateInformation (saved.getData(), (int) saved.getSize());
        EXPECT_NEAR (reader.rawValues[0]->load(), changed, 1.0e-5f * std::max (1.0f, std::abs (changed)));
        EXPECT_EQ (reader.presetName, "ACROSS RUNS");
    }
}

TEST (ProcessorPlugin, StandaloneKeepsItsWindowSizeInsideTheScreen)
{
    const auto app = vell::testkit::standaloneApp();
    if (const auto why = vell::testkit::whyStandaloneCannotRun (app); why.isNotEmpty())
        GTEST_SKIP() << why;
    const char* display = std::getenv ("DISPLAY");

    // A size kept from a larger screen, then one that fits: the app opens at
    // the kept size where it fits and keeps the size it had on closing.
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    for (const int kept : { 1800, 1100 })
    {
        SCOPED_TRACE ("kept " + std::to_string (kept));
        {
            auto settings = vell::testkit::standaloneSettings();
            settings->setValue ("editorWidth", kept);
            settings->setValue ("windowX", screen.getX() + 20);
            settings->setValue ("windowY", screen.getY() + 20);
            ASSERT_TRUE (settings->save());
        }
        runStandaloneAndClose (app, display);
        if (HasFatalFailure())
            return;

        const auto settings = vell::testkit::standaloneSettings();
        const int width = settings->getIntValue ("editorWidth");
        if (kept <= screen.getWidth() - 8)
            EXPECT_EQ (width, kept);
        else
            EXPECT_LE (width, screen.getWidth()) << "fitted to the screen";
        EXPECT_LE (settings->getIntValue ("windowX") + width, screen.getRight());
    }
}
