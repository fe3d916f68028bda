// The OUT page: the SPACE reverb and the MASTER bus, each with its knobs and a
// live picture of it.

#include "ui/editor/VellBrisancaEditor.h"
#include "ui/kit/Chip.h"
#include "ui/views/FxScope.h"

using namespace vell::brisanca;
using namespace vell::brisanca::ui;

// Fills page 4 with two sections. Each knob is tied to the processor through a parameter id, so
// another one needs its id in P and no further wiring in this method.
void VellBrisancaEditor::buildOut()
{
    auto& p = processor;
    auto& outPage = pages[4];

    auto& space = outPage.addSection ("SPACE", 232);
    addOnKey (space, p, P::space_on, "SPACE: ON / OFF (every setting stays; OFF fades it out)");
    space.addHeader<Chip> (p, P::space_type, "TYPE")
        .setTooltip ("What kind of space: HALL, ROOM (small, close), PLATE (dense, bright), SPRING (the drip of an amp "
                     "tank), SHIMMER (an octave rises in the tail), CLOUD (long, smeared, moving)");
    space.add<Knob> (0, p, P::space_mix, "MIX");
    space.add<Knob> (0, p, P::space_size, "SIZE");
    space.add<Knob> (0, p, P::space_decay, "DECAY");
    space.add<Knob> (0, p, P::space_damp, "DAMP");
    // The scope gets a kind instead of a parameter id, which is what tells the two scopes of this
    // page apart.
    space.add<FxScope> (1, p, FxScope::Kind::space);

    // MASTER has neither an on key nor a header chip, unlike SPACE.
    auto& master = outPage.addSection ("MASTER", 232);
    master.add<Knob> (0, p, P::master_glue, "GLUE");
    master.add<Knob> (0, p, P::master_tape, "TAPE");
    master.add<Knob> (0, p, P::master_tilt, "TILT");
    master.add<Knob> (0, p, P::master_volume, "VOLUME");
    master.add<FxScope> (1, p, FxScope::Kind::master);
}
