// The object module and the GDI paint module together: where a display list's objects land on the
// screen when the view is not centred on half the client area.
#include "engine/render/GdiPaintModule.h"

#include "engine/scene/ObjectModule.h"
#include "platform/null/NullPresenter.h"
#include "tests/support/PaintHarness.h"
#include "tests/support/ProbeObject.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr std::uint32_t kRed = 0xFFFF0000u;

class PaintedScene : public ::testing::Test {
protected:
    PaintedScene()
    {
        objects_ = harness_.Engine().Load(std::make_unique<ObjectModule>(), true, true);
        harness_.Paint().Resize(200, 100);
        ImageRecord record = SolidImage(10, 10, kRed);
        harness_.Paint().AddImageRecord(MakeNameKey("red.imge"), &record);
        ImageView view;
        harness_.Paint().GetImage(&view, "red", 0);
        image_.SetView(&view);
    }

    ProbeObject* AddRed(double x, double y)
    {
        auto probe = std::make_unique<ProbeObject>(log_);
        ProbeObject* raw = probe.get();
        raw->SetDrawImage(&image_);
        objects_->AddObject(std::move(probe), nullptr);
        raw->SetSize(10, 10);
        raw->SetPos(x, y);
        raw->Show();
        raw->Invalidate();
        return raw;
    }

    // Columns of row y that are red, as [first, last].
    std::pair<int, int> RedColumns(int y)
    {
        int first = -1;
        int last = -1;
        for (int x = 0; x < 200; ++x) {
            if (presenter_.PixelAt(x, y) == kRed) {
                first = first < 0 ? x : first;
                last = x;
            }
        }
        return {first, last};
    }

    void Frame() { objects_->RedrawAll(); }

    // The image and the presenter outlive the engine, whose objects point at them.
    platform::NullPresenter presenter_;
    ImageRef image_;
    std::shared_ptr<ProbeLog> log_ = std::make_shared<ProbeLog>();
    PaintHarness harness_{&presenter_, 200, 100};
    ObjectModule* objects_ = nullptr;
};

TEST_F(PaintedScene, ObjectsLandWhereTheViewShowsThemWhateverItsCentre)
{
    struct Case {
        int centreX, centreY;
        double objectX, objectY;
        int first, last, row; // expected red columns on the row through the object's centre
    };
    // View 200 x 100: its left is centreX - 100, its top centreY - 50.
    const Case cases[] = {
        {100, 50, 50, 50, 45, 54, 50},      // centred on half the client area
        {300, 50, 250, 50, 45, 54, 50},     // moved right by 200
        {100, 250, 120, 220, 115, 124, 20}, // moved down by 200
        {-50, 0, -110, -40, 35, 44, 10},    // moved up and left
    };
    for (const Case& c : cases) {
        objects_->SetViewCentre(c.centreX, c.centreY);
        objects_->SetViewSize(200, 100);
        ProbeObject* red = AddRed(c.objectX, c.objectY);
        Frame();
        EXPECT_EQ(RedColumns(c.row), (std::pair{c.first, c.last}))
            << "view centre (" << c.centreX << ", " << c.centreY << "), object at (" << c.objectX << ", " << c.objectY
            << ")";
        objects_->DeleteObject(red->GetId());
        Frame();
    }
}

TEST_F(PaintedScene, TheClipRectangleStaysInWorldPixelsWhenTheViewMoves)
{
    objects_->SetViewCentre(300, 50); // view left 200
    objects_->SetViewSize(200, 100);
    ProbeObject* red = AddRed(250, 50); // world x 245..254, client x 45..54
    red->SetClipRect(248, 0, 252, 100); // world x 248..251
    red->Invalidate();
    Frame();
    EXPECT_EQ(RedColumns(50), (std::pair{48, 51}));
}

} // namespace
