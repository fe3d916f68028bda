#pragma once

// The round switch between the two skins: a circle with its right half filled.

#include <juce_gui_basics/juce_gui_basics.h>

class SkinButton : public juce::Button
{
public:
    explicit SkinButton (const juce::String& name) : juce::Button (name) {}
    ~SkinButton() override = default;

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
};
