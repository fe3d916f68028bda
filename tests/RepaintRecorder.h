#pragma once

// Records the areas a component is asked to repaint, itself or through its
// children, without a window: it stands in the component's place as its
// cached image, which the framework tells of every repaint first.

#include "tests/KitTestKit.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace vell::testkit
{
class RepaintRecorder
{
public:
    explicit RepaintRecorder (juce::Component& c) : component (c)
    {
        component.setCachedComponentImage (new Image (areas, component));
    }
    ~RepaintRecorder() { component.setCachedComponentImage (nullptr); }

    // Every area asked for since the last clear, in the component's coordinates.
    const std::vector<juce::Rectangle<int>>& asked() const { return *areas; }
    bool any() const { return ! areas->empty(); }
    bool anyWithin (juce::Rectangle<int> area) const
    {
        for (const auto& a : *areas)
            if (a.intersects (area))
                return true;
        return false;
    }
    void clear() { areas->clear(); }

    // Lets the message loop run in slices of `sliceMs` until one slice asks
    // for no repaint (at most `slices`), then clears. False when it never
    // went quiet.
    bool settle (int sliceMs = 100, int slices = 30)
    {
        for (int i = 0; i < slices; ++i)
        {
            clear();
            pumpMessages (sliceMs);
            if (! any())
                return true;
        }
        return false;
    }

private:
    struct Image : juce::CachedComponentImage
    {
        Image (std::shared_ptr<std::vector<juce::Rectangle<int>>> a, juce::Component& c) : areas (std::move (a)), owner (c) {}
        void paint (juce::Graphics& g) override { owner.paintEntireComponent (g, true); }
        bool invalidateAll() override
        {
            areas->push_back (owner.getLocalBounds());
            return true;
        }
        bool invalidate (const juce::Rectangle<int>& area) override
        {
            areas->push_back (area);
            return true;
        }
        void releaseResources() override {}

        std::shared_ptr<std::vector<juce::Rectangle<int>>> areas;
        juce::Component& owner;
    };

    juce::Component& component;
    std::shared_ptr<std::vector<juce::Rectangle<int>>> areas = std::make_shared<std::vector<juce::Rectangle<int>>>();
};
} // namespace vell::testkit
