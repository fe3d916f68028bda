// Which renderer draws the editor: the OpenGL context for a hardware driver,
// the software renderer where OpenGL is a software rasteriser.

#include "tests/EditorTestKit.h"
#include "tests/ManagedDisplay.h"
#include "tests/StandaloneApp.h"
#include "ui/editor/OpenGlDriverName.h"
#include "ui/editor/RendererChoice.h"

#include <gtest/gtest.h>

using namespace vell::brisanca;
using namespace vell::testkit;

namespace
{
// Puts back what the process knew of its driver before the test.
struct DriverScope
{
    DriverScope() : saved (ui::knownOpenGlDriver()) {}
    ~DriverScope() { ui::knownOpenGlDriver() = saved; }
    ui::OpenGlDriver saved;
};

// Names as drivers report them in GL_RENDERER.
struct Named
{
    const char* name;
    bool software;
};
const Named drivers[] = {
    { "llvmpipe (LLVM 15.0.6, 256 bits)", true },
    { "softpipe", true },
    { "Software Rasterizer", true },
    { "Mesa X11 swrast", true },
    { "GDI Generic", true },
    { "Apple Software Renderer", true },
    { "D3D12 (Microsoft Basic Render Driver)", true },
    { "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false },
    { "AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)", false },
    { "NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false },
    { "Apple M1", false },
    { "", false },
};
} // namespace

TEST (RendererChoice, SoftwareRasterisersByName)
{
    for (const auto& d : drivers)
        EXPECT_EQ (ui::isSoftwareRenderer (d.name), d.software) << d.name;
}

TEST (RendererChoice, TheEditorKeepsOpenGlOnlyForHardware)
{
    const auto usesOpenGl = [] (EditorRig& r) { return r.editor->openGLContext.getTargetComponent() != nullptr; };
    for (const auto driver : { ui::OpenGlDriver::hardware, ui::OpenGlDriver::software })
    {
        const DriverScope keep;
        ui::knownOpenGlDriver() = driver;
        EditorRig rig;
        EXPECT_EQ (usesOpenGl (rig), driver == ui::OpenGlDriver::hardware);
    }
}

// The first editor of a process learns the driver before it attaches any
// context: on the test's display (a virtual one, whose OpenGL is a software
// rasteriser) it never attaches one, nor do two editors made together.
TEST (RendererChoice, TheDriverIsKnownBeforeAnyContextIsAttached)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs the test run's X server";
    const auto name = juce::String (ui::askOpenGlDriverName());
    ASSERT_TRUE (ui::isSoftwareRenderer (name)) << "the test display's OpenGL is not a software one: " << name;

    const DriverScope keep;
    ui::knownOpenGlDriver() = ui::OpenGlDriver::unknown;
    EditorRig first, second;
    EXPECT_EQ (ui::knownOpenGlDriver(), ui::OpenGlDriver::software);
    for (auto* rig : { &first, &second })
        EXPECT_EQ (rig->editor->openGLContext.getTargetComponent(), nullptr);
}

// A host reopening a session with two instances' windows open: an LV2 host
// (lilv and Xlib) opens both editors one right after the other, under a window
// manager, with the OpenGL the virtual display has (a software rasteriser),
// then closes the first while the second lives, and the second. Each run is a
// process of its own; none may end other than by closing.
TEST (RendererChoice, TwoEditorsOpenedTogetherInAnLv2HostCloseWithoutACrash)
{
    const auto host = testBuildFolder().getChildFile ("tests/vell_lv2_two_editors");
    const auto bundle = builtArtefacts().getChildFile ("LV2/VELL BRISANCA.lv2");
    ASSERT_TRUE (host.existsAsFile());
    ASSERT_TRUE (bundle.isDirectory());
    const ManagedDisplay screen;
    ASSERT_TRUE (screen.why.empty()) << screen.why;

    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // Editors that each attach a context to learn the driver, and drop it,
    // take the process down in one run in four to six: 24 runs nearly always
    // see it.
    const int runs = 24;
    int closed = 0;
    juce::String outputs;
    for (int run = 0; run < runs; ++run)
    {
        const auto log = home.getChildFile ("two-editors-" + juce::String (run) + ".log");
        const int output = open (log.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE (output, 0);
        Started lv2Host ({ host.getFullPathName().toStdString(), bundle.getFullPathName().toStdString(),
                           "https://halvicor.invalid/vell-brisanca", "600" },
                         { "DISPLAY=" + screen.name }, output);
        close (output);
        const int exitCode = lv2Host.wait (hangWatchdogSeconds);
        lv2Host.stop();
        const auto text = log.loadFileAsString();
        if (exitCode == 0 && text.contains ("closed"))
            ++closed;
        else
            outputs << "run " << run << " ended with " << exitCode << ":\n" << text.getLastCharacters (2000) << "\n";
    }
    EXPECT_EQ (closed, runs) << outputs;
}
