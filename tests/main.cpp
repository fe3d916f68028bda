// Test entry point: every test gets its own temporary HOME, made before it
// starts and removed after it ends (so no test ever reads or writes the real
// user's Music folder or settings, nor what an earlier test left there), and
// starts in the skin a new process starts in, whether the tests run one process
// each or all in one, and must end in the working folder it started in; one
// framework initialiser serves the whole run.
#include "ui/kit/Skin.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <X11/Xlib.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
int ignoreXErrors (Display*, XErrorEvent*) { return 0; }

class JuceEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { initialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { initialiser.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
};

// A new temporary folder made HOME, with the XDG folders inside it.
std::string enterNewHome()
{
    auto pattern = (std::filesystem::temp_directory_path() / "vell-test-home-XXXXXX").string();
    if (mkdtemp (pattern.data()) == nullptr)
        std::abort();
    setenv ("HOME", pattern.c_str(), 1);
    setenv ("XDG_CONFIG_HOME", (pattern + "/.config").c_str(), 1);
    setenv ("XDG_DATA_HOME", (pattern + "/.local/share").c_str(), 1);
    unsetenv ("XDG_MUSIC_DIR");
    return pattern;
}

void removeHome (const std::string& home)
{
    // Desktop libraries may still be writing their caches into HOME: a folder
    // that cannot be removed at once is left to the system's temp cleaning.
    std::error_code ignored;
    std::filesystem::remove_all (home, ignored);
}

class FreshStartPerTest : public ::testing::EmptyTestEventListener
{
public:
    void OnTestStart (const ::testing::TestInfo&) override { home = enterNewHome(); }

    void OnTestEnd (const ::testing::TestInfo&) override
    {
        removeHome (home);
        vell::brisanca::currentSkin() = firstSkin;
    }

private:
    std::string home;
    const vell::brisanca::Skin firstSkin = vell::brisanca::currentSkin();
};

// A test that leaves the process in another working folder fails, and the
// next test starts where this one did: the folder it left may be one of its
// fixtures, removed with its HOME, and a process whose working folder is gone
// starts no program (a later test's child fails without a word of why).
class SameWorkingFolder : public ::testing::EmptyTestEventListener
{
public:
    void OnTestStart (const ::testing::TestInfo&) override { before = current(); }

    void OnTestEnd (const ::testing::TestInfo&) override
    {
        const auto after = current();
        if (after == before)
            return;
        ADD_FAILURE() << "the test left the working folder at \"" << after << "\" (it began in \"" << before
                      << "\"): change it only for as long as a WorkingFolder lives";
        if (chdir (before.c_str()) != 0)
            std::abort();
    }

private:
    // The working folder's path; empty when it is gone.
    static std::string current()
    {
        std::error_code gone;
        return std::filesystem::current_path (gone).string();
    }

    std::string before;
};
} // namespace

int main (int argc, char** argv)
{
    // The framework starts up in a HOME of the run's own, before the first test.
    const auto runHome = enterNewHome();
    XSetErrorHandler (ignoreXErrors);

    ::testing::InitGoogleTest (&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append (new FreshStartPerTest());
    ::testing::UnitTest::GetInstance()->listeners().Append (new SameWorkingFolder());
    ::testing::AddGlobalTestEnvironment (new JuceEnvironment());
    const int result = RUN_ALL_TESTS();
    removeHome (runHome);
    return result;
}
