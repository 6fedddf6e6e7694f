// The images the build draws into the bundle, read back from the PNG files:
// every id at its size with its sub-images, and what a player looks for in
// them (a knob's pointer sweeping 270 degrees, levers up and down, a red clip
// LED, names printed by the controls).

#include "KitFixture.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace kit {
namespace {

// Reads the built PNG files through cairo and judges them by their pixels, without using the kit's
// own drawing. Image loads a file by id and gives straight colours, and the tests and the two
// measuring helpers, verticalBalance and letteringIn, work on these. Sub-images lie below one
// another, so sub-image k starts at row k times its height. The thresholds leave room for changes
// in the artwork, while sizes and positions have to agree with the rectangles that the controls
// use. The last test runs the generator again and compares files byte by byte.
struct Rgba {
    int r, g, b, a;
};

class Image {
public:
    explicit Image(long id)
    {
        char name[32];
        // The id is padded to five digits, so 128 becomes /bmp00128.png.
        std::snprintf(name, sizeof name, "/bmp%05ld.png", id);
        // On failure cairo returns a surface in an error state and not null. The destructor can
        // therefore always destroy it, but a caller has to ask ok before it trusts the size or
        // reads pixels.
        surface = cairo_image_surface_create_from_png((std::string(LOWTIDE_IMAGE_DIR) + name).c_str());
    }
    ~Image() { cairo_surface_destroy(surface); }
    bool ok() const { return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS; }
    int width() const { return cairo_image_surface_get_width(surface); }
    int height() const { return cairo_image_surface_get_height(surface); }
    // Straight (not premultiplied) colour.
    Rgba at(int x, int y) const
    {
        // The stride counts bytes, so the row is found on the byte pointer before the cast to
        // 32-bit pixels. Alpha is in the top byte, followed by red, green and blue.
        const std::uint32_t p = reinterpret_cast<const std::uint32_t*>(
            cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface))[x];
        const int a = static_cast<int>(p >> 24);
        // Cairo stores colours multiplied by alpha, and this divides it out again: a stored 64 at
        // alpha 128 gives 64 * 255 / 128 = 127. Fully transparent pixels give 0, which avoids a
        // division by zero.
        auto un = [a](std::uint32_t c) { return a ? static_cast<int>((c & 0xff) * 255 / static_cast<std::uint32_t>(a)) : 0; };
        return {un(p >> 16), un(p >> 8), un(p), a};
    }
    // Compares two bands of rows over the full width, alpha included. Both bands must lie inside
    // the image, since at does not check its coordinates.
    bool sameRows(int y0, int y1, int rows) const
    {
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < width(); ++x) {
                const Rgba a = at(x, y0 + y), b = at(x, y1 + y);
                if (a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a)
                    return false;
            }
        return true;
    }

private:
    cairo_surface_t* surface;
};

struct Expected {
    long id;
    int width, height;
    int subImages;
};

TEST(EditorImages, EveryIdAtItsSizeWithItsSubImages)
{
    const Expected table[] = {
        {128, 517, 182, 1}, {129, 50, 3800, 76}, {131, 50, 3800, 76}, {132, 50, 3800, 76}, {134, 50, 3800, 76},
        {137, 50, 3800, 76}, {133, 40, 3040, 76}, {139, 40, 3040, 76}, {130, 36, 100, 2},  {150, 36, 150, 3},
        {135, 20, 40, 2},   {136, 20, 40, 2},    {140, 20, 40, 2},    {138, 20, 40, 2},    {142, 20, 80, 1},
        {143, 20, 80, 1},   {144, 20, 80, 1},    {145, 20, 80, 1},    {146, 20, 80, 1},    {147, 20, 80, 1},
        {148, 20, 80, 1},   {149, 20, 80, 1},    {162, 48, 22, 2},    {163, 517, 182, 1},  {164, 70, 38, 2},
    };
    for (const Expected& e : table) {
        Image image(e.id);
        ASSERT_TRUE(image.ok()) << e.id;
        EXPECT_EQ(image.width(), e.width) << e.id;
        EXPECT_EQ(image.height(), e.height) << e.id;
        // Height of one sub-image, for example 3800 / 76 = 50, which is also the step from one to
        // the next.
        const int h = e.height / e.subImages;
        // Only neighbours are compared, which is enough to catch a value step that would not be
        // visible. Images with a single sub-image skip the loop.
        for (int k = 1; k < e.subImages; ++k)
            EXPECT_FALSE(image.sameRows((k - 1) * h, k * h, h)) << e.id << ": sub-images " << k - 1 << " and " << k;
    }
}

TEST(EditorImages, SliderHandlesFitTheTravelInsideTheTrack)
{
    // The handle's top edge runs from 78 to 150 in a track from 76 to 156.
    for (long id : {167L, 141L}) {
        Image handle(id);
        ASSERT_TRUE(handle.ok()) << id;
        EXPECT_LE(handle.width(), 20) << id;
        // At the lowest position the top edge is at 150 and the track ends at 156, so a handle
        // taller than 6 rows would stick out.
        EXPECT_LE(handle.height(), 156 - 150) << id;
        EXPECT_GT(handle.height(), 0) << id;
    }
}

TEST(EditorImages, KnobPointersSweep270DegreesOverTheStrip)
{
    for (long id : {129L, 131L, 132L, 134L, 137L, 133L, 139L}) {
        Image strip(id);
        ASSERT_TRUE(strip.ok());
        // The frames are square, so the strip's width is also the height of one frame.
        const int size = strip.width();
        const double c = size / 2.0;
        EXPECT_EQ(strip.at(0, 0).a, 0) << "corners let the panel's scale show through";
        for (int frame = 0; frame < 76; ++frame) {
            // The pointer is the light line across the dark skirt.
            double sx = 0, sy = 0;
            int n = 0;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) {
                    const double dx = x + 0.5 - c, dy = y + 0.5 - c;
                    // The distance is a fraction of the frame size, so one ring fits both knob
                    // sizes: 0.26 to 0.345 means 13 to 17.25 pixels at size 50 and 10.4 to 13.8 at
                    // size 40.
                    const double r = std::sqrt(dx * dx + dy * dy) / size;
                    const Rgba p = strip.at(x, frame * size + y);
                    // Taking the smallest of the three channels keeps only pixels that are light
                    // in all of them, so a strongly coloured pixel does not count as pointer.
                    if (r > 0.26 && r < 0.345 && p.a > 200 && std::min(p.r, std::min(p.g, p.b)) > 150) {
                        sx += dx;
                        sy += dy;
                        ++n;
                    }
                }
            // Without pointer pixels the sums would stay 0 and atan2 would still return an angle,
            // so the count has to be checked first.
            ASSERT_GT(n, 1) << id << " frame " << frame;
            // Measures clockwise from the top, with y negated because rows grow downwards; a
            // pointer to the right gives 90. The sums need no division by n, since atan2 depends
            // only on their ratio.
            const double angle = std::atan2(sx, -sy) * 180.0 / 3.14159265358979323846;
            // Each frame turns the pointer by 270 / 75 = 3.6 degrees: frame 0 stands at -135,
            // frame 37 at -1.8 and frame 75 at 135.
            EXPECT_NEAR(angle, -135.0 + 270.0 * frame / 75.0, 4.0) << id << " frame " << frame;
        }
    }
}

// Where the opaque mass of a sub-image lies, up (negative) or down from its centre.
double verticalBalance(const Image& image, int top, int height)
{
    double sum = 0, weight = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < image.width(); ++x) {
            const double a = image.at(x, top + y).a;
            // Rows are taken at their middle, so a height of 50 runs from -24.5 to 24.5 and an
            // even image balances at exactly 0. Alpha is the weight, so soft edges count in part.
            sum += a * (y + 0.5 - height / 2.0);
            weight += a;
        }
    // A fully transparent sub-image has no weight and gives 0, which then fails the checks for a
    // lever that points up or down.
    return weight > 0 ? sum / weight : 0;
}

TEST(EditorImages, SwitchLeversPointDownForTheFirstImageAndUpForTheLast)
{
    Image boost(130);
    EXPECT_GT(verticalBalance(boost, 0, 50), 2.0) << "off: lever down";
    EXPECT_LT(verticalBalance(boost, 50, 50), -2.0) << "on: lever up";
    Image cabinet(150);
    EXPECT_GT(verticalBalance(cabinet, 0, 50), 2.0) << "bottom position first";
    EXPECT_NEAR(verticalBalance(cabinet, 50, 50), 0.0, 1.0) << "middle";
    EXPECT_LT(verticalBalance(cabinet, 100, 50), -2.0) << "top position last";
}

TEST(EditorImages, ClipLedIsDarkAboveAndLitRedBelow)
{
    Image led(138);
    // Both points are the middle of a 20 by 20 sub-image; row 30 is row 10 of the lower one.
    const Rgba off = led.at(10, 10), on = led.at(10, 30);
    EXPECT_LT(off.r, 120);
    EXPECT_GT(on.r, 200);
    EXPECT_LT(on.g, 150);
    EXPECT_LT(on.b, 150);
    for (long id : {135L, 136L, 140L}) {
        Image button(id);
        const Rgba dark = button.at(10, 10), lit = button.at(10, 30);
        // Red and green are added together, so the check does not depend on whether a lamp is red,
        // green or yellow.
        EXPECT_GT(lit.r + lit.g, dark.r + dark.g + 150) << id << ": the lamp lights when on";
    }
}

// Lettering or scale marks, clearly lighter than the panel, inside a rectangle.
int letteringIn(const Image& panel, const CRect& r)
{
    int n = 0;
    for (CCoord y = r.top; y < r.bottom; ++y)
        for (CCoord x = r.left; x < r.right; ++x) {
            const Rgba p = panel.at(static_cast<int>(x), static_cast<int>(y));
            // All three channels have to be bright, so a saturated colour on the panel is not
            // taken for lettering.
            if (p.r > 110 && p.g > 100 && p.b > 90)
                ++n;
        }
    return n;
}

TEST(EditorImages, MainPanelIsDarkAndNamesEveryControl)
{
    Image panel(128);
    ASSERT_TRUE(panel.ok());
    double luminance = 0;
    for (int y = 0; y < panel.height(); ++y)
        for (int x = 0; x < panel.width(); ++x) {
            const Rgba p = panel.at(x, y);
            // Stops at the first pixel that is not opaque, since going on could repeat the same
            // failure for the whole panel.
            ASSERT_EQ(p.a, 255) << "opaque at " << x << "," << y;
            // The weights add up to 1, so the mean lies between 0 for black and 1 for white.
            luminance += (0.3 * p.r + 0.59 * p.g + 0.11 * p.b) / 255.0;
        }
    EXPECT_LT(luminance / (panel.width() * panel.height()), 0.3);

    struct Name {
        const char* what;
        CRect where;
    };
    const Name names[] = {
        {"gain, under its knob", CRect(16, 62, 66, 75)},       {"boost, under its switch", CRect(66, 62, 102, 75)},
        {"bass", CRect(106, 62, 156, 75)},                      {"middle", CRect(156, 62, 206, 75)},
        {"mid frequency", CRect(211, 57, 251, 75)},             {"treble", CRect(256, 62, 306, 75)},
        {"bright, beside its button", CRect(327, 16, 380, 36)}, {"deep", CRect(327, 36, 380, 56)},
        {"drive", CRect(386, 62, 436, 75)},                     {"clip, over the LED", CRect(436, 28, 456, 40)},
        {"limiter", CRect(461, 57, 501, 67)},                   {"EQ switch", CRect(457, 80, 480, 95)},
        {"band frequencies", CRect(251, 157, 391, 168)},        {"output level", CRect(401, 157, 421, 168)},
        {"the cabinets, beside the selector", CRect(463, 101, 512, 151)},
        {"the dB scale", CRect(225, 76, 250, 156)},
    };
    // More than 8 light pixels are asked for, so a few stray ones do not pass as a name. This
    // shows that something is printed there, not that the text is right.
    for (const Name& n : names)
        EXPECT_GT(letteringIn(panel, n.where), 8) << n.what;

    // Scale marks around each knob, at both ends and the middle of its sweep.
    const CRect knobs[] = {CRect(16, 11, 66, 61), CRect(106, 11, 156, 61), CRect(211, 16, 251, 56), CRect(461, 16, 501, 56)};
    for (const CRect& k : knobs) {
        // The marks are looked for 2.5 pixels inside the edge of the knob's rectangle, at radius
        // 22.5 for a 50 pixel knob.
        const double c = k.width() / 2.0, r = c - 2.5;
        for (double degrees : {-135.0, 0.0, 135.0}) {
            const double a = degrees * 3.14159265358979323846 / 180.0;
            const int x = static_cast<int>(k.left + c + r * std::sin(a));
            const int y = static_cast<int>(k.top + c - r * std::cos(a));
            // Looks at 3 by 3 pixels around the point, to allow for rounding. For the first knob
            // at 0 degrees the point is (41, 13), so columns 40 to 42 and rows 12 to 14 are
            // searched.
            EXPECT_GT(letteringIn(panel, CRect(x - 1, y - 1, x + 2, y + 2)), 0) << k.left << " at " << degrees;
        }
    }
}

TEST(EditorImages, TheGeneratorDrawsTheSameBytesEveryTime)
{
    // This has to be a writable array, because mkdtemp replaces the X characters in place and
    // returns the same buffer.
    char pattern[] = "/tmp/lowtide-images-XXXXXX";
    const char* dir = mkdtemp(pattern);
    ASSERT_NE(dir, nullptr);
    ASSERT_EQ(std::system((std::string("'" LOWTIDE_IMAGE_TOOL "' '") + dir + "'").c_str()), 0);
    for (long id : {128L, 129L, 133L, 138L, 150L, 163L, 164L, 167L}) {
        char name[32];
        std::snprintf(name, sizeof name, "/bmp%05ld.png", id);
        std::ifstream a(std::string(LOWTIDE_IMAGE_DIR) + name, std::ios::binary);
        std::ifstream b(std::string(dir) + name, std::ios::binary);
        // The extra parentheses around the first iterator keep this from being read as a function
        // declaration.
        const std::string built((std::istreambuf_iterator<char>(a)), std::istreambuf_iterator<char>());
        const std::string again((std::istreambuf_iterator<char>(b)), std::istreambuf_iterator<char>());
        // A file that cannot be opened reads as empty, and two missing files would compare as
        // equal without this check.
        EXPECT_FALSE(built.empty()) << id;
        EXPECT_EQ(built, again) << id;
    }
    EXPECT_EQ(std::system((std::string("rm -rf '") + dir + "'").c_str()), 0);
}

}  // namespace
}  // namespace kit
