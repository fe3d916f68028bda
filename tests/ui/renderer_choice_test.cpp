// Which renderer draws the editor: the OpenGL context for a hardware driver,
// the software renderer where OpenGL is a software rasteriser.

#include "tests/EditorTestKit.h"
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
    for (const auto& d : drivers)
    {
        const DriverScope keep;
        ui::knownOpenGlDriver() = ui::OpenGlDriver::unknown;
        EditorRig rig;
        const auto usesOpenGl = [] (EditorRig& r) { return r.editor->openGLContext.getTargetComponent() != nullptr; };
        ASSERT_TRUE (usesOpenGl (rig));
        rig.editor->chooseRenderer (d.name);
        EXPECT_EQ (usesOpenGl (rig), ! d.software) << d.name;

        // Later editors of the process start with what was learnt.
        EditorRig next;
        EXPECT_EQ (usesOpenGl (next), ! d.software) << d.name;
    }
}
