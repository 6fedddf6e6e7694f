// The RTAS build's editor in process and through the module's VST entry: it
// exists (has-editor flag), its About panel reads "1.2", its sliders take
// image 141 for their handle, its changes reach the host, and the older
// kit's button bits and image lookup.

#include "RTASEditorFixture.h"
#include "RTASModule.h"

#include "platform/gui/CBitmap.h"
#include "platform/gui/CBundle.h"
#include "platform/gui/CButton.h"
#include "platform/gui/CDrawContext.h"
#include "editor/CMyKickButton.h"
#include "platform/gui/CFontDesc.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/CTextLabel.h"
#include "platform/gui/CVerticalSlider.h"
#include "platform/gui/CViewContainer.h"
#include "platform/vst/VstClient.h"
#include "platform/vst/VstHost.h"

#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace rtas {
namespace {

TEST(OldKit, ButtonBitsAreTheOlderKitsOwn)
{
    const long values[][2] = {
        {kLButton, 1}, {kShift, 0x08}, {kControl, 0x10}, {kAlt, 0x20}, {kApple, 0x40}, {kModifierButtons, 0x78},
    };
    for (const auto& v : values)
        EXPECT_EQ(v[0], v[1]);
}

// png, bmp and jpg files load; a pict file is found and not decoded; the
// PICT resource that would come last has no resource fork to come from.
TEST(OldKit, ImageLookupEndsEmptyAfterAPictFile)
{
    char dir[] = "/tmp/lowtide-oldkit-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string resources = std::string(dir) + "/Contents/Resources";
    ASSERT_EQ(std::system(("mkdir -p '" + resources + "'").c_str()), 0);
    std::ofstream(resources + "/bmp00200.pict") << "a QuickDraw picture";
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 3, 2);
    ASSERT_EQ(cairo_surface_write_to_png(s, (resources + "/bmp00201.png").c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(s);

    ASSERT_EQ(VSTGUI::gBundleRef, nullptr);
    VSTGUI::gBundleRef = new CBundle(dir);
    {
        CBitmap pict(200), png(201), none(202);
        EXPECT_FALSE(pict.isLoaded());
        EXPECT_EQ(pict.getWidth(), 0);
        EXPECT_EQ(pict.getHeight(), 0);
        EXPECT_TRUE(png.isLoaded());
        EXPECT_EQ(png.getWidth(), 3);
        EXPECT_FALSE(none.isLoaded());
    }
    VSTGUI::gBundleRef->forget();
    VSTGUI::gBundleRef = nullptr;
    std::system(("rm -rf '" + std::string(dir) + "'").c_str());
}

TEST(RTASEditor, TheAboutPanelReadsOnePointTwoInVeryBigHelvetica)
{
    InProcessEditor e;
    CTextLabel* label = e.editor->getVersionLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(label->getText(), "1.2");
    EXPECT_EQ(label->getFont(), kNormalFontVeryBig);
    EXPECT_TRUE(label->getTransparency());
    EXPECT_EQ(label->getParentView(), e.editor->getAboutPage());
}

TEST(RTASEditor, EverySliderTakesImage141ForItsHandle)
{
    InProcessEditor e;
    for (int index = 11; index <= 18; ++index) {
        SCOPED_TRACE(index);
        CVerticalSlider* slider = dynamic_cast<CVerticalSlider*>(e.editor->getParamControl(index));
        ASSERT_NE(slider, nullptr);
        ASSERT_NE(slider->getHandle(), nullptr);
        EXPECT_EQ(slider->getHandle()->getResourceID(), 141);
        EXPECT_TRUE(slider->getHandle()->isLoaded()) << "the bundle carries it";
    }
    // The other builds' handle is no image of this bundle.
    EXPECT_FALSE(std::ifstream(std::string(LOWTIDE_RTAS_BUNDLE) + "/Contents/Resources/bmp00167.png").good());
    EXPECT_TRUE(std::ifstream(std::string(LOWTIDE_RTAS_BUNDLE) + "/Contents/Resources/bmp00141.png").good());
}

// The older kit's listener call carries the click's drawing context; the
// editor sets the parameter and tells the host as in every build, and the
// two panel buttons switch panels.
TEST(RTASEditor, ValueChangedWithAContextAutomatesTheParameter)
{
    VstHost host;
    InProcessEditor e(VstHost::callback);
    host.adopt(e.effect->getAeffect());
    cairo_t* cr = cairo_create(e.editor->getFrame()->getBackBuffer());
    CDrawContext context(cr);

    CControl* mids = e.editor->getParamControl(3);
    mids->setValue(0.25f);
    e.editor->valueChanged(&context, mids);
    EXPECT_EQ(e.effect->getParameter(3), 0.25f);
    ASSERT_EQ(host.count(audioMasterAutomate), 1u);
    EXPECT_EQ(host.calls().back().index, 3);
    EXPECT_EQ(host.calls().back().opt, 0.25f);

    e.editor->valueChanged(&context, e.editor->getAboutButton());
    EXPECT_EQ(e.editor->getFrame()->getView(0), e.editor->getAboutPage());
    e.editor->valueChanged(&context, e.editor->getBackButton());
    EXPECT_EQ(e.editor->getFrame()->getView(0), e.editor->getMainPage());
    EXPECT_EQ(host.count(audioMasterAutomate), 1u);
    cairo_destroy(cr);
}

// Through the module's VST entry: the effect has an editor (flags 1 + 8 +
// 16) whose rectangle is image 128's.
TEST(RTASEditor, TheModulesEffectHasAnEditorOfImage128sSize)
{
    RTASModule module;
    ASSERT_NE(module.vstEntry, nullptr) << module.error;
    VstHost host;
    VstClient effect(host.create(module.vstEntry));
    ASSERT_TRUE(effect);
    EXPECT_EQ(effect.effect()->flags, 25);
    ERect rect;
    ASSERT_TRUE(effect.editorRect(rect));
    cairo_surface_t* background =
        cairo_image_surface_create_from_png((std::string(LOWTIDE_RTAS_BUNDLE) + "/Contents/Resources/bmp00128.png").c_str());
    ASSERT_EQ(cairo_surface_status(background), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(rect.right - rect.left, cairo_image_surface_get_width(background));
    EXPECT_EQ(rect.bottom - rect.top, cairo_image_surface_get_height(background));
    cairo_surface_destroy(background);
    effect.close();
}

}  // namespace
}  // namespace rtas
