// Paints the editor window in both skins at 1x and 1.8x into PNG files, for
// looking at by eye:
//
//   editor_gallery FOLDER
//
// writes FOLDER/<skin>-<scale>-<view>.png for the skins "vell" and "space",
// the scales "1x" and "1.8x" and the views below. Needs no display; it runs in
// a temporary HOME so no user file is read or written.

#include "bench/GalleryFiles.h"
#include "bench/ShownEditor.h"
#include "engine/BrisancaEngine.h"
#include "engine/Capitals.h"
#include "processor/VellBrisancaProcessor.h"
#include "ui/editor/VellBrisancaEditor.h"
#include "ui/kit/Chip.h"
#include "ui/kit/Free.h"
#include "ui/kit/Readout.h"
#include "ui/views/RingsView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <functional>
#include <iostream>

using namespace vell::brisanca;

namespace
{
void setPlain (VellBrisancaProcessor& p, int index, float value)
{
    p.params[(size_t) index]->setValueNotifyingHost (p.params[(size_t) index]->convertTo0to1 (value));
}

// A 2-second tone in the wall, laid as a loaded file is (with its analyses),
// so the wall has a shape and the WARP note has something to say.
void laySound (VellBrisancaProcessor& p, const juce::String& name = "rain on tin")
{
    juce::AudioBuffer<float> tone (1, 88200);
    for (int i = 0; i < tone.getNumSamples(); ++i)
        tone.setSample (0, i, 0.3f * std::sin (0.03f * (float) i) * (1.0f - 0.4f * std::sin (0.0001f * (float) i)));
    p.root = makeRoot (tone, tone.getNumSamples(), 44100.0, name, {});
}

// A preset and a sound named in UTF-8, the sound's name in the status line
// too, followed by `statusTail`.
void showNames (VellBrisancaEditor& e, VellBrisancaProcessor& p, const char* preset, const char* sound,
                const char* statusTail = "")
{
    p.presetName = juce::String::fromUTF8 (preset);
    const auto soundName = juce::String::fromUTF8 (sound);
    laySound (p, soundName);
    e.setStatus ("SOUND  |  " + inCapitals (soundName) + juce::String::fromUTF8 (statusTail));
}

// One state of the editor to paint, set up on a fresh editor.
struct View
{
    const char* name;
    std::function<void (VellBrisancaEditor&, VellBrisancaProcessor&)> setUp;
};

const View views[] {
    { "play-light",
      [] (VellBrisancaEditor& e, VellBrisancaProcessor& p) {
          setPlain (p, P::read, (float) ReadMode::light);
          e.setStatus ("SOUND  |  RAIN ON TIN");
      } },
    { "play-pass",
      [] (VellBrisancaEditor& e, VellBrisancaProcessor& p) {
          setPlain (p, P::read, (float) ReadMode::pass);
          setPlain (p, P::warp_on, 1.0f);
          setPlain (p, P::warp_bars, 3.0f);
          setPlain (p, P::loop_on, 1.0f);
          ui::readout() = { "SIZE   140 ms", 0.62f, e.clock(), &p };
      } },
    { "long-name", [] (VellBrisancaEditor&, VellBrisancaProcessor& p) { p.presetName = "Lantern Procession"; } },
    // Names in letters the embedded faces lack: the system's faces draw them.
    { "names-latin",
      [] (VellBrisancaEditor& e, VellBrisancaProcessor& p) {
          showNames (e, p, "P\xc5\x99\xc3\xadli\xc5\xa1 \xc5\xbelu\xc5\xa5ou\xc4\x8dk\xc3\xbd k\xc5\xaf\xc5\x88",
                     "\xc5\x81\xc3\xb3" "d\xc5\xba \xc5\x91z \xc4\x9f" "a\xc5\x9f \xc8\x99\xc8\x9b Vi\xe1\xbb\x87t \xc6\xb0\xc6\xa1");
      } },
    { "names-greek",
      [] (VellBrisancaEditor& e, VellBrisancaProcessor& p) {
          showNames (e, p, "\xce\x95\xce\xbb\xce\xbb\xce\xb7\xce\xbd\xce\xb9\xce\xba\xce\xac",
                     "\xce\x95\xce\xbb\xce\xbb\xce\xb7\xce\xbd\xce\xb9\xce\xba\xcf\x8c\xcf\x82 \xce\xae\xcf\x87\xce\xbf\xcf\x82");
      } },
    { "names-cyrillic",
      [] (VellBrisancaEditor& e, VellBrisancaProcessor& p) {
          showNames (e, p, "\xd0\x97\xd0\xb8\xd0\xbc\xd0\xbd\xd0\xb8\xd0\xb9 \xd1\x81\xd0\xb0\xd0\xb4",
                     "11 \xd0\x97\xd0\xb2\xd1\x83\xd0\xba \xd0\xbd\xd0\xbe\xd0\xbc\xd0\xb5\xd1\x80 11 \xe2\x80\x94 \xd1\x82\xd0\xb8\xd1\x85\xd0\xbe",
                     "  |  \xe2\x99\xab \xea\xaf\x8d");
      } },
    // Names written right to left: read from the right, Arabic letters joined.
    { "names-hebrew",
      [] (VellBrisancaEditor& e, VellBrisancaProcessor& p) {
          showNames (e, p, "\xd7\xa9\xd7\x99\xd7\xa8\x20\xd7\xa9\xd7\x9c\x20\xd7\x91\xd7\x95\xd7\xa7\xd7\xa8",
                     "\xd7\x92\xd7\xa9\xd7\x9d\x20\xd7\xa2\xd7\x9c\x20\xd7\xa4\xd7\x97\x20\x32");
      } },
    { "names-arabic",
      [] (VellBrisancaEditor& e, VellBrisancaProcessor& p) {
          showNames (e, p, "\xd8\xb5\xd8\xa8\xd8\xa7\xd8\xad\x20\xd9\x87\xd8\xa7\xd8\xaf\xd8\xa6",
                     "\xd9\x85\xd8\xb7\xd8\xb1\x20\xd8\xb9\xd9\x84\xd9\x89\x20\xd8\xa7\xd9\x84\xd8\xb5\xd9\x81"
                     "\xd9\x8a\xd8\xad\x20\x33");
      } },
    // Pointed Hebrew and vowelled Arabic: each mark on its letter, the Arabic
    // letters joined across theirs; Latin letters with combining accents.
    { "names-marks",
      [] (VellBrisancaEditor& e, VellBrisancaProcessor& p) {
          showNames (e, p, "\xd7\xa9\xd6\xb8\xd7\x81\xd7\x9c\xd7\x95\xd6\xb9\xd7\x9d \xd7\xa8\xd6\xb8\xd7\x91",
                     "\xd9\x85\xd9\x8e\xd8\xb1\xd9\x92\xd8\xad\xd9\x8e\xd8\xa8\xd9\x8b\xd8\xa7 \xd8\xa8\xd9\x90\xd9\x83\xd9\x8f\xd9\x85\xd9\x92",
                     "  |  Cafe\xcc\x81 Re\xcc\x81sonance");
      } },
    // Right-to-left names too long for their places: each keeps its start,
    // the ellipsis on its left.
    { "names-rtl-long",
      [] (VellBrisancaEditor& e, VellBrisancaProcessor& p) {
          showNames (e, p,
                     "\xd7\xa9\xd7\x99\xd7\xa8 \xd7\x90\xd7\xa8\xd7\x95\xd7\x9a \xd7\x9e\xd7\x90\xd7\x95\xd7\x93 \xd7\xa9\xd7\x9c "
                     "\xd7\x91\xd7\x95\xd7\xa7\xd7\xa8 \xd7\xa7\xd7\xa8 \xd7\x91\xd7\x94\xd7\xa8\xd7\x99\xd7\x9d 2",
                     "\xd8\xb1\xd9\x8a\xd8\xa7\xd8\xad \xd8\xa7\xd9\x84\xd8\xb4\xd9\x85\xd8\xa7\xd9\x84 \xd8\xa7\xd9\x84\xd8\xa8\xd8\xa7\xd8\xb1\xd8\xaf\xd8\xa9 "
                     "\xd9\x81\xd9\x88\xd9\x82 \xd8\xa7\xd9\x84\xd8\xa8\xd8\xad\xd8\xb1 \xd8\xa7\xd9\x84\xd8\xb7\xd9\x88\xd9\x8a\xd9\x84 "
                     "\xd8\xa7\xd9\x84\xd8\xa8\xd8\xa7\xd8\xb1\xd8\xaf\xd8\xa9 \xd9\x81\xd9\x88\xd9\x82 \xd8\xa7\xd9\x84\xd8\xa8\xd8\xad\xd8\xb1 "
                     "\xd8\xa7\xd9\x84\xd8\xb7\xd9\x88\xd9\x8a\xd9\x84 \xd8\xa7\xd9\x84\xd8\xb7\xd9\x88\xd9\x8a\xd9\x84 \xd8\xa7\xd9\x84\xd8\xb7\xd9\x88\xd9\x8a\xd9\x84");
      } },
    { "readout-unit",
      [] (VellBrisancaEditor& e, VellBrisancaProcessor& p) { ui::readout() = { "RELEASE   1250 MS", 0.4f, e.clock(), &p }; } },
    { "midi-learn", [] (VellBrisancaEditor&, VellBrisancaProcessor& p) { p.midiMap->learnTarget.store (P::attack); } },
    { "shore", [] (VellBrisancaEditor& e, VellBrisancaProcessor&) { e.showLeft (VellBrisancaEditor::LeftView::shore); } },
    { "amalgama",
      [] (VellBrisancaEditor& e, VellBrisancaProcessor&) {
          e.showLeft (VellBrisancaEditor::LeftView::amalgama);
          e.setStatus ("AMALGAMA  |  A LONG STATUS LINE THAT RUNS ON AND ON TO SHOW HOW IT ENDS WHEN IT HAS NO MORE ROOM "
                       "IN THE STRIP AT THE FOOT OF THE CANVAS, WHATEVER IT SAYS");
      } },
    { "drop",
      [] (VellBrisancaEditor& e, VellBrisancaProcessor&) { e.fileDragEnter ({ "/sounds/rain on tin.wav" }, 400, 300); } },
    { "random", [] (VellBrisancaEditor& e, VellBrisancaProcessor&) { e.toggleRandomDock(); } },
    { "history", [] (VellBrisancaEditor& e, VellBrisancaProcessor&) { e.toggleHistory(); } },
    { "reset", [] (VellBrisancaEditor& e, VellBrisancaProcessor&) { e.toggleResetPanel(); } },
    { "grain-light", [] (VellBrisancaEditor& e, VellBrisancaProcessor&) { e.showPage (VellBrisancaEditor::PageId::grain); } },
    { "grain-pass",
      [] (VellBrisancaEditor& e, VellBrisancaProcessor& p) {
          setPlain (p, P::read, (float) ReadMode::pass);
          e.showPage (VellBrisancaEditor::PageId::grain);
      } },
    { "grain-sample",
      [] (VellBrisancaEditor& e, VellBrisancaProcessor& p) {
          setPlain (p, P::read, (float) ReadMode::sample);
          e.showPage (VellBrisancaEditor::PageId::grain);
      } },
    { "fx-drive",
      [] (VellBrisancaEditor& e, VellBrisancaProcessor& p) {
          setPlain (p, P::fx1_on, 1.0f);
          setPlain (p, P::fx1_type, 1.0f);
          e.timerCallback();
          e.showPage (VellBrisancaEditor::PageId::fx);
      } },
    { "out", [] (VellBrisancaEditor& e, VellBrisancaProcessor&) { e.showPage (VellBrisancaEditor::PageId::out); } },
    { "dips", [] (VellBrisancaEditor& e, VellBrisancaProcessor&) { e.showPage (VellBrisancaEditor::PageId::dips); } },
    { "voc",
      [] (VellBrisancaEditor& e, VellBrisancaProcessor& p) {
          p.engine.inputLevel = 0.1f;
          e.showPage (VellBrisancaEditor::PageId::voc);
      } },
    { "player-chords",
      [] (VellBrisancaEditor& e, VellBrisancaProcessor&) {
          e.timerCallback();
          e.showPage (VellBrisancaEditor::PageId::player);
      } },
    { "player-euclid-ring-c",
      [] (VellBrisancaEditor& e, VellBrisancaProcessor& p) {
          setPlain (p, P::euclid_on, 1.0f);
          e.timerCallback();
          e.showPage (VellBrisancaEditor::PageId::player);
          e.playerPage.showLayer (1);
          if (auto* rings = dynamic_cast<ui::RingsView*> (
                  dynamic_cast<ui::Free&> (*e.playerPage.sections[2].first->rows[0][0]).owned[0].get()))
              rings->onRingChosen (2);
      } },
    { "player-remolino",
      [] (VellBrisancaEditor& e, VellBrisancaProcessor&) {
          e.showPage (VellBrisancaEditor::PageId::player);
          e.playerPage.showLayer (2);
      } },
    { "status-midi-random",
      [] (VellBrisancaEditor& e, VellBrisancaProcessor& p) {
          e.rng.setSeed (20);
          p.randomRequested = true;
          e.timerCallback();
      } },
    { "take-running",
      [] (VellBrisancaEditor& e, VellBrisancaProcessor& p) {
          p.engine.inputTakeState = InputTakeState::recording;
          p.engine.inputTakeSamples = (int) (1.5 * p.engine.sampleRate);
          p.engine.inputTakeProgress = 0.25f;
          e.setVisible (true); // the take bar follows the take only while it shows
          e.takeBar.timerCallback();
      } },
    { "keys",
      [] (VellBrisancaEditor& e, VellBrisancaProcessor&) {
          e.computerKeys = true;
          for (int i = 0; i < 3; ++i)
              e.keyPressed (juce::KeyPress ('x', {}, 'x'));
      } },
    { "player-style",
      [] (VellBrisancaEditor& e, VellBrisancaProcessor&) {
          e.showPage (VellBrisancaEditor::PageId::player);
          auto& body = dynamic_cast<ui::Free&> (*e.playerPage.sections[1].first->rows[0][0]);
          dynamic_cast<ui::Chip&> (*body.owned[1]).onPick (3);
          e.timerCallback();
      } },
};
} // namespace

int main (int argc, char** argv)
{
    const auto folder = galleryFolder (argc, argv, "editor_gallery");
    if (folder == juce::File())
        return 2;
    const auto home = useTempHome ("editor-gallery-home");
    juce::ScopedJuceInitialiser_GUI init;

    int failures = 0;
    for (const auto skin : { Skin::vell, Skin::space })
    {
        for (const float scale : { 1.0f, 1.8f })
        {
            for (const auto& view : views)
            {
                currentSkin() = skin;
                VellBrisancaProcessor processor;
                laySound (processor);
                VellBrisancaEditor editor (processor);
                editor.applySkin (skin, false);
                editor.setSize (juce::roundToInt (1000.0f * scale), juce::roundToInt (640.0f * scale));
                view.setUp (editor, processor);
                editor.timerCallback();
                // Headless, no display refresh drives the wall: step it as a shown window would.
                for (int frame = 1; frame <= 30; ++frame)
                    showAsTheAppDoes (editor, frame / 60.0);

                juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
                {
                    juce::Graphics g (image);
                    editor.paintEntireComponent (g, false);
                }
                const auto file = folder.getChildFile (juce::String (skin == Skin::vell ? "vell-" : "space-")
                                                       + (scale == 1.0f ? "1x-" : "1.8x-") + view.name + ".png");
                if (writePng (image, file))
                    std::cout << file.getFullPathName() << "\n";
                else
                {
                    std::cerr << "cannot write " << file.getFullPathName() << "\n";
                    ++failures;
                }
                ui::readout() = {};
            }
        }
    }
    home.deleteRecursively();
    return failures == 0 ? 0 : 1;
}
