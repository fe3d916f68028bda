#pragma once

// The built plug-in artefacts and the standalone app among them, for the
// tests that run the app as a user does.

#include <juce_data_structures/juce_data_structures.h>

#include <cstdlib>
#include <memory>

namespace vell::testkit
{
inline juce::File testBuildFolder()
{
    if (const auto* fromEnv = std::getenv ("VELL_BUILD_DIR"); fromEnv != nullptr && *fromEnv != 0)
        return juce::File (juce::String (fromEnv));
    return juce::File (VELL_BUILD_DIR);
}

// The plug-in artefacts of the build's configuration (Release unless the
// build folder was configured otherwise).
inline juce::File builtArtefacts()
{
    const auto base = testBuildFolder().getChildFile ("VellBrisanca_artefacts");
    for (const char* config : { "Release", "RelWithDebInfo", "Debug", "MinSizeRel" })
        if (base.getChildFile (config).isDirectory())
            return base.getChildFile (config);
    return base.getChildFile ("Release");
}

// The built standalone app, and why a test cannot start it here (empty when it can).
inline juce::File standaloneApp()
{
    return builtArtefacts().getChildFile ("Standalone/VELL BRISANCA");
}

inline juce::String whyStandaloneCannotRun (const juce::File& app)
{
    const char* display = std::getenv ("DISPLAY");
    if (display == nullptr || *display == 0)
        return "no DISPLAY: the standalone app needs the test run's X server";
    if (! app.existsAsFile())
        return "standalone app not built: " + app.getFullPathName();
    return {};
}

// The standalone app's own settings file, where it keeps the processor state between runs.
inline std::unique_ptr<juce::PropertiesFile> standaloneSettings()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "VELL BRISANCA";
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
    options.folderName = "~/.config";
    return std::make_unique<juce::PropertiesFile> (options);
}
} // namespace vell::testkit
