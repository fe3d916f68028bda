#pragma once

// A left-view tab (WALL, SHORE, AMALGAMA) that opens its view by itself when a
// take is held over it for a moment, or dropped on it.

#include <juce_gui_basics/juce_gui_basics.h>

class SpringTab : public juce::TextButton,
                  public juce::DragAndDropTarget,
                  public juce::Timer
{
public:
    using juce::TextButton::TextButton;
    ~SpringTab() override = default;

    static constexpr int holdMs = 350;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;
    void timerCallback() override;
};
