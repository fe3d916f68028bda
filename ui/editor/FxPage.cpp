// The FX page: the two insert effects and the ECHO, each with its ON key, its
// kind, its knobs and a live picture of it.

#include "ui/editor/VellBrisancaEditor.h"
#include "ui/kit/Chip.h"
#include "ui/views/FxScope.h"

using namespace vell::brisanca;
using namespace vell::brisanca::ui;

// Fills pages[2], which showPage() shows by that same index. The two inserts are built from one
// table, while the ECHO, with knobs of its own, is written out.
void VellBrisancaEditor::buildFx()
{
    auto& p = processor;
    auto& fxPage = pages[2];

    // The parameter numbers of one insert and the kind of its picture, so that one loop can build
    // both sections.
    struct Insert
    {
        int on, type, a, b, mix;
        FxScope::Kind kind;
    };
    const Insert inserts[] = { { P::fx1_on, P::fx1_type, P::fx1_a, P::fx1_b, P::fx1_mix, FxScope::Kind::fx1 },
                               { P::fx2_on, P::fx2_type, P::fx2_a, P::fx2_b, P::fx2_mix, FxScope::Kind::fx2 } };
    for (size_t i = 0; i < 2; ++i)
    {
        const auto& insert = inserts[i];
        const juce::String title = "FX " + juce::String ((int) i + 1);
        auto& section = fxPage.addSection (title, 152);
        addOnKey (section, p, insert.on, title + ": ON / OFF (its effect and knobs stay; OFF fades it out)");
        section.addHeader<Chip> (p, insert.type, "TYPE");
        // Insert i keeps its A and B knobs at 2 * i and 2 * i + 1, so FX 2 has places 2 and 3.
        // timerCallback() counts the same way when it replaces the captions "A" and "B" with names
        // that suit the chosen effect; a new order here must be followed there.
        insertKnobs[2 * i] = &section.add<Knob> (0, p, insert.a, "A");
        insertKnobs[2 * i + 1] = &section.add<Knob> (0, p, insert.b, "B");
        section.add<Knob> (0, p, insert.mix, "MIX");
        section.add<FxScope> (1, p, insert.kind);
    }

    // These captions are fixed, so the knobs are not kept in insertKnobs.
    auto& echo = fxPage.addSection ("ECHO", 152);
    addOnKey (echo, p, P::echo_on, "ECHO: ON / OFF (every setting stays; OFF fades it out)");
    echo.add<Knob> (0, p, P::echo_mix, "MIX");
    echo.add<Knob> (0, p, P::echo_feedback, "FEEDBACK");
    echo.add<Knob> (0, p, P::echo_tone, "TONE");
    echo.add<Knob> (0, p, P::echo_wow, "WOW");
    echo.addHeader<Chip> (p, P::echo_div, "TIME").getProperties().set ("headerWidth", 96);
    auto& echoType = echo.addHeader<Chip> (p, P::echo_type, "TYPE");
    echoType.getProperties().set ("headerWidth", 96);
    echoType.setTooltip ("What kind of echo: TAPE (warm, wobbling), DIGITAL (clean, exact), BUCKET (dark and gritty, an "
                         "old analog chip), REVERSE (each repeat plays backwards)");
    echo.add<FxScope> (1, p, FxScope::Kind::echo);
}
