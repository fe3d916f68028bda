// The editor's 33 ms tick: it brings into view what changed behind its back.

#include "engine/fx/InsertFx.h"
#include "tools/RandomRoll.h"
#include "ui/editor/EditorCanvas.h"
#include "ui/editor/EditorGeometry.h"
#include "ui/editor/VellBrisancaEditor.h"

using namespace vell::brisanca;
namespace geometry = vell::brisanca::ui::editorgeometry;

void VellBrisancaEditor::timerCallback()
{
    const auto name = processor.presetName.toUpperCase();
    if (name != presetDisplay.getButtonText())
        presetDisplay.setButtonText (name);
    content.repaint (presetDisplay.getBounds().expanded (4).getIntersection (content.getLocalBounds()));

    if (playerTick != nullptr)
        playerTick();

    // The insert knobs are captioned after what their effect's A and B do.
    for (size_t i = 0; i < 2; ++i)
    {
        const int type = (int) processor.rawValues[i == 0 ? P::fx1_type : P::fx2_type]->load();
        for (int which = 0; which < 2; ++which)
            if (auto* knob = insertKnobs[2 * i + (size_t) which])
                knob->setCaption (vell::getInsertParamName (type, which));
    }

    const int readMode = juce::roundToInt (processor.rawValues[P::read]->load());
    if (readMode != lastReadMode)
    {
        lastReadMode = readMode;
        for (auto* p : { &pages[5], &pages[0] })
            for (const auto& entry : p->sections)
                entry.first->repaint();
    }

    if (randomDock != nullptr)
        randomDock->setOriginal (processor.hasBeforeRandom, processor.showingOriginal);
    if (processor.randomRequested)
    {
        // A MIDI RANDOM rolls through the open dock, else from the stored choice.
        processor.randomRequested = false;
        if (randomDock != nullptr)
            randomDock->roll();
        else
            setStatus (rollMidiRandom (processor, midiRandomChoice (settings.get()), rng));
    }

    nameLateGesture();

    if (status.isNotEmpty() && clock() - statusTime > ui::statusMs)
    {
        status.clear();
        content.repaint (geometry::statusStrip.getIntersection (content.getLocalBounds()));
    }
}
