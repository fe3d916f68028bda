/*
 * Drives the touch handling and the light drawing of a view directly, without a window. The Touch
 * tests send presses, drags, wheel turns and hovers to a fixture whose single zone writes two
 * parameters, then read the recorded steps, hints and gesture counts; a press has to come before
 * its drags, and the release closes the gesture. The Light tests call begin, add lines and, where
 * a picture is needed, call finish. They compare the float pixels, the lit rows and the image with
 * worked values or with a plain calculation for each pixel.
 */
#include "tests/KitTestKit.h"
#include "tests/ViewTestKit.h"
#include "tests/LightRows.h"
#include "ui/views/Light.h"
#include "ui/views/Touch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vell::brisanca;
using namespace vell::testkit;
using vell::anima::Drag;
using vell::anima::Light;
using vell::anima::opaquePixel;
using vell::anima::Touch;
using vell::anima::Zone;

namespace
{
// A drag event at `position` whose button went down at `downAt`.
juce::MouseEvent dragFrom (juce::Component& c, juce::Point<float> downAt, juce::Point<float> position,
                            juce::ModifierKeys mods = leftClick)
{
    // The same time serves for the event and for the button press; the last two arguments say one
    // click and that the mouse has moved since the press.
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &c, &c, now, downAt, now, 1, true);
}

// Counts how often a host would see a gesture begin and end on one parameter. Value changes are
// ignored, since the tests read values from the processor.
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }
    int begins = 0, ends = 0;
};

// A view with one zone over its whole area; each step sets SCAN from the
// vertical offset (axis 1) and SPRAY from the horizontal one (axis 2).
struct TouchFixture
{
    // The callbacks capture this, so a fixture has to stay where it was built and must not be
    // copied or moved.
    explicit TouchFixture (int mode)
    {
        view.setBounds (0, 0, 200, 200);
        Zone zone;
        zone.name = "field";
        zone.mode = mode;
        zone.hit = [] (juce::Point<float>) { return true; };
        zone.press = [this] (juce::Point<float>) { ++presses; };
        zone.label = [] (int axis) { return axis == 1 ? juce::String ("SCAN") : juce::String ("SPRAY"); };
        zone.drag = [this] (const Drag& d, Touch& t)
        {
            steps.push_back (d);
            // Up is negative on screen, so the sign is turned: 90 pixels up give 90 / 300 = 0.3.
            // The offset is counted from the press, so each step sets a whole value and does not
            // add to the last one.
            if (d.axis == 1)
                t.set (p.params[P::scan], juce::jlimit (-1.0f, 1.0f, -d.offset.y / 300.0f));
            else
                t.set (p.params[P::spray], juce::jlimit (0.0f, 1.0f, d.offset.x / 300.0f));
            t.word = "WORD";
        };
        touch.zones.push_back (zone);
        touch.onHint = [this] (const juce::String& word) { hints.add (word); };
        p.params[P::scan]->addListener (&scan);
        p.params[P::spray]->addListener (&spray);
    }
    ~TouchFixture()
    {
        // The counters are declared after the processor and are destroyed before it, so they have
        // to be taken off its parameters here, or these would keep pointers to dead listeners.
        p.params[P::scan]->removeListener (&scan);
        p.params[P::spray]->removeListener (&spray);
    }

    void down (juce::Point<float> at) { touch.down (at); }
    void move (juce::Point<float> to, juce::ModifierKeys mods = leftClick)
    {
        // Takes the press position from the running drag, so down has to be called first.
        touch.dragTo (dragFrom (view, touch.drag.start, to, mods));
    }

    // The order matters: touch is built on view and its zone writes into p, so both come before it
    // and outlive it.
    VellBrisancaProcessor p;
    juce::Component view;
    Touch touch { view };
    std::vector<Drag> steps;
    juce::StringArray hints;
    GestureCounter scan, spray;
    int presses = 0;
};
} // namespace

TEST (AnimaTouch, AxisLocksAfterTheZonesThreshold)
{
    struct Case
    {
        int mode;
        juce::Point<float> to; // from (100, 100)
        bool shift;
        int axis; // 0: still unlocked
    };
    // Two-axis zones lock at 5 pixels and one-axis zones at 2, measured after shift has cut the
    // way to a quarter: 7 pixels count as 1.75 and 8 as 2. Horizontal wins only when the way
    // across is more than 1.4 times the way up or down.
    const Case cases[] {
        { 1, { 103, 103 }, false, 0 },  // 4.2 px
        { 1, { 105, 100 }, false, 2 },  // 5 px, across
        { 1, { 100, 95 }, false, 1 },   // 5 px, up
        { 1, { 104, 103 }, false, 1 },  // 4 < 1.4 × 3: vertical
        { 1, { 105, 103 }, false, 2 },  // 5 > 1.4 × 3: horizontal
        { 0, { 101, 101 }, false, 0 },  // 1.4 px
        { 0, { 102, 100 }, false, 1 },  // 2 px: one-axis zones always lock vertical
        { 1, { 119, 100 }, true, 0 },   // 19 × 0.25 < 5
        { 1, { 120, 100 }, true, 2 },   // 20 × 0.25 = 5
        { 0, { 100, 107 }, true, 0 },
        { 0, { 100, 108 }, true, 1 },
    };
    for (const auto& c : cases)
    {
        // A new fixture for each row, because a locked axis would otherwise carry over to the next
        // case.
        TouchFixture f (c.mode);
        f.down ({ 100, 100 });
        f.move (c.to, c.shift ? leftClick.withFlags (juce::ModifierKeys::shiftModifier) : leftClick);
        SCOPED_TRACE (c.to.toString() + (c.shift ? " shift" : ""));
        EXPECT_EQ (f.touch.drag.axis, c.axis);
        EXPECT_EQ (f.steps.size(), c.axis == 0 ? 0u : 1u); // no step changes anything before the lock
        EXPECT_EQ (f.touch.worded, c.axis != 0);
        if (c.axis != 0)
        {
            // The offset runs from the press and not from the point where the axis locked, so the
            // threshold is not lost: with shift, 20 pixels across arrive as 5.
            EXPECT_EQ (f.steps[0].offset, (c.to - juce::Point<float> (100, 100)) * (c.shift ? 0.25f : 1.0f));
        }
    }
}

TEST (AnimaTouch, AxisHoldsWhenThePointerTurnsAndHintComesOnce)
{
    TouchFixture f (1);
    f.down ({ 100, 100 });
    // Ten pixels across lock axis 2. The next move lies 60 pixels up and would choose the vertical
    // axis if the choice were made again.
    f.move ({ 110, 100 });
    f.move ({ 110, 40 });
    f.move ({ 100, 20 });
    ASSERT_EQ (f.steps.size(), 3u);
    for (const auto& s : f.steps)
        EXPECT_EQ (s.axis, 2);
    EXPECT_EQ (f.steps.back().point, juce::Point<float> (100, 20));
    EXPECT_EQ (f.hints, juce::StringArray ("SPRAY"));
    EXPECT_EQ (f.presses, 1);

    f.touch.up ({ 100, 20 });
    EXPECT_EQ (f.touch.active, nullptr);
    // The release hovers anew at its own position, so the zone is lit again without a further
    // mouse move. The pointer leads into the zones vector, so adding zones later could leave it
    // dangling.
    EXPECT_EQ (f.touch.hovered, &f.touch.zones[0]);
    EXPECT_TRUE (f.touch.word.isEmpty());
    EXPECT_FALSE (f.touch.worded);
}

TEST (AnimaTouch, PopupClicksDoNotDrag)
{
    TouchFixture f (1);
    f.down ({ 100, 100 });
    // Fifty pixels are ten times the threshold, so only the popup buttons can be what holds the
    // step back.
    f.move ({ 150, 100 }, rightClick);
    f.move ({ 150, 100 }, ctrlClick);
    EXPECT_TRUE (f.steps.empty());
}

TEST (AnimaTouch, OneGestureBeginAndEndPerParameterPerGesture)
{
    TouchFixture f (1);
    f.down ({ 100, 100 });
    // Nine moves, from 90 down to 10, each set SCAN, yet the listener may see one begin only. The
    // last one is 90 pixels up and leaves 0.3.
    for (int y = 90; y > 0; y -= 10)
        f.move ({ 100, (float) y });
    // The same zone's other axis in a second gesture, then both axes in turn.
    f.touch.up ({ 100, 10 });
    EXPECT_EQ (f.scan.begins, 1);
    EXPECT_EQ (f.scan.ends, 1);
    EXPECT_EQ (f.spray.begins, 0);
    EXPECT_NEAR (f.p.rawValues[P::scan]->load(), 0.3f, 1e-4f);

    f.down ({ 100, 100 });
    // Switching between the parameters must not close and reopen their gestures: each opens on its
    // first set and stays open until the release.
    f.touch.set (f.p.params[P::spray], 0.2f);
    f.touch.set (f.p.params[P::scan], 0.1f);
    f.touch.set (f.p.params[P::spray], 0.4f);
    f.touch.set (f.p.params[P::scan], 0.2f);
    // A null parameter is passed over and is not added to the touched list, which stays at two.
    f.touch.set (nullptr, 1.0f);
    EXPECT_EQ (f.touch.touched.size(), 2u);
    f.touch.up ({ 100, 100 });
    EXPECT_EQ (f.scan.begins, 2);
    EXPECT_EQ (f.scan.ends, 2);
    EXPECT_EQ (f.spray.begins, 1);
    EXPECT_EQ (f.spray.ends, 1);
    EXPECT_TRUE (f.touch.touched.empty());
}

TEST (AnimaTouch, WheelIsAWholeGestureOfOneStep)
{
    for (const bool shift : { false, true })
    {
        TouchFixture f (1);
        juce::MouseWheelDetails details {};
        // A full wheel unit counts as 60 pixels upwards, so 0.5 gives an offset of -30, and shift
        // cuts it to a quarter, -7.5. There is no press or release around it: the one call has to
        // press the zone, step, and open and close the gesture.
        details.deltaY = 0.5f;
        const auto mods = shift ? juce::ModifierKeys (juce::ModifierKeys::shiftModifier) : juce::ModifierKeys();
        f.touch.wheel (mouseAt (f.view, { 50, 60 }, mods), details);

        ASSERT_EQ (f.steps.size(), 1u);
        const auto& s = f.steps[0];
        EXPECT_TRUE (s.fromWheel);
        EXPECT_EQ (s.axis, 1);
        EXPECT_EQ (s.start, juce::Point<float> (50, 60));
        EXPECT_FLOAT_EQ (s.offset.y, shift ? -7.5f : -30.0f);
        EXPECT_EQ (f.presses, 1);
        EXPECT_EQ (f.hints, juce::StringArray ("SCAN"));
        EXPECT_EQ (f.scan.begins, 1);
        EXPECT_EQ (f.scan.ends, 1);
        EXPECT_TRUE (f.touch.word.isEmpty());
        EXPECT_EQ (f.touch.active, nullptr);
    }
}

TEST (AnimaTouch, HoverExitAndDoubleClickFollowTheZones)
{
    TouchFixture f (0);
    // Only the left half belongs to the zone now, so 50 lies in it and 150 beside it.
    f.touch.zones[0].hit = [] (juce::Point<float> p) { return p.x < 100; };
    f.touch.zones[0].cursor = juce::MouseCursor::UpDownResizeCursor;
    int doubles = 0;
    f.touch.onDoubleClick = [&] { ++doubles; };

    f.touch.hover ({ 50, 50 });
    EXPECT_EQ (f.touch.hovered, &f.touch.zones[0]);
    EXPECT_EQ (f.view.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::UpDownResizeCursor));
    f.touch.hover ({ 150, 50 });
    EXPECT_EQ (f.touch.hovered, nullptr);
    EXPECT_EQ (f.view.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));

    f.touch.doubleClick ({ 150, 50 });
    EXPECT_EQ (doubles, 0);
    f.touch.doubleClick ({ 50, 50 });
    EXPECT_EQ (doubles, 1);

    f.touch.down ({ 50, 50 });
    f.touch.exit(); // a running gesture keeps its zone
    EXPECT_EQ (f.touch.hovered, &f.touch.zones[0]);
    f.touch.up ({ 50, 50 });
    f.touch.exit();
    EXPECT_EQ (f.touch.hovered, nullptr);

    // Neither wheel turn below may record a step: the first misses the zone, the second finds a
    // zone that has no drag callback and must not call the empty function.
    juce::MouseWheelDetails details {};
    details.deltaY = 1.0f;
    f.touch.wheel (mouseAt (f.view, { 150, 50 }, {}), details); // no zone: nothing
    f.touch.zones[0].drag = nullptr;
    f.touch.wheel (mouseAt (f.view, { 50, 50 }, {}), details); // no drag callback: nothing
    EXPECT_TRUE (f.steps.empty());
}

namespace
{
// Each pixel holds four floats, and channel 3, the alpha, is read unless another is asked for. In
// a buffer 16 wide, pixel 4, 3 starts at (3 * 16 + 4) * 4 = 208.
float at (const Light& light, int x, int y, int channel = 3)
{
    return light.pixels[((size_t) y * (size_t) light.width + (size_t) x) * 4 + (size_t) channel];
}

// Adds up the alpha alone. For a line drawn with alpha 1 that is the length of its visible part.
float total (const Light& light)
{
    float sum = 0;
    for (size_t i = 3; i < light.pixels.size(); i += 4)
        sum += light.pixels[i];
    return sum;
}
} // namespace

TEST (AnimaLight, Lines)
{
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr auto inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* what;
        float x0, y0, x1, y1;
        float total;
        int rowMin, rowMax;
    };
    // Flat lines give one portion to each column and steep ones to each row, weighted so that the
    // sum matches the length: ten diagonal columns carry 1.414 each. Lines past the edge count
    // only their 16 visible columns. Where nothing is lit the row range stays at 20 and -1, the
    // height and one before the first row.
    const Case cases[] {
        { "zero length", 5, 5, 5, 5, 0, 20, -1 },
        { "horizontal at 3.25", 2, 3.25f, 8, 3.25f, 6, 3, 4 },
        { "45 degrees", 0, 0, 10, 10, 10 * std::sqrt (2.0f), 0, 9 },
        { "over the edge", -5, 2, 30, 2, 16, 2, 2 },
        { "steep, reversed", 4, 12, 4, 2, 10, 2, 11 },
        { "outside", -50, -5, -10, -5, 0, 20, -1 },
        { "NaN end", 0, 0, nan, 5, 0, 20, -1 },
        { "infinite end", 0, 0, inf, 5, 0, 20, -1 },
        { "huge but finite", -1e30f, 3, 1e30f, 3, 16, 3, 3 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Light light;
        light.begin (16, 20);
        light.line (c.x0, c.y0, c.x1, c.y1, 0.5f, 0.25f, 0.125f, 1.0f);
        EXPECT_NEAR (total (light), c.total, 1e-3f);
        EXPECT_EQ (vell::testkit::litRowRange (light), std::make_pair (c.rowMin, c.rowMax));
    }

    Light light;
    light.begin (16, 20);
    light.line (2, 3.25f, 8, 3.25f, 0.5f, 0.25f, 0.125f, 1.0f);
    // At height 3.25 the light is shared by closeness, 0.75 for row 3 and 0.25 for row 4. Red is
    // scaled with it: 0.5 * 0.75 = 0.375.
    EXPECT_FLOAT_EQ (at (light, 4, 3), 0.75f);
    EXPECT_FLOAT_EQ (at (light, 4, 4), 0.25f);
    EXPECT_FLOAT_EQ (at (light, 4, 3, 0), 0.375f);
    EXPECT_EQ (at (light, 1, 3), 0.0f); // the start column is the first at or after x0
    EXPECT_EQ (at (light, 8, 3), 0.0f); // the end column is left out

    light.begin (16, 20);
    light.line (0, 0, 10, 10, 1, 1, 1, 1);
    EXPECT_FLOAT_EQ (at (light, 6, 6), std::sqrt (2.0f));
    light.line (0, 0, 10, 10, 1, 1, 1, 1);
    EXPECT_FLOAT_EQ (at (light, 6, 6), 2 * std::sqrt (2.0f)); // light only adds, past 1
}

TEST (AnimaLight, ConversionThresholds)
{
    const auto shade = juce::Colour (0xff102030);
    struct Case
    {
        float rgba[4];
        bool dark;
        juce::uint32 argb;
    };
    // Light of 0.002 or less, in the alpha or in the brightest colour, gives nothing. Above that
    // the brightest colour becomes the alpha, held to 1 and cut to a whole byte: 0.5 * 255 = 127.5
    // gives 7f. On dark the shade replaces the colour and is multiplied by that alpha, so 10, 20,
    // 30 in hex become 08, 10, 18.
    const Case cases[] {
        { { 1, 1, 1, 0.002f }, false, 0 },
        { { 0.002f, 0.001f, 0, 1 }, false, 0 },
        { { 0.5f, 0.25f, 0, 1 }, false, 0x7f7f3f00 },
        { { 2, 0.5f, 0, 1 }, false, 0xffff7f00 },
        { { 1, 0.5f, 0, 0.01f }, true, 0xff102030 },
        { { 0.5f, 0, 0, 1 }, true, 0x7f081018 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (vell::anima::lightToArgb (c.rgba, c.dark, shade).getNativeARGB(), c.argb)
            << c.rgba[0] << " " << c.rgba[3] << " dark " << c.dark;
}

TEST (AnimaLight, SameSizeClearsOnlyThePreviousRowsAndTheImageFollows)
{
    Light light;
    // An empty size is raised to one pixel, so the buffer and the image have something to hold.
    light.begin (0, 0);
    EXPECT_EQ (light.width, 1);
    EXPECT_EQ (light.height, 1);

    // The sky has one colour for each row, so its length has to match the height given to begin.
    const auto sky = std::vector<juce::PixelRGB> (10, opaquePixel (juce::Colour (0xff102030)));
    const auto skyAt = [&] (int x, int y) { return light.image.getPixelAt (x, y) == juce::Colour (0xff102030); };
    light.begin (10, 10);
    light.line (0, 2, 10, 2, 1, 1, 1, 1);
    light.finish (false, juce::Colours::black, sky);
    EXPECT_EQ (light.image.getPixelAt (5, 2), juce::Colours::white);
    EXPECT_TRUE (skyAt (5, 6));

    light.begin (10, 10);
    // Checked before the second line is drawn: nothing of the first pass may remain in the buffer.
    EXPECT_EQ (total (light), 0.0f);
    light.line (0, 6, 10, 6, 1, 1, 1, 1);
    light.finish (false, juce::Colours::black, sky);
    EXPECT_TRUE (skyAt (5, 2)); // the old row shows the sky again
    EXPECT_EQ (light.image.getPixelAt (5, 6), juce::Colours::white);
}

// Converting only the touched tiles, and painting the sky only where it
// changed or where the last pass lit, gives the picture that blending every
// pixel over its row's sky would, and leaves the buffer dark for the next pass.
TEST (AnimaLight, TilesGiveTheWholeConversion)
{
    const auto shade = juce::Colour (0xff102030);
    // At scale 1.8 these round to 542 by 473; such uneven sizes help to reach tiles that are cut
    // off at the right and bottom edges.
    const int viewW = 301, viewH = 263;
    // A fixed seed repeats the same lines and skies on each run, so a failing pass can be found
    // again.
    juce::Random random (7);
    for (const float scale : { 1.0f, 1.8f })
    {
        // One Light serves all eight passes of a scale, because what is tested is how a pass
        // cleans up after the one before.
        Light light;
        std::vector<juce::PixelRGB> sky;
        for (int pass = 0; pass < 8; ++pass)
        {
            SCOPED_TRACE ("scale " + std::to_string (scale) + ", pass " + std::to_string (pass));
            light.begin (juce::roundToInt ((float) viewW * scale), juce::roundToInt ((float) viewH * scale));
            // Passes 0, 3 and 6 recolour about a quarter of the rows. The resize fills in the
            // shade in pass 0 only; later the size is unchanged, and the other rows keep their
            // colours.
            if (pass % 3 == 0) // now and then a new sky, in some rows
            {
                sky.resize ((size_t) light.height, opaquePixel (shade));
                for (auto& row : sky)
                    if (random.nextInt (4) == 0)
                        row = opaquePixel (juce::Colour ((juce::uint32) random.nextInt()));
            }
            const auto w = (float) light.width, h = (float) light.height;
            // Passes 3 and 7 draw no line, so the picture of the pass before has to vanish
            // completely.
            const auto lines = pass % 4 == 3 ? 0 : 1 + random.nextInt (40);
            for (int l = 0; l < lines; ++l)
            {
                // Runs from 10 pixels before the edge to 10 beyond it, so that lines are cut on
                // all sides.
                auto at = [&random] (float size) { return random.nextFloat() * (size + 20.0f) - 10.0f; };
                const auto x0 = at (w), y0 = at (h);
                const auto steep = random.nextBool();
                const auto x1 = steep ? x0 + random.nextFloat() * 40.0f - 20.0f : at (w);
                const auto y1 = steep ? at (h) : y0 + random.nextFloat() * 40.0f - 20.0f;
                light.line (x0, y0, x1, y1, random.nextFloat(), random.nextFloat(), random.nextFloat(), random.nextFloat() * 2.0f);
            }
            // The expected picture needs this copy, because finish sets the buffer back to zero.
            const auto before = light.pixels;
            const bool dark = pass % 2 == 1;
            light.finish (dark, shade, sky);
            {
                const juce::Image::BitmapData image (light.image, juce::Image::BitmapData::readOnly);
                for (int y = 0; y < light.height; ++y)
                    for (int x = 0; x < light.width; ++x)
                    {
                        const auto* rgba = before.data() + ((size_t) y * (size_t) light.width + (size_t) x) * 4;
                        auto expected = sky[(size_t) y];
                        // Worked out the slow way for each pixel, lit or not, so a tile that was
                        // skipped by mistake shows up as a difference.
                        expected.blend (vell::anima::lightToArgb (rgba, dark, shade));
                        // The cast is right only while the image stores its pixels as PixelRGB;
                        // the values are compared exactly, without tolerance.
                        ASSERT_EQ (reinterpret_cast<const juce::PixelRGB*> (image.getPixelPointer (x, y))->getNativeARGB(),
                                   expected.getNativeARGB())
                            << x << ", " << y;
                    }
            }
            EXPECT_TRUE (std::all_of (light.pixels.begin(), light.pixels.end(), [] (float v) { return v == 0.0f; }));
        }
    }
}

// A pair of lines over the same columns adds exactly what its two lines add
// one after the other, wherever it lies: inside, across an edge, steep,
// reversed or not finite.
TEST (AnimaLight, LinePairIsItsTwoLines)
{
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    juce::Random random (11);
    const Light::Rgba one { 0.7f, 0.4f, 0.2f, 0.9f }, two { 0.3f, 0.2f, 0.1f, 0.4f };
    for (int n = 0; n < 2000; ++n)
    {
        // The starts reach 10 pixels beyond the 40 by 30 buffer on each side, and x1 may lie left
        // of x0, which gives the reversed lines.
        const auto x0 = random.nextFloat() * 60.0f - 10.0f, x1 = random.nextFloat() * 60.0f - 10.0f;
        const auto y0 = random.nextFloat() * 50.0f - 10.0f;
        // Each tenth pair may rise by up to 40 pixels and so can be steep; the others stay within
        // 2.
        const auto rise = (random.nextFloat() - 0.5f) * (n % 10 == 0 ? 80.0f : 4.0f);
        // With a gap equal to the rise, the second line starts at the height where the first ends.
        // The other gaps lie between 0 and 3, close enough for both lines to share rows.
        const auto gap = n % 7 == 0 ? rise : random.nextFloat() * 3.0f;
        // Each 97th pair starts at NaN, the very first included, and then both ways have to agree
        // on what they draw.
        const auto x0Or = n % 97 == 0 ? nan : x0;
        SCOPED_TRACE (juce::String (x0Or) + ", " + juce::String (y0) + " to " + juce::String (x1) + " rise " + juce::String (rise) + " gap " + juce::String (gap));

        Light apart, paired;
        apart.begin (40, 30);
        paired.begin (40, 30);
        apart.line (x0Or, y0, x1, y0 + rise, one[0], one[1], one[2], one[3]);
        apart.line (x0Or, y0 + gap, x1, y0 + rise + gap, two[0], two[1], two[2], two[3]);
        // Mind the order of the arguments: both x values come first, then start and end height of
        // the first line, then those of the second.
        paired.linePair (x0Or, x1, y0, y0 + rise, y0 + gap, y0 + rise + gap, one, two);
        // Compared bit for bit in value, without tolerance. Float sums depend on their order, so
        // the pair has to add its first line before its second wherever they overlap.
        ASSERT_TRUE (std::equal (apart.pixels.begin(), apart.pixels.end(), paired.pixels.begin()));
        // The tile marks have to agree as well, since finish converts only the touched tiles and
        // would leave out light in an unmarked one.
        ASSERT_EQ (apart.litTiles, paired.litTiles);
    }
}
