// Test entry point: every test process gets its own temporary HOME (so no test
// ever reads or writes the real user's Music folder or settings) and one
// framework initialiser for the whole run.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <X11/Xlib.h>
#include <cstdlib>
#include <filesystem>
#include <string>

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

std::string makeTemporaryHome()
{
    auto base = std::filesystem::temp_directory_path() / "vell-test-home-XXXXXX";
    std::string pattern = base.string();
    if (mkdtemp (pattern.data()) == nullptr)
        std::abort();
    return pattern;
}
} // namespace

int main (int argc, char** argv)
{
    const auto home = makeTemporaryHome();
    setenv ("HOME", home.c_str(), 1);
    unsetenv ("XDG_MUSIC_DIR");
    setenv ("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv ("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    XSetErrorHandler (ignoreXErrors);

    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new JuceEnvironment());
    const int result = RUN_ALL_TESTS();
    // Desktop libraries may still be writing their caches into HOME: a folder
    // that cannot be removed at once is left to the system's temp cleaning.
    std::error_code ignored;
    std::filesystem::remove_all (home, ignored);
    return result;
}
