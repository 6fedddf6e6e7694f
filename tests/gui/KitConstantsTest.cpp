// The numbers the editor's controls and the older kit flavour rely on, and
// the font the version label is drawn in.

#include "KitFixture.h"

#include "platform/gui/CFontDesc.h"

#include <fontconfig/fontconfig.h>

#include <string>

namespace kit {
namespace {

TEST(KitConstants, ButtonBitsMouseResultsAndSliderStyle)
{
    const long values[][2] = {
        {kLButton, 2},  {kShift, 0x10}, {kControl, 0x20}, {kAlt, 0x40}, {kApple, 0x80}, {kModifierButtons, 0xf0},
        {kMouseEventHandled, 1}, {kMouseEventNotHandled, 2}, {kMouseDownEventHandledButDontNeedMovedOrUpEvents, 3},
        {kBottom, 64}, {kLinearMode, 2},
    };
    for (const auto& v : values)
        EXPECT_EQ(v[0], v[1]);
}

TEST(KitConstants, VeryBigNormalFontIsHelveticaOf18PointsThroughFontconfig)
{
    EXPECT_STREQ(kNormalFontVeryBig->getName(), "Helvetica");
    EXPECT_EQ(kNormalFontVeryBig->getSize(), 18.0);

    // Fontconfig gives Helvetica or a face made to its metrics.
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("Helvetica"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    ASSERT_NE(match, nullptr);
    FcChar8* family = nullptr;
    ASSERT_EQ(FcPatternGetString(match, FC_FAMILY, 0, &family), FcResultMatch);
    const std::string name = reinterpret_cast<const char*>(family);
    EXPECT_TRUE(name == "Helvetica" || name == "Nimbus Sans" || name == "Nimbus Sans L" || name == "Liberation Sans"
                || name == "Arial")
        << name << " is no Helvetica (install fonts-urw-base35)";
    FcPatternDestroy(match);
    FcPatternDestroy(pattern);

    // Helvetica's advance widths: "1" and "3" 556, "." 278 thousandths of the size.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 10, 10);
    cairo_t* cr = cairo_create(s);
    cairo_select_font_face(cr, kNormalFontVeryBig->getName(), CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, kNormalFontVeryBig->getSize());
    cairo_text_extents_t e;
    cairo_text_extents(cr, "1.3", &e);
    // Within the rounding of each glyph's advance to whole pixels.
    EXPECT_NEAR(e.x_advance, (556 + 278 + 556) * 18.0 / 1000.0, 1.5);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
}

}  // namespace
}  // namespace kit
