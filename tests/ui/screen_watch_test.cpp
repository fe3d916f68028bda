// Whether a view is on screen is asked of the window system twice a second at
// most, and again at once after the view moves or is shown or hidden; the
// wall's repaint pacing reads the cost limit from the answer.

#include "tests/KitTestKit.h"
#include "ui/views/ScreenWatch.h"
#include "ui/views/WallPacing.h"

#include <gtest/gtest.h>

using namespace vell::brisanca::ui;
using namespace vell::testkit;

namespace
{
// A view whose watch counts how often it asks.
struct Watched
{
    Watched() { view.setBounds (0, 0, 100, 80); }

    juce::Component view;
    int asked = 0;
    ScreenWatch watch { view, [this] {
                           ++asked;
                           return ScreenWatch::Screen { true, 2.0 };
                       } };
};
} // namespace

TEST (ScreenWatch, AsksAtMostTwiceASecondOnItsOwn)
{
    Watched w;
    for (int frame = 0; frame <= 60; ++frame) // one second of frames at 60 Hz
    {
        const auto screen = w.watch.at (frame / 60.0);
        EXPECT_TRUE (screen.showing);
        EXPECT_EQ (screen.scale, 2.0);
    }
    EXPECT_EQ (w.asked, 3) << "at 0, 0.5 and 1 s";

    w.watch.at (0.2); // a clock that went back is not trusted
    EXPECT_EQ (w.asked, 4);
}

TEST (ScreenWatch, AsksAgainAtOnceWhenTheViewMovesOrIsResized)
{
    Watched w;
    w.watch.at (10.0);
    w.watch.at (10.1);
    EXPECT_EQ (w.asked, 1);

    w.view.setTopLeftPosition (20, 0);
    w.watch.at (10.15);
    EXPECT_EQ (w.asked, 2) << "moved";
    w.view.setSize (120, 80);
    w.watch.at (10.2);
    EXPECT_EQ (w.asked, 3) << "resized";
    w.watch.at (10.25);
    EXPECT_EQ (w.asked, 3);
}

TEST (ScreenWatch, SeesAWindowShownAndHidden)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs the test run's X server";
    juce::Component window, view;
    window.setBounds (40, 40, 200, 150);
    view.setBounds (10, 10, 50, 50);
    window.addAndMakeVisible (view);
    ScreenWatch watch (view);
    EXPECT_FALSE (watch.at (1.0).showing);

    window.addToDesktop (0);
    window.setVisible (true);
    pumpMessages (50);
    const auto shown = watch.at (1.1);
    EXPECT_TRUE (shown.showing);
    EXPECT_GT (shown.scale, 0.0);

    window.setVisible (false);
    EXPECT_FALSE (watch.at (1.2).showing) << "hiding is seen before the next recheck";
    view.setVisible (false);
    window.setVisible (true);
    EXPECT_FALSE (watch.at (1.3).showing);
    view.setVisible (true);
    EXPECT_TRUE (watch.at (1.4).showing);
    window.removeFromDesktop();
}

TEST (WallPacing, CostLimitAndInterval)
{
    struct Case
    {
        bool showing;
        double scale;
        float limit;
    };
    const Case limits[] = { { true, 1.0, 3.0f }, { true, 1.5, 3.0f }, { true, 1.8, 6.0f },
                            { true, 0.0, 3.0f }, { false, 2.0, 3.0f } };
    for (const auto& c : limits)
        EXPECT_EQ (paintCostLimit (c.showing, c.scale), c.limit) << c.showing << " " << c.scale;

    EXPECT_NEAR (repaintInterval (3.0f, 3.0f), 1.0 / 30.0, 0.003);
    EXPECT_NEAR (repaintInterval (3.1f, 3.0f), 1.0 / 15.0, 0.003);
    EXPECT_NEAR (repaintInterval (5.9f, 6.0f), 1.0 / 30.0, 0.003);
}
