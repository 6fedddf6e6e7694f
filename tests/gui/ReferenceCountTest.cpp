// Reference counts of bitmaps, views and containers, and when each is
// deleted. Run under AddressSanitizer, a double free or a leak fails too.

#include "KitFixture.h"

#include "platform/gui/CAnimKnob.h"
#include "platform/gui/CVerticalSlider.h"
#include "platform/gui/CViewContainer.h"

#include <functional>

namespace kit {
namespace {

// Names in the order the destructors ran. It is global because a destructor has nowhere to return
// its result, and it outlives the tests, so it has to be cleared before each use.
std::vector<std::string> deleted;

class Probe : public CView {
public:
    explicit Probe(const char* name) : CView(CRect(0, 0, 10, 10)), name(name) {}
    ~Probe() override { deleted.push_back(name); }
    const char* name;
};

// A derived destructor's body runs before that of its base, so a panel logs its name before
// CViewContainer lets go of the children. That is why "p" stands before "a" and "b" in the
// expected lists.
class Panel : public CViewContainer {
public:
    explicit Panel(const char* name) : CViewContainer(CRect(0, 0, 100, 100), nullptr), name(name) {}
    ~Panel() override { deleted.push_back(name); }
    const char* name;
};

class ReferenceCount : public KitTest {
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        deleted.clear();
    }
};

// One sequence of steps with the reference counts, view counts or flags it must see, and the names
// that must be in `deleted` once it has finished.
struct Scenario {
    const char* name;
    // Runs the steps and returns the counts it saw, in order.
    std::function<std::vector<long>()> run;
    std::vector<long> counts;
    std::vector<std::string> deletedAfter;
};

TEST_F(ReferenceCount, FollowsRememberForgetAddViewRemoveAllAndDestruction)
{
    const Scenario scenarios[] = {
        {"a new view holds one; remember adds one; forget drops one and deletes at zero",
         [] {
             Probe* v = new Probe("v");
             std::vector<long> seen{v->getNbReference()};
             v->remember();
             seen.push_back(v->getNbReference());
             v->forget();
             seen.push_back(v->getNbReference());
             // This forget deletes v, so no count is read after it.
             v->forget();
             return seen;
         },
         {1, 2, 1},
         {"v"}},
        {"addView adds one; removeAll(false) drops only the container's",
         [] {
             // removeAll(false) leaves the creator's reference, 2 down to 1, so v outlives p and
             // needs a forget of its own.
             Panel* p = new Panel("p");
             Probe* v = new Probe("v");
             p->addView(v);
             std::vector<long> seen{v->getNbReference()};
             p->removeAll(false);
             seen.push_back(v->getNbReference());
             seen.push_back(p->getNbViews());
             p->forget();
             v->forget();
             return seen;
         },
         {2, 1, 0},
         {"p", "v"}},
        {"a destroyed container drops its own and the creator's reference",
         [] {
             // The probes are never forgotten here: the container's end takes each from 2 to 0, in
             // the order they were added.
             Panel* p = new Panel("p");
             p->addView(new Probe("a"));
             p->addView(new Probe("b"));
             p->forget();
             return std::vector<long>{};
         },
         {},
         {"p", "a", "b"}},
        {"a view someone else remembers outlives the destroyed container",
         [] {
             // v reaches 3: one from new, one from addView, one from remember. The end of p takes
             // two of them and leaves 1.
             Panel* p = new Panel("p");
             Probe* v = new Probe("v");
             p->addView(v);
             v->remember();
             p->forget();
             std::vector<long> seen{v->getNbReference()};
             v->forget();
             return seen;
         },
         {1},
         {"p", "v"}},
        {"removeView and removeAll with forget drop both references",
         [] {
             Panel* p = new Panel("p");
             Probe* a = new Probe("a");
             p->addView(a);
             p->addView(new Probe("b"));
             // With true, the creator's reference goes as well, so a drops from 2 to 0 at once and
             // is deleted while p still exists; b follows in removeAll.
             p->removeView(a, true);
             p->removeAll(true);
             std::vector<long> seen{p->getNbViews()};
             p->forget();
             return seen;
         },
         {0},
         {"a", "b", "p"}},
        {"a panel shown in a frame and then switched away survives on its creator's reference",
         [] {
             // main has 2 references while it is in the frame and 1 after the switch. Both panels
             // are out of the frame when it is deleted, so they need their own forget, and "knob"
             // goes along with main.
             CFrame* frame = new CFrame(CRect(0, 0, 100, 100), nullptr, nullptr);
             Panel* main = new Panel("main");
             Panel* about = new Panel("about");
             main->addView(new Probe("knob"));
             frame->addView(main);
             std::vector<long> seen{main->getNbReference()};
             frame->removeAll(false);
             frame->addView(about);
             frame->removeAll(false);
             seen.push_back(main->getNbReference());
             seen.push_back(about->getNbReference());
             about->forget();
             main->forget();
             delete frame;
             return seen;
         },
         {2, 1, 1},
         {"about", "main", "knob"}},
        {"adding a view twice holds it once",
         [] {
             Panel* p = new Panel("p");
             Probe* v = new Probe("v");
             // The first addView must succeed for the second to run at all, and the second must
             // return false, which is recorded as 0. The count staying at 2, not 3, shows that the
             // refused call took no reference.
             const bool second = p->addView(v) && p->addView(v);
             std::vector<long> seen{v->getNbReference(), second ? 1L : 0L};
             p->forget();
             return seen;
         },
         {2, 0},
         {"p", "v"}},
    };
    for (const Scenario& s : scenarios) {
        deleted.clear();
        // run() must finish before `deleted` is compared. EXPECT, unlike ASSERT, lets the
        // remaining scenarios run after a failure.
        EXPECT_EQ(s.run(), s.counts) << s.name;
        EXPECT_EQ(deleted, s.deletedAfter) << s.name;
    }
}

TEST_F(ReferenceCount, ControlsKeepTheirImages)
{
    bundle->writePngStrip(129, 50, 50, 76);
    bundle->writePngStrip(142, 20, 80);
    bundle->writePngStrip(167, 20, 6);
    CBitmap* knobImage = new CBitmap(129);
    CBitmap* track = new CBitmap(142);
    CBitmap* handle = new CBitmap(167);
    // The test's own extra reference shows what the controls hold.
    knobImage->remember();
    // Without the extra reference, forgetting the controls would delete the images before their
    // counts could be read.
    track->remember();
    handle->remember();

    CAnimKnob* knob = new CAnimKnob(CRect(0, 0, 50, 50), nullptr, 0, 76, 50, knobImage);
    CVerticalSlider* slider = new CVerticalSlider(CRect(0, 0, 20, 80), nullptr, 1, 2, 74, handle, track);
    // Each image now stands at 3: the creator's, the extra one and the control's. Dropping the
    // creator's leaves the 2 expected below.
    knobImage->forget();
    track->forget();
    handle->forget();
    EXPECT_EQ(knobImage->getNbReference(), 2);
    EXPECT_EQ(track->getNbReference(), 2);
    EXPECT_EQ(handle->getNbReference(), 2);

    knob->forget();
    slider->forget();
    EXPECT_EQ(knobImage->getNbReference(), 1);
    EXPECT_EQ(track->getNbReference(), 1);
    EXPECT_EQ(handle->getNbReference(), 1);
    // The last reference to each image goes here, after the final count has been read.
    knobImage->forget();
    track->forget();
    handle->forget();
}

TEST_F(ReferenceCount, PanelBackgroundIsHeldByThePanel)
{
    bundle->writePngStrip(128, 517, 182);
    CBitmap* image = new CBitmap(128);
    // The panel adds its own reference to the creator's, 1 to 2. The test keeps the creator's
    // until the end, so it can still read the count once the panel is gone.
    CViewContainer* panel = new CViewContainer(CRect(0, 0, 517, 182), nullptr, image);
    EXPECT_EQ(image->getNbReference(), 2);
    panel->forget();
    EXPECT_EQ(image->getNbReference(), 1);
    image->forget();
}

}  // namespace
}  // namespace kit
