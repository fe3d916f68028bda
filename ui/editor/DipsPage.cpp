// The DIPS page: how the wind moves (its shape, rate and a live meter) and the
// bank of 18 DIPs it moves.

#include "tools/DipTools.h"
#include "tools/RampMeter.h"
#include "ui/editor/VellBrisancaEditor.h"
#include "ui/kit/ButtonRow.h"
#include "ui/kit/Chip.h"
#include "ui/kit/DipRow.h"

using namespace vell::brisanca;
using namespace vell::brisanca::ui;

void VellBrisancaEditor::buildDips()
{
    auto& p = processor;
    // Index 1 is the place of DIPS in the page order that the tab rectangles also follow.
    auto& dipsPage = pages[1];
    const StatusSink postStatus = [this] (const juce::String& text) { setStatus (text); };

    auto& wind = dipsPage.addSection ("WIND  (RAMP)", 76);
    wind.minColumns = 3;
    wind.add<Chip> (0, p, P::ramp_shape);
    wind.add<Chip> (0, p, P::ramp_rate);
    wind.add<RampMeter> (0, p);

    auto& bank = dipsPage.addSection ("DIP BANK", 380);
    bank.minColumns = 6;
    auto& buttons = bank.addHeader<ButtonRow>();
    auto& templates = buttons.add ("TEMPLATES", "Factory and saved DIP settings");
    // The button keeps this lambda itself, so the reference to it in the capture lives as long as
    // the lambda does.
    templates.onClick = [this, postStatus, &templates]
    { showTemplateMenu (*this, templates, processor, dipTemplates, postStatus); };
    buttons.add ("CLEAR", "Every DIP off, the wind still").onClick = [this, postStatus] { clearDips (processor, postStatus); };
    // The first argument rises once every six DIPs: 0 to 5 give 0, 6 to 11 give 1 and 12 to 17
    // give 2.
    for (int d = 0; d < 18; ++d)
        bank.add<DipRow> (d / 6, p, d);
}
