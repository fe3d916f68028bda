// Paints the AMALGAMA view in its typical states, in both skins, into PNG
// files for looking at by eye:
//
//   morph_gallery FOLDER
//
// writes FOLDER/<skin>-<scene>.png (966 x 470) for the skins "vell" and
// "space". Needs no display: the view is painted straight into images.

#include "bench/GalleryFiles.h"
#include "MorphScenes.h"

#include "engine/BrisancaEngine.h"
#include "ui/kit/LookAndFeel.h"
#include "ui/kit/Skin.h"

#include <functional>
#include <iostream>

using namespace vell::brisanca;
using vell::bench::SceneView;

namespace
{
// Both the view and the image it is painted into take this size, so the picture holds the whole
// view at scale 1.
constexpr int width = 966, height = 470;

struct Scene
{
    const char* name;
    // Runs on a new processor and a view that already has its look and size. A scene fills the
    // processor first and then calls settle(); what it sets on the view itself, such as sparks or
    // a drag, comes after that.
    std::function<void (VellBrisancaProcessor&, SceneView&)> set;
};

const juce::Point<float> between { 0.25f, -0.3f };   // mostly A and B
const juce::Point<float> middle { 0.05f, 0.08f };     // a bit of everything

// Shared by the six "eight-" scenes, which differ in mode and curve alone, so their pictures can
// be compared side by side.
void eight (VellBrisancaProcessor& p, SceneView& v, int mode, int curve = MorphCurve::fixed)
{
    vell::bench::fillSlots (p, 8, middle, mode, curve);
    p.engine.headPosition.store (0.3f);
    v.settle();
}

// The name becomes part of the file name, so two scenes of one name would overwrite each other's
// picture.
const Scene scenes[] {
    { "only-a", [] (auto& p, auto& v) { vell::bench::fillSlots (p, 1, morphRestPoint); v.settle(); } },
    { "blend-a-b", [] (auto& p, auto& v) { vell::bench::fillSlots (p, 2, between); v.settle(); } },
    { "eight-blend", [] (auto& p, auto& v) { eight (p, v, MorphMode::blend); } },
    { "eight-cross", [] (auto& p, auto& v) { eight (p, v, MorphMode::cross); } },
    { "eight-swap", [] (auto& p, auto& v) { eight (p, v, MorphMode::swap); } },
    { "eight-weave", [] (auto& p, auto& v) { eight (p, v, MorphMode::weave); } },
    { "eight-rise", [] (auto& p, auto& v) { eight (p, v, MorphMode::blend, MorphCurve::rise); } },
    { "eight-arc", [] (auto& p, auto& v) { eight (p, v, MorphMode::blend, MorphCurve::arc); } },
    { "render-40",
      [] (auto& p, auto& v)
      {
          vell::bench::fillSlots (p, 3, between);
          p.morphRendering.store (true);
          p.morphProgress.store (0.4f);
          v.settle();
      } },
    { "in-wall-sparks",
      [] (auto& p, auto& v)
      {
          vell::bench::fillSlots (p, 2, between);
          p.hybrid = vell::bench::sceneHybrid();
          p.applyRoot (p.hybrid);
          p.engine.headPosition.store (0.42f);
          p.engine.outputLevel.store (0.4f);
          v.settle();
          vell::bench::addSparks (v, 120);
      } },
    { "waiting-hover-drag",
      [] (auto& p, auto& v)
      {
          vell::bench::fillSlots (p, 2, between, MorphMode::cross);
          // Here the hybrid is set but not handed to applyRoot(), unlike in the scene before; that
          // is the difference between waiting and being in the wall.
          p.hybrid = vell::bench::sceneHybrid();
          v.settle();
          v.hoverDrag = true;
      } },
    { "file-drag-over-d",
      [] (auto& p, auto& v)
      {
          vell::bench::fillSlots (p, 3, between);
          v.settle();
          const juce::StringArray files { "/tmp/a.wav" };
          // Enter and move arrive at the same point, and no drop or exit follows, so the paint
          // catches the drag still in progress.
          v.fileDragEnter (files, 100, 150);
          v.fileDragMove (files, 100, 150);
      } },
};

} // namespace

int main (int argc, char** argv)
{
    const auto folder = galleryFolder (argc, argv, "morph_gallery");
    if (folder == juce::File())
        return 2;
    // JUCE needs this before components and fonts are used, and it has to outlive them; hence it
    // stands outside both loops.
    juce::ScopedJuceInitialiser_GUI init;

    for (const auto& [skin, skinName] : { std::pair { Skin::vell, "vell" }, std::pair { Skin::space, "space" } })
    {
        // currentSkin() is shared state, so it is set before the look and the views of this round
        // are built.
        currentSkin() = skin;
        LookAndFeel look;
        for (const auto& scene : scenes)
        {
            // A new processor and view for each scene keep slots, sparks and drag flags from
            // leaking into the next picture.
            VellBrisancaProcessor processor;
            SceneView view (processor);
            view.setLookAndFeel (&look);
            view.setSize (width, height);
            scene.set (processor, view);

            juce::Image image (juce::Image::ARGB, width, height, true);
            {
                // The block ends the drawing context before the image is read for the PNG, because
                // a native renderer may finish its drawing only when the context goes.
                juce::Graphics g (image);
                view.paintEntireComponent (g, false);
            }
            const auto file = folder.getChildFile (juce::String (skinName) + "-" + scene.name + ".png");
            if (! writePng (image, file))
            {
                std::cerr << "could not write " << file.getFullPathName() << "\n";
                return 1;
            }
            std::cout << file.getFullPathName() << "\n";
            view.setLookAndFeel (nullptr);
        }
    }
    return 0;
}
