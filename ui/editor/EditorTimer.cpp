// The editor's 33 ms tick: it brings into view what changed behind its back.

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

    const int readMode = juce::roundToInt (processor.rawValues[P::read]->load());
    if (readMode != lastReadMode)
    {
        lastReadMode = readMode;
        for (auto* p : { &pages[5], &pages[0] })
            for (const auto& entry : p->sections)
                entry.first->repaint();
    }

    if (status.isNotEmpty() && clock() - statusTime > ui::statusMs)
    {
        status.clear();
        content.repaint (geometry::statusStrip.getIntersection (content.getLocalBounds()));
    }
}
