#include "ui/editor/ThanksPage.h"

#include "ui/kit/LookAndFeel.h"

namespace vell::thanks
{
Page::Page (const juce::String& name)
    : productName (name)
{
    setWantsKeyboardFocus (true);
}

Page::~Page() = default;

void Page::mouseUp (const juce::MouseEvent&) { setVisible (false); }

void Page::paint (juce::Graphics& g)
{
    using vell::brisanca::LookAndFeel;
    g.fillAll (vell::brisanca::palette().shade);
    g.setColour (vell::brisanca::palette().ink);
    g.setFont (LookAndFeel::heading (19.0f));
    g.drawText (productName, getLocalBounds(), juce::Justification::centred, true);
}

void Page::showOver (juce::Component& content)
{
    if (getParentComponent() != &content)
        content.addChildComponent (*this);
    setBounds (content.getLocalBounds());
    setVisible (true);
    toFront (true);
}
} // namespace vell::thanks
