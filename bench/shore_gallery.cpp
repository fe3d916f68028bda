// Paints the SHORE map and the take bar in their typical states, in both
// skins, into PNG files for looking at by eye:
//
//   shore_gallery FOLDER
//
// writes FOLDER/<skin>-map-<scene>.png (578 x 414), FOLDER/<skin>-bar-<scene>.png
// (578 x 54) and FOLDER/<skin>-editor-shore.png for the skins "vell" and
// "space". The stones are laid straight into the shore; the folder they name
// is FOLDER/shore. It runs in a temporary HOME, so no user file is read or
// written.

#include "bench/GalleryFiles.h"
#include "ShoreScenes.h"

#include "engine/BrisancaEngine.h"
#include "shore/TakeBar.h"
#include "ui/editor/VellBrisancaEditor.h"
#include "ui/kit/LookAndFeel.h"
#include "ui/kit/Skin.h"

#include <functional>
#include <iostream>

using namespace vell::brisanca;
using vell::bench::layShore;
using vell::bench::sceneStones;

namespace
{
constexpr int mapW = 578, mapH = 414, barW = 578, barH = 54;

// One picture of the map: `name` goes into the file name, and `set` puts a new processor and map
// into the state to show. main ticks the map 75 times before `set` and once after it, so what a
// scene sets has to last through one more timerCallback.
struct MapScene
{
    const char* name;
    std::function<void (VellBrisancaProcessor&, ui::SonicMap&, const juce::File&)> set;
};

// The map's stone nearest to map point (x, y).
int stoneNear (VellBrisancaProcessor& p, float x, float y)
{
    // Asks for one neighbour only. With no stone to find the answer is -1, which callers store as
    // it is in hover, auditionStone or gathered.
    const auto nearest = p.shore.nearestN (x, y, 1, 0);
    return nearest.isEmpty() ? -1 : nearest.getFirst();
}

// Sixty stones in a folder named `folderName` (UTF-8), each sound named
// `soundName` and its number, the one on the right edge hovered.
void layNamedShore (VellBrisancaProcessor& p, ui::SonicMap& map, const juce::File& parent, const char* folderName,
                    const char* soundName)
{
    // Names arrive as raw UTF-8 bytes. juce::String's plain char constructor expects ASCII, so
    // both names go through fromUTF8.
    const auto folder = parent.getChildFile (juce::String::fromUTF8 (folderName));
    folder.createDirectory();
    auto stones = sceneStones (60, folder);
    // The paths are replaced before layShore gets the stones. Sounds are numbered from 1, so stone
    // 0 ends in "1.wav" and stone 59 in "60.wav"; this function writes no sound files.
    for (int i = 0; i < stones.size(); ++i)
        stones.getReference (i).path =
            folder.getChildFile (juce::String::fromUTF8 (soundName) + juce::String (i + 1) + ".wav").getFullPathName();
    layShore (p, folder, stones);
    map.timerCallback();
    map.hover = stoneNear (p, 1.0f, 0.6f);
}

// Painted in this order, once per skin. The lambdas take auto parameters because the std::function
// in MapScene already fixes the types. Each scene gets its own processor, so nothing set here
// reaches the next one; only the folder is shared.
const MapScene mapScenes[] {
    { "no-folder", [] (auto& p, auto&, const auto& folder) { layShore (p, folder.getChildFile ("gone"), {}); } },
    { "listening",
      [] (auto& p, auto&, const auto& folder)
      {
          layShore (p, folder, sceneStones (23, folder), 23);
          // Stored after layShore, so 60 stands whatever layShore left there: 23 stones laid out
          // of 60.
          p.shore.total.store (60);
      } },
    { "sixty-hover-right",
      [] (auto& p, auto& map, const auto& folder)
      {
          layShore (p, folder, sceneStones (60, folder));
          map.timerCallback();
          map.hover = stoneNear (p, 1.0f, 0.6f);
      } },
    { "sixty-hover-bottom",
      [] (auto& p, auto& map, const auto& folder)
      {
          layShore (p, folder, sceneStones (60, folder));
          map.timerCallback();
          map.hover = stoneNear (p, 0.4f, 0.0f);
      } },
    { "filter-kick-pad",
      [] (auto& p, auto&, const auto& folder)
      {
          layShore (p, folder, sceneStones (60, folder));
          // A bit mask with bits 1 and 11 set: 2 + 2048 = 2050.
          p.shoreTypes = (1 << 1) | (1 << 11);
      } },
    { "audition",
      [] (auto& p, auto& map, const auto& folder)
      {
          layShore (p, folder, sceneStones (60, folder));
          map.timerCallback();
          map.auditionStone = stoneNear (p, 0.3f, 0.7f);
      } },
    { "current-trail",
      [] (auto& p, auto& map, const auto& folder)
      {
          layShore (p, folder, sceneStones (60, folder));
          map.timerCallback();
          vell::bench::currentScene (p, map, 0.35f, 0.6f);
      } },
    { "huella",
      [] (auto& p, auto&, const auto& folder)
      {
          layShore (p, folder, sceneStones (60, folder));
          vell::bench::huellaScene (p, 9);
      } },
    // A folder and sounds named in letters the embedded faces lack: the
    // footer and the hovered stone's label draw them from the system's faces.
    { "names",
      [] (auto& p, auto& map, const auto& folder)
      {
          layNamedShore (p, map, folder,
                         "\xce\x89\xcf\x87\xce\xbf\xce\xb9 \xcf\x84\xce\xbf\xcf\x85 \xce\xb2\xce\xbf\xcf\x85\xce\xbd\xce\xbf\xcf\x8d",
                         "\xd0\x97\xd0\xb2\xd1\x83\xd0\xba \xd0\xbd\xd0\xbe\xd0\xbc\xd0\xb5\xd1\x80 ");
      } },
    // A folder named in Hebrew and sounds named in Arabic: read from the
    // right, the Arabic letters joined.
    { "names-rtl",
      [] (auto& p, auto& map, const auto& folder)
      {
          layNamedShore (p, map, folder, "\xd7\xa6\xd7\x9c\xd7\x99\xd7\x9c\xd7\x99\xd7\x9d",
                         "\xd8\xb1\xd9\x8a\xd8\xad\x20\xd8\xa7\xd9\x84\xd8\xb4\xd9\x85\xd8\xa7\xd9\x84\x20");
      } },
    { "gather",
      [] (auto& p, auto& map, const auto& folder)
      {
          layShore (p, folder, sceneStones (60, folder));
          map.timerCallback();
          map.gathering = true;
          map.freeSlots = { 2, 4, 6 };
          // Three stones for the three free slots above; keep the two lists the same length when
          // changing either.
          map.gathered = { stoneNear (p, 0.2f, 0.3f), stoneNear (p, 0.5f, 0.5f), stoneNear (p, 0.8f, 0.4f) };
      } },
};

// Like MapScene, but the bar gets no ticks before `set`, only one after it. A scene that needs a
// history of ticks has to run them itself.
struct BarScene
{
    const char* name;
    std::function<void (VellBrisancaProcessor&, ui::TakeBar&, const juce::File&)> set;
};

const BarScene barScenes[] {
    { "empty", [] (auto&, auto&, const auto&) {} },
    { "live",
      [] (auto& p, auto& bar, const auto&)
      {
          p.engine.inputTakeState.store (InputTakeState::recording);
          // A take of one and a half seconds, counted in samples at the engine's own rate: 72000
          // at 48 kHz.
          p.engine.inputTakeSamples.store ((int) (1.5 * p.engine.sampleRate));
          for (int k = 0; k < 60; ++k)
          {
              // The product of the two sines stays within -1 and 1, so the level moves between
              // 0.05 and 0.65. Each value is followed by one tick, which gives the bar 60
              // different readings rather than one.
              p.engine.inputLevel.store (0.35f + 0.3f * std::sin (0.4f * (float) k) * std::sin (0.07f * (float) k));
              bar.timerCallback();
          }
      } },
    { "shore-take",
      [] (auto& p, auto&, const auto& folder)
      {
          layShore (p, folder, sceneStones (60, folder));
          vell::bench::huellaScene (p, 9);
      } },
    { "del-armed",
      [] (auto& p, auto& bar, const auto& folder)
      {
          layShore (p, folder, sceneStones (60, folder));
          vell::bench::huellaScene (p, 5);
          bar.timerCallback();
          // Calls the handler directly. Button::triggerClick would only post a message, and no
          // message loop runs here to deliver it.
          bar.delButton.onClick();
      } },
};

template <typename Component>
bool paintTo (Component& c, const juce::File& file)
{
    // The image has the component's own size, one pixel per unit, and starts out transparent, so
    // places the component leaves unpainted stay see-through in the PNG.
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    {
        // The Graphics lives in its own block so that drawing has ended before the image is
        // written.
        juce::Graphics g (image);
        c.paintEntireComponent (g, false);
    }
    if (! writePng (image, file))
    {
        std::cerr << "cannot write " << file.getFullPathName() << "\n";
        return false;
    }
    // Written paths go to stdout and errors to stderr, so the list of pictures can be piped on.
    std::cout << file.getFullPathName() << "\n";
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    const auto folder = galleryFolder (argc, argv, "shore_gallery");
    if (folder == juce::File())
        return 2;
    // HOME has to change before JUCE starts and the first processor is made, or they could look up
    // the user's real folders.
    const auto home = useTempHome ("shore-gallery-home");
    juce::ScopedJuceInitialiser_GUI init;
    const auto shoreFolder = folder.getChildFile ("shore");
    if (! shoreFolder.createDirectory())
    {
        std::cerr << "cannot make " << shoreFolder.getFullPathName() << "\n";
        return 1;
    }

    // A picture that can't be written is counted and the run goes on, so one bad file doesn't cost
    // the rest. The exit code is 1 if any failed, and 2 when no output folder was given.
    int failures = 0;
    for (const auto& [skin, skinName] : { std::pair { Skin::vell, "vell" }, std::pair { Skin::space, "space" } })
    {
        // The skin is shared state, set before the LookAndFeel and the components are built so
        // that they all start out in it.
        currentSkin() = skin;
        LookAndFeel look;
        for (const auto& scene : mapScenes)
        {
            // Declared before the map, which refers to it, and so destroyed after it.
            VellBrisancaProcessor processor;
            ui::SonicMap map (processor);
            map.setLookAndFeel (&look);
            map.setSize (mapW, mapH);
            map.setVisible (true);
            for (int k = 0; k < 75; ++k) // two and a half seconds of snow and aurora
                map.timerCallback();
            scene.set (processor, map, shoreFolder);
            map.timerCallback();
            failures += paintTo (map, folder.getChildFile (juce::String (skinName) + "-map-" + scene.name + ".png")) ? 0 : 1;
            map.setLookAndFeel (nullptr);
        }

        for (const auto& scene : barScenes)
        {
            VellBrisancaProcessor processor;
            ui::TakeBar bar (processor);
            bar.setLookAndFeel (&look);
            bar.setSize (barW, barH);
            bar.setVisible (true);
            scene.set (processor, bar, shoreFolder);
            bar.timerCallback();
            failures += paintTo (bar, folder.getChildFile (juce::String (skinName) + "-bar-" + scene.name + ".png")) ? 0 : 1;
            bar.setLookAndFeel (nullptr);
        }

        VellBrisancaProcessor processor;
        VellBrisancaEditor editor (processor);
        editor.applySkin (skin, false);
        editor.setSize (1000, 640);
        layShore (processor, shoreFolder, sceneStones (60, shoreFolder));
        editor.showLeft (VellBrisancaEditor::LeftView::shore);
        // Timers need a running message loop, so the ticks are made by hand, after the stones are
        // laid and the shore view is open.
        editor.sonicMap.timerCallback();
        editor.timerCallback();
        failures += paintTo (editor, folder.getChildFile (juce::String (skinName) + "-editor-shore.png")) ? 0 : 1;
    }
    // By now every processor and editor has gone out of scope, so none is left using the temporary
    // HOME.
    home.deleteRecursively();
    return failures == 0 ? 0 : 1;
}
