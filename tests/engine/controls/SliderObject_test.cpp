/*
 * Drives a slider in a simulated scene and checks what it reports and what it shows. A probe acts
 * as listener: its hook turns each event into a Told, and the input tests compare that list with
 * the ratio, the filled pixel columns and the thumb's place. Scripted input and timed work take
 * effect as the scene advances, so the tests run an update before looking. Nothing is reported
 * until WithThumb has run, since that is where the probe becomes the slider's listener. The
 * animation tests use a second probe and count its end record in the scene's log.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ControlScene.h"
#include "engine/controls/SliderObject.h"
#include "engine/core/EventCodes.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/SpriteObject.h"

namespace {

// These are 0xRRGGBB, as PixelAt is compared with them. A canvas's GetPixel is compared with
// RGB(), which keeps red in the low byte, so blue is 0x0000FF here but 0xFF0000 in FilledColumns.
constexpr std::uint32_t kGrey = 0x808080u;
constexpr std::uint32_t kBlue = 0x0000FFu;
constexpr std::uint32_t kRed = 0xFF0000u;
constexpr int kEnd = 80000777;

// What the listener was told: the code and the doubles p1 pointed to.
struct Told {
    int code = 0;
    std::vector<double> values;
    // Compares the doubles exactly, so an expected offset or ratio has to be the very value the
    // slider computes.
    bool operator==(const Told&) const = default;
};

// GoogleTest picks this up to print a readable list when two vectors of Told differ.
std::ostream& operator<<(std::ostream& out, const Told& told)
{
    out << "{" << told.code << ":";
    for (double v : told.values) {
        out << " " << v;
    }
    return out << "}";
}

Told ValueSet(double ratio)
{
    return Told{VELORIN_EVENT_VALUE_SET, {ratio}};
}

// The offset is counted in pixels from the fill's left edge: a thumb dragged to x 95 is at 95 - 75
// = 20 of 50, which is the ratio 0.4.
Told Scroll(double offset, double width)
{
    return Told{VELORIN_EVENT_SCROLL, {offset, 0.0, width}};
}

// A slider at (100, 50): a 60 x 10 grey bar (x 70 to 130) under a 50 x 6 blue fill (x 75 to 125),
// and, once asked for, a 4 x 10 red thumb of two frames.
class SliderTest : public ::testing::Test {
protected:
    SliderTest()
    {
        scene.AddSkin("bar", 60, 10, {kGrey});
        scene.AddSkin("fill", 50, 6, {kBlue});
        scene.AddSkin("thumb", 4, 10, {kRed, 0x00FF00u});
        listener = scene.AddProbe();
        // The numbers are copied out while the event is being handled, because the record carries
        // only a pointer to them.
        listener->SetHook([this](ProbeObject&, EventRecord& record) {
            const double* values = EventParamAs<const double>(record.param1);
            if (record.code == VELORIN_EVENT_SCROLL) {
                // A scroll event brings three doubles and a value-set event one, so the code has
                // to be tested before reading past the first.
                told.push_back(Told{record.code, {values[0], values[1], values[2]}});
            } else if (record.code == VELORIN_EVENT_VALUE_SET) {
                told.push_back(Told{record.code, {*values}});
            } else {
                // Any other code is still recorded, without values, so that an unexpected event
                // makes the comparison fail instead of going unnoticed.
                told.push_back(Told{record.code, {}});
            }
            return 1;
        });
        slider = scene.Add<SliderObject>();
        slider->Create(scene.Image("bar"), scene.Image("fill"), 0.0);
        slider->SetPos(100, 50);
        slider->Show();
        slider->Invalidate();
    }

    // Both calls are needed before input counts: WithoutInteractionOrThumbInputChangesNothing
    // leaves out one at a time and expects silence.
    void WithThumb()
    {
        slider->SetThumb(scene.Image("thumb"), listener->GetId());
        slider->SetInteractive(true);
    }

    // Recognises the fill by its type among the main element's children. The first canvas wins, so
    // another canvas child would have to come after it. Null if there is none.
    CanvasObject* Fill()
    {
        for (const ChildLink& link : slider->GetMainElement()->GetChildLinks()) {
            if (auto* canvas = dynamic_cast<CanvasObject*>(link.child)) {
                return canvas;
            }
        }
        return nullptr;
    }

    SpriteObject* Thumb()
    {
        for (const ChildLink& link : slider->GetMainElement()->GetChildLinks()) {
            if (auto* sprite = dynamic_cast<SpriteObject*>(link.child)) {
                return sprite;
            }
        }
        return nullptr;
    }

    // Columns of the fill that show the fill picture (opaque blue in the top row).
    int FilledColumns()
    {
        CanvasObject* fill = Fill();
        int n = 0;
        for (int x = 0; x < fill->GetCanvasWidth(); ++x) {
            // The comparison adds 0 or 1 per column. Alpha is tested as well as colour because the
            // unfilled part is transparent, not painted over.
            n += fill->GetPixelAlpha(x, 0) == 255 && fill->GetPixel(x, 0) == RGB(0, 0, 255);
        }
        return n;
    }

    // Moves first so that the pointer is already there when the button goes down. The button stays
    // down: the caller runs the update and releases it when the step calls for that.
    void Press(int x, int y)
    {
        scene.User().Move(x, y);
        scene.User().LeftDown(x, y);
    }

    ControlScene scene;
    ProbeObject* listener = nullptr;
    SliderObject* slider = nullptr;
    std::vector<Told> told;
};

// At 0.5 the fill shows 25 of its 50 columns, x 75 to 99. So 80 is blue and 110 shows the bar
// through the fill. The point (110, 46) is on the bar, whose rows start at 45, but above the fill,
// whose rows start at 47.
TEST_F(SliderTest, CreateCentresTheFillOnTheBarAtTheRatio)
{
    slider->SetRatio(0.5);
    EXPECT_EQ(Fill()->GetLeft(), 75);
    EXPECT_EQ(Fill()->GetWidth(), 50);
    EXPECT_GT(Fill()->GetZ(), slider->GetMainElement()->GetZ());
    EXPECT_EQ(FilledColumns(), 25);
    scene.Redraw();
    EXPECT_EQ(scene.PixelAt(80, 50), kBlue);
    EXPECT_EQ(scene.PixelAt(110, 50), kGrey) << "the right half of the fill is transparent";
    EXPECT_EQ(scene.PixelAt(110, 46), kGrey);
}

// The user's side: each input, then what the listener was told and what the slider shows.
TEST_F(SliderTest, PressesAndDragsSetTheRatioAndTellTheListener)
{
    WithThumb();
    struct Step {
        std::string what;
        std::function<void()> act;
        std::vector<Told> told;
        double ratio;
        int filled;
        double thumbX;
    };
    // The steps build on each other and cannot be reordered: each finds the ratio, thumb and
    // button state that the one before left. The ratio is (x - 75) / 50 held to 0 to 1, so 85
    // gives 0.2, 72 gives 0 and 128 gives 1.
    const std::vector<Step> steps = {
        {"a press on the fill", [&] { Press(85, 50); }, {ValueSet(0.2)}, 0.2, 10, 85},
        {"the release of a press on the bar tells nothing", [&] { scene.User().LeftUp(85, 50); }, {}, 0.2, 10, 85},
        {"a press on the bar left of the fill", [&] { Press(72, 50); }, {ValueSet(0.0)}, 0.0, 0, 75},
        {"one right of it", [&] { Press(128, 50); }, {ValueSet(1.0)}, 1.0, 50, 125},
        {"a press on the fill puts the thumb under the pointer",
         [&] {
             scene.User().LeftUp(128, 50);
             Press(85, 50);
         },
         {ValueSet(0.2)},
         0.2,
         10,
         85},
        {"a press on the thumb tells nothing",
         [&] {
             scene.User().LeftUp(85, 50);
             Press(85, 50);
         },
         {},
         0.2,
         10,
         85},
        {"and dragged right", [&] { scene.User().Move(95, 50); }, {Scroll(20, 50)}, 0.4, 20, 95},
        {"and dragged left, with the pointer drifting off it",
         [&] { scene.User().Move(80, 70); },
         {Scroll(5, 50)},
         0.1,
         5,
         80},
        {"past the end", [&] { scene.User().Move(20, 70); }, {Scroll(0, 50)}, 0.0, 0, 75},
        {"released beside the thumb", [&] { scene.User().LeftUp(20, 70); }, {ValueSet(0.0)}, 0.0, 0, 75},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Emptied before each step, so the list holds only what this step caused.
        told.clear();
        step.act();
        scene.NextUpdate();
        EXPECT_EQ(told, step.told);
        EXPECT_DOUBLE_EQ(slider->GetRatio(), step.ratio);
        EXPECT_EQ(FilledColumns(), step.filled);
        EXPECT_EQ(Thumb()->GetX(), step.thumbX);
    }
    EXPECT_FALSE(slider->IsDragging()) << "a drag released beside the thumb has ended";
    // Setting the ratio works again only because the drag is over; during a drag the call is
    // ignored.
    slider->SetRatio(0.6);
    EXPECT_DOUBLE_EQ(slider->GetRatio(), 0.6);
}

// The ratio 0.2 puts the thumb at 85, so the press lands on it and the move to 90 makes a drag
// with ratio 15 / 50 = 0.3. The 0.9 set meanwhile is dropped, not kept for later, and has to be
// set again after the release.
TEST_F(SliderTest, WhileTheUserDragsTheProgramCannotMoveTheSlider)
{
    WithThumb();
    slider->SetRatio(0.2);
    Press(85, 50);
    scene.User().Move(90, 50);
    scene.NextUpdate();
    ASSERT_TRUE(slider->IsDragging());
    slider->SetRatio(0.9);
    EXPECT_DOUBLE_EQ(slider->GetRatio(), 0.3);
    scene.User().LeftUp(90, 50);
    scene.NextUpdate();
    slider->SetRatio(0.9);
    EXPECT_DOUBLE_EQ(slider->GetRatio(), 0.9);
}

TEST_F(SliderTest, WithoutInteractionOrThumbInputChangesNothing)
{
    slider->SetInteractive(true); // no thumb yet: nothing
    Press(85, 50);
    scene.NextUpdate();
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(slider->GetRatio(), 0.0);

    WithThumb();
    // WithThumb has just switched interaction on, so it is switched off again to test a thumb
    // alone. The press at 100 would give 0.5 if it counted.
    slider->SetInteractive(false);
    scene.User().LeftUp(85, 50);
    Press(100, 50);
    scene.NextUpdate();
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(slider->GetRatio(), 0.0);
}

TEST_F(SliderTest, SetRatioHoldsTheRatioToTheBar)
{
    // The filled width is cut down to whole pixels: 0.999 of 50 is 49.95 and shows 49 columns. NaN
    // compares false with both bounds, so a plain clamp could pass it on; it is stored as 0.
    struct Case {
        double set, stored;
        int filled;
    };
    for (const Case& c : std::vector<Case>{
             {1.7, 1.0, 50}, {-0.2, 0.0, 0}, {0.5, 0.5, 25}, {0.999, 0.999, 49}, {std::nan(""), 0.0, 0}}) {
        SCOPED_TRACE(c.set);
        slider->SetRatio(c.set);
        EXPECT_DOUBLE_EQ(slider->GetRatio(), c.stored);
        EXPECT_EQ(FilledColumns(), c.filled);
    }
}

// A fill picture without width: nothing is drawn, and a press or a drag gives the ratio 0, never
// a division by the fill's width.
TEST_F(SliderTest, AFillWithoutWidthIsDrawnAsNothingAndHasRatioZero)
{
    SliderObject* empty = scene.Add<SliderObject>();
    ImageView noFill = scene.Image("fill");
    // Only this view is narrowed; the bar and thumb keep their pictures, so there is still
    // something to press.
    noFill.width = 0;
    empty->Create(scene.Image("bar"), noFill, 0.5);
    empty->SetPos(100, 100);
    empty->Show();
    empty->SetThumb(scene.Image("thumb"), listener->GetId());
    empty->SetInteractive(true);
    // The ratio given to Create is kept despite the missing width. Only the press below replaces
    // it by 0.
    EXPECT_EQ(empty->GetRatio(), 0.5);
    Press(90, 100);
    scene.NextUpdate();
    scene.User().LeftUp(90, 100);
    Press(100, 100); // the thumb, at the empty fill's place
    scene.User().Move(110, 100);
    scene.NextUpdate();
    // The last press is not released, so the drag has sent its scroll but no closing value-set
    // event.
    EXPECT_EQ(told, (std::vector<Told>{ValueSet(0.0), Scroll(0, 0)}));
    EXPECT_EQ(empty->GetRatio(), 0.0);
    scene.Redraw();
    EXPECT_EQ(scene.PixelAt(100, 100), kRed) << "the thumb over the bar";
    EXPECT_EQ(scene.PixelAt(90, 100), kGrey) << "and no fill";
}

TEST_F(SliderTest, AnAnimationStepsOnItsTicksAndSendsItsEndOnce)
{
    ProbeObject* owner = scene.AddProbe();
    EventRecord end;
    InitEventRecord(&end, owner->GetId(), kEnd, 5, 6);
    const std::uint32_t start = scene.Engine().Core().GetTime();
    slider->AnimateTo(1.0, 0.25, 100, &end);
    std::vector<double> ratios;
    std::vector<std::uint32_t> times{start};
    // Ends when the owner has been sent an event. The limit of 100 updates makes a chain that does
    // not end fail the test instead of hanging it.
    for (int i = 0; i < 100 && scene.Log().Count(ProbeLog::Kind::Event, owner->GetId()) == 0; ++i) {
        const double before = slider->GetRatio();
        scene.NextUpdate();
        if (slider->GetRatio() != before) {
            ratios.push_back(slider->GetRatio());
            times.push_back(scene.Engine().Core().GetTime());
        }
    }
    // Multiples of 0.25 are exact in binary, so they can be compared without a tolerance.
    EXPECT_EQ(ratios, (std::vector<double>{0.25, 0.5, 0.75, 1.0}));
    const auto ends = scene.Log().Of(ProbeLog::Kind::Event, owner->GetId(), kEnd);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].record, end);
    times.push_back(ends[0].time); // the fifth tick finds the target reached
    // The list holds the start, four steps and the end, so five gaps are checked. The 15 ms above
    // the period allow for ticks that run only when the scene updates.
    for (std::size_t i = 1; i < times.size(); ++i) {
        EXPECT_GE(times[i] - times[i - 1], 100u) << "tick " << i;
        EXPECT_LE(times[i] - times[i - 1], 115u) << "tick " << i;
    }
    EXPECT_EQ(slider->GetRatio(), 1.0);
    scene.AdvanceMs(500);
    EXPECT_EQ(scene.Log().Count(ProbeLog::Kind::Event, owner->GetId()), 1u);
    EXPECT_EQ(scene.Objects().GetTaskCount(), 0u) << "the chain has ended";
}

// The ratio after each of the first ticks of an animation from 0.5.
std::vector<double> Ticks(ControlScene& scene, SliderObject* slider, int count)
{
    std::vector<double> out;
    for (int i = 0; i < count; ++i) {
        // A little more than one 100 ms period, so that each pass covers one tick for the short
        // counts asked for here.
        scene.AdvanceMs(110);
        // Repeated sums of 0.05 or 0.1 are not exact in binary; rounding to three places lets them
        // equal the literals.
        out.push_back(std::round(slider->GetRatio() * 1000) / 1000);
    }
    return out;
}

TEST_F(SliderTest, TheStepIsTakenWithoutItsSignAndAStepOfZeroIsAHundredth)
{
    struct Case {
        double target, step;
        std::vector<double> ratios;
    };
    for (const Case& c : std::vector<Case>{{1.0, -0.05, {0.55, 0.6, 0.65}},
                                           {0.0, 0.05, {0.45, 0.4, 0.35}},
                                           {1.0, 0.0, {0.51, 0.52, 0.53}},
                                           {2.0, 0.5, {1.0, 1.0, 1.0}},
                                           {-1.0, 0.5, {0.0, 0.0, 0.0}}}) {
        SCOPED_TRACE(c.target);
        // Starts each case from the middle. A chain left over from the case before is made stale
        // by the new AnimateTo.
        slider->SetRatio(0.5);
        slider->AnimateTo(c.target, c.step, 100, nullptr);
        scene.NextUpdate();
        EXPECT_EQ(Ticks(scene, slider, 3), c.ratios);
    }
}

// A target past either end is held to it, so the animation ends there and reports its end.
TEST_F(SliderTest, AnAnimationPastTheEndOfTheBarEndsAtIt)
{
    ProbeObject* owner = scene.AddProbe();
    EventRecord end;
    InitEventRecord(&end, owner->GetId(), kEnd, 0, 0);
    slider->SetRatio(0.5);
    // Two ticks bring 0.5 to 1.0. If 1.5 were kept as the target, the held ratio could not reach
    // it and the end would not be sent.
    slider->AnimateTo(1.5, 0.25, 100, &end);
    scene.AdvanceMs(1000);
    EXPECT_EQ(slider->GetRatio(), 1.0);
    EXPECT_EQ(scene.Log().Count(ProbeLog::Kind::Event, owner->GetId(), kEnd), 1u);
    EXPECT_EQ(scene.Objects().GetTaskCount(), 0u);
}

TEST_F(SliderTest, ANewAnimationMakesTheOlderOneStaleAndSetRatioDropsTheEndRecord)
{
    ProbeObject* owner = scene.AddProbe();
    EventRecord end;
    InitEventRecord(&end, owner->GetId(), kEnd, 0, 0);
    slider->SetRatio(0.5);
    slider->AnimateTo(1.0, 0.1, 100, &end);
    // The two run in opposite directions, so if the older chain were still moving, the ratio could
    // not fall by 0.1 a tick.
    slider->AnimateTo(0.0, 0.1, 100, &end);
    scene.NextUpdate();
    EXPECT_EQ(Ticks(scene, slider, 2), (std::vector<double>{0.4, 0.3})) << "only the newer chain moves";

    slider->SetRatio(0.9); // jumps; the animation goes on towards 0 without its end record
    EXPECT_EQ(slider->GetRatio(), 0.9);
    // From 0.9 the way to 0 takes nine ticks of about 100 ms, so 1500 ms leaves room for an end
    // record that might still come.
    scene.AdvanceMs(1500);
    EXPECT_EQ(slider->GetRatio(), 0.0);
    EXPECT_EQ(scene.Log().Count(ProbeLog::Kind::Event, owner->GetId()), 0u);
}

// The count covers the whole scene, where the thumb's frame loop is the only task. A new picture
// or a second Show must not add another loop, and Hide must end the one there is.
TEST_F(SliderTest, TheThumbPlaysItsFramesOnlyWhileTheSliderIsShown)
{
    WithThumb();
    scene.NextUpdate();
    EXPECT_EQ(scene.Objects().GetTaskCount(), 1u);
    slider->SetThumb(scene.Image("thumb"), listener->GetId()); // a new picture: still one loop
    scene.NextUpdate();
    EXPECT_EQ(scene.Objects().GetTaskCount(), 1u);
    slider->Hide();
    scene.NextUpdate();
    EXPECT_EQ(scene.Objects().GetTaskCount(), 0u);
    EXPECT_EQ(Thumb()->IsShown(), 0);
    slider->Show();
    slider->Show();
    scene.NextUpdate();
    EXPECT_EQ(scene.Objects().GetTaskCount(), 1u);
    EXPECT_NE(Thumb()->IsShown(), 0);
}

TEST_F(SliderTest, TheCaptionIsAtMostTwoThirdsOfTheFillHighAndKeepsItsOwnSize)
{
    scene.AddSkin("tall", 50, 18, {kBlue});
    SliderObject* tall = scene.Add<SliderObject>();
    tall->Create(scene.Image("bar"), scene.Image("tall"), 0.0);
    tall->SetPos(100, 100);
    tall->Show();
    // Guards the numbers below: two thirds of the 18-pixel fill is 12, which only shows as a limit
    // if the font setting is larger.
    ASSERT_EQ(tall->GetIntSetting(GameCore::kSettingFontSize), 14);
    CanvasObject* caption = tall->GetCaptionCanvas();
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(tall->GetCaptionCanvas(), caption);
    TextStyle style;
    EXPECT_EQ(caption->GetTextStyle(&style)->size, 12);
    EXPECT_EQ(caption->GetCanvasWidth(), 50);
    EXPECT_EQ(caption->GetX(), 100);
    EXPECT_NE(caption->IsShown(), 0);
    EXPECT_GT(caption->GetZ(), Fill()->GetZ());

    // The size 6 applies to this text alone; the canvas style stays at 12.
    tall->SetCaption("ab", RGB(255, 0, 0), 6); // stub boxes: "a" and "b" 3 x 6 each, centred
    EXPECT_EQ(caption->GetTextStyle(&style)->size, 12);
    std::string row;
    for (int x = 20; x < 30; ++x) {
        row += caption->GetPixelAlpha(x, 6) != 0 ? '#' : '.';
    }
    // Six pixels of text centred in 50 start at (50 - 6) / 2 = 22, the third column looked at. In
    // height, (18 - 6) / 2 = 6 is the first inked row, so row 5 is empty.
    EXPECT_EQ(row, "..######..");
    EXPECT_EQ(caption->GetPixelAlpha(22, 5), 0);
    EXPECT_EQ(caption->GetPixel(23, 6), RGB(255, 0, 0));
}

} // namespace
