// The editor's panels laid out with the built images at their rectangles and
// rendered offscreen, written as PNG pictures beside this test (and twice the
// size, for a close look): main-panel.png, about-panel.png.

#include "KitFixture.h"
#include "PanelLayout.h"

namespace kit {
namespace {

void writePicture(cairo_surface_t* s, const std::string& name)
{
    const std::string dir = LOWTIDE_PICTURE_DIR;
    ASSERT_EQ(cairo_surface_write_to_png(s, (dir + "/" + name + ".png").c_str()), CAIRO_STATUS_SUCCESS);
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    cairo_surface_t* big = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 2 * w, 2 * h);
    cairo_t* cr = cairo_create(big);
    cairo_scale(cr, 2, 2);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_destroy(cr);
    ASSERT_EQ(cairo_surface_write_to_png(big, (dir + "/" + name + "-2x.png").c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(big);
}

class NullListener : public CControlListener {
public:
    void valueChanged(CControl*) override {}
};

TEST(PanelPicture, MainAndAboutPanelsWithTheBuiltImages)
{
    // The built bundle: its Resources hold the generated images.
    const std::string resources = LOWTIDE_IMAGE_DIR;
    VSTGUI::gBundleRef = new CBundle(resources.substr(0, resources.size() - std::string("/Contents/Resources").size()));
    NullListener listener;

    CBitmap* size = new CBitmap(128);
    const CRect all(0, 0, size->getWidth(), size->getHeight());
    size->forget();
    EXPECT_EQ(all, CRect(0, 0, 517, 182));

    CFrame* frame = new CFrame(all, nullptr, nullptr);
    // Program 0's settings, in the order of the rows; the clip LED lit.
    const std::vector<float> values = {0.405f, 0.0f,    0.785f,  0.815f,  0.55f,   0.84f,   1.0f,   1.0f,
                                       0.74f,  1.0f,    0.43f,   1.0f,    0.8194f, 0.8194f, 0.5417f, 0.375f,
                                       0.4167f, 0.6806f, 0.7083f, 0.4167f, 1.0f};
    std::vector<CControl*> controls;
    CViewContainer* main = buildMainPanel(frame, &listener, values, controls);
    frame->addView(main);
    frame->idle();
    writePicture(frame->getBackBuffer(), "main-panel");

    // Every control stands inside the panel, and none overlaps another.
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const CRect& r = controls[i]->getViewSize();
        EXPECT_TRUE(r.left >= 16 && r.right <= 513 && r.top >= 11 && r.bottom <= 156) << i;
        for (std::size_t j = i + 1; j < controls.size(); ++j)
            EXPECT_FALSE(r.rectOverlap(controls[j]->getViewSize())) << i << " and " << j;
    }

    frame->removeAll(false);
    CViewContainer* about = buildAboutPanel(frame, &listener);
    frame->addView(about);
    frame->setDirty(true);
    frame->idle();
    writePicture(frame->getBackBuffer(), "about-panel");

    frame->removeAll(false);
    main->forget();
    about->forget();
    delete frame;
    VSTGUI::gBundleRef->forget();
    VSTGUI::gBundleRef = nullptr;
}

}  // namespace
}  // namespace kit
