// Draws every image of the editor with cairo and writes them as
// DIR/bmpNNNNN.png: the main panel, the knobs' film strips, the switches, the
// buttons, the clip LED, the faders and the About panel.
//
// Usage: make_editor_images DIR
//
// The output depends only on this program, cairo and the installed fonts;
// nothing random, nothing from the clock.

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const double kPi = 3.14159265358979323846;
const int kPanelWidth = 517;
const int kPanelHeight = 182;
const int kKnobFrames = 76;
// A knob's pointer sweeps from lower left to lower right through the top.
const double kKnobStart = -135.0;
const double kKnobSweep = 270.0;

struct Rgb {
    double r, g, b;
};

const Rgb kLettering = {0.93, 0.90, 0.82};
const Rgb kLetteringDim = {0.70, 0.67, 0.60};
const Rgb kAccent = {0.80, 0.12, 0.10};

void setRgb(cairo_t* cr, const Rgb& c, double alpha = 1.0)
{
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

double radians(double degrees)
{
    return degrees * kPi / 180.0;
}

// Angle from straight up, clockwise, of knob frame i.
double knobAngle(int frame)
{
    return radians(kKnobStart + kKnobSweep * frame / (kKnobFrames - 1));
}

// A deterministic generator for the panel's grain.
struct Grain {
    std::uint32_t state = 0x2545F491u;
    double next()
    {
        state = state * 1664525u + 1013904223u;
        return ((state >> 8) & 0xffff) / 65535.0;
    }
};

void font(cairo_t* cr, double size, bool bold = true)
{
    cairo_select_font_face(cr, "Helvetica", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
}

// Text with its baseline at y, centred on x (align 0), starting at x (align
// -1) or ending at x (align 1); spacing adds pixels between letters.
void text(cairo_t* cr, const char* s, double x, double y, int align = 0, double spacing = 0.0)
{
    // One UTF-8 character at a time, so that letters can be spaced out.
    std::vector<std::string> glyphs;
    for (const char* p = s; *p;) {
        int length = 1;
        while ((p[length] & 0xc0) == 0x80)
            ++length;
        glyphs.push_back(std::string(p, static_cast<std::size_t>(length)));
        p += length;
    }
    double width = 0.0;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        cairo_text_extents_t e;
        cairo_text_extents(cr, glyphs[i].c_str(), &e);
        width += e.x_advance + (i + 1 < glyphs.size() ? spacing : 0.0);
    }
    double start = x;
    if (align == 0)
        start = x - width / 2.0;
    else if (align > 0)
        start = x - width;
    double pen = start;
    for (const std::string& g : glyphs) {
        cairo_move_to(cr, pen, y);
        cairo_show_text(cr, g.c_str());
        cairo_text_extents_t e;
        cairo_text_extents(cr, g.c_str(), &e);
        pen += e.x_advance + spacing;
    }
}

// A label under or beside a control, in the panel's lettering.
void label(cairo_t* cr, const char* s, double x, double y, int align = 0, double size = 7.5)
{
    font(cr, size);
    setRgb(cr, kLettering);
    text(cr, s, x, y, align, 0.6);
}

// Set when any drawing failed; the program then fails.
bool drawingFailed = false;

void finish(cairo_t* cr)
{
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "make_editor_images: %s\n", cairo_status_to_string(cairo_status(cr)));
        drawingFailed = true;
    }
    cairo_destroy(cr);
}

cairo_surface_t* newSurface(int width, int height)
{
    return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
}

bool save(cairo_surface_t* s, const std::string& dir, int id)
{
    char name[32];
    std::snprintf(name, sizeof name, "/bmp%05d.png", id);
    const std::string path = dir + name;
    cairo_surface_flush(s);
    const bool ok = cairo_surface_status(s) == CAIRO_STATUS_SUCCESS
                    && cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
    if (!ok)
        std::fprintf(stderr, "make_editor_images: cannot write %s\n", path.c_str());
    cairo_surface_destroy(s);
    return ok;
}

// ---- panel ----------------------------------------------------------------

void screw(cairo_t* cr, double x, double y)
{
    cairo_pattern_t* p = cairo_pattern_create_radial(x - 1, y - 1, 0.5, x, y, 4.5);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.85, 0.85, 0.85);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.35, 0.35, 0.37);
    cairo_set_source(cr, p);
    cairo_arc(cr, x, y, 4.0, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_set_source_rgb(cr, 0.15, 0.15, 0.16);
    cairo_set_line_width(cr, 1.2);
    cairo_move_to(cr, x - 2.6, y - 1.2);
    cairo_line_to(cr, x + 2.6, y + 1.2);
    cairo_stroke(cr);
}

// A dark panel with a faint horizontal grain, an aluminium trim top and bottom.
void panelBase(cairo_t* cr, int width, int height)
{
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, height);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.15, 0.15, 0.16);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.09, 0.09, 0.10);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);

    Grain grain;
    cairo_set_line_width(cr, 1.0);
    for (int y = 0; y < height; ++y) {
        const double shade = grain.next();
        cairo_set_source_rgba(cr, 1, 1, 1, 0.012 + 0.02 * shade);
        cairo_move_to(cr, 0, y + 0.5);
        cairo_line_to(cr, width, y + 0.5);
        cairo_stroke(cr);
    }

    for (int edge = 0; edge < 2; ++edge) {
        const double y0 = edge == 0 ? 0 : height - 4;
        cairo_pattern_t* t = cairo_pattern_create_linear(0, y0, 0, y0 + 4);
        cairo_pattern_add_color_stop_rgb(t, 0, 0.78, 0.78, 0.80);
        cairo_pattern_add_color_stop_rgb(t, 1, 0.45, 0.45, 0.47);
        cairo_set_source(cr, t);
        cairo_rectangle(cr, 0, y0, width, 4);
        cairo_fill(cr);
        cairo_pattern_destroy(t);
    }
    cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
    cairo_rectangle(cr, 0.5, 0.5, width - 1, height - 1);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);

    screw(cr, 8, 10);
    screw(cr, width - 8, 10);
    screw(cr, 8, height - 10);
    screw(cr, width - 8, height - 10);
}

// The scale printed around a knob of the given diameter at (x, y): 11 ticks
// over the pointer's sweep, the ends and the middle longer.
void knobScale(cairo_t* cr, double x, double y, double size, bool centreDetent)
{
    const double cx = x + size / 2.0;
    const double cy = y + size / 2.0;
    const double outer = size / 2.0 - 1.0;
    for (int i = 0; i <= 10; ++i) {
        const double a = radians(kKnobStart + kKnobSweep * i / 10.0);
        const bool major = i == 0 || i == 10 || (centreDetent && i == 5);
        const double inner = outer - (major ? 4.5 : 3.0);
        setRgb(cr, major ? kLettering : kLetteringDim);
        cairo_set_line_width(cr, major ? 1.6 : 1.4);
        cairo_move_to(cr, cx + inner * std::sin(a), cy - inner * std::cos(a));
        cairo_line_to(cr, cx + outer * std::sin(a), cy - outer * std::cos(a));
        cairo_stroke(cr);
    }
}

void engravedLine(cairo_t* cr, double x0, double y0, double x1, double y1)
{
    cairo_set_line_width(cr, 1.0);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
    cairo_move_to(cr, x0 + 0.5, y0 + 0.5);
    cairo_line_to(cr, x1 + 0.5, y1 + 0.5);
    cairo_stroke(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.08);
    cairo_move_to(cr, x0 + 1.5, y0 + 1.5);
    cairo_line_to(cr, x1 + 1.5, y1 + 1.5);
    cairo_stroke(cr);
}

void brand(cairo_t* cr, double x, double y)
{
    font(cr, 24);
    setRgb(cr, kLettering);
    text(cr, "BRELMONT", x, y, -1, 2.5);
    setRgb(cr, kAccent);
    cairo_rectangle(cr, x, y + 6, 154, 2.5);
    cairo_fill(cr);
    font(cr, 15);
    setRgb(cr, kLettering);
    text(cr, "LOWTIDE", x, y + 27, -1, 1.5);
    font(cr, 8.5, false);
    setRgb(cr, kLetteringDim);
    text(cr, "BASS AMPLIFIER  \xc2\xb7  MODEL LWT", x, y + 41, -1, 0.8);
}

void drawMainPanel(cairo_t* cr)
{
    panelBase(cr, kPanelWidth, kPanelHeight);

    // Knobs: rectangle left, top, size; their names below them.
    struct Knob {
        int x, y, size;
        const char* name;
        bool detent;
    };
    const Knob knobs[] = {
        {16, 11, 50, "GAIN", false},  {106, 11, 50, "BASS", true},   {156, 11, 50, "MIDDLE", true},
        {211, 16, 40, "FREQ", false}, {256, 11, 50, "TREBLE", true}, {386, 11, 50, "DRIVE", false},
        {461, 16, 40, "LIMITER", false},
    };
    for (const Knob& k : knobs) {
        knobScale(cr, k.x, k.y, k.size, k.detent);
        label(cr, k.name, k.x + k.size / 2.0, k.y + k.size + 8.5);
    }

    // Boost toggle (66, 11)-(102, 61): its name below, its two positions beside.
    label(cr, "BOOST", 84, 69.5);
    font(cr, 6, false);
    setRgb(cr, kLetteringDim);
    text(cr, "ON", 91, 19, -1);

    // Bright and deep buttons (306, 16) and (306, 36), names to their right.
    label(cr, "BRIGHT", 330, 29, -1);
    label(cr, "DEEP", 330, 49, -1);

    // Clip LED (436, 41)-(456, 61): its name above it.
    label(cr, "CLIP", 446, 37);

    // Preamp | power amp.
    engravedLine(cr, 376, 14, 376, 60);

    // Graphic equaliser: seven bands (251 + 20k, 76)-(271 + 20k, 156) and
    // the output level at (401, 76)-(421, 156); the handle's centre runs from
    // y 81 (+15 dB) to 153 (-15 dB).
    const char* bands[] = {"62", "125", "250", "500", "1K", "2K", "4K"};
    for (int k = 0; k < 7; ++k)
        label(cr, bands[k], 261 + 20 * k, 165.5, 0, 6.5);
    label(cr, "OUT", 411, 165.5, 0, 6.5);
    font(cr, 6.5);
    setRgb(cr, kLetteringDim);
    text(cr, "+15", 248, 83.5, 1);
    text(cr, "0", 248, 119.5, 1);
    text(cr, "-15", 248, 155.5, 1);
    text(cr, "dB", 248, 101.5, 1);
    font(cr, 6, false);
    text(cr, "GRAPHIC EQUALIZER", 321, 175.5, 0, 1.2);

    // EQ switch (436, 76)-(456, 96), its name to the right.
    label(cr, "EQ", 460, 89, -1);

    // Cabinet selector (426, 101)-(462, 151): positions from the top, as the
    // switch reads them, 4x10, 1x15 and D.I.
    const char* cabinets[] = {"4x10", "1x15", "D.I."};
    for (int k = 0; k < 3; ++k)
        label(cr, cabinets[k], 466, 101 + 50.0 * (k + 0.5) / 3.0 + 3, -1, 7);
    label(cr, "CABINET", 444, 162);

    brand(cr, 22, 104);
}

void drawAboutPanel(cairo_t* cr)
{
    panelBase(cr, kPanelWidth, kPanelHeight);
    brand(cr, 22, 40);

    font(cr, 9, false);
    setRgb(cr, kLettering);
    const char* lines[] = {
        "Bass amplifier simulator: gain circuit, oversampled preamp tube,",
        "tone stack, power tube and limiter, 7-band graphic equalizer,",
        "4x10 and 1x15 speaker cabinets, deep and bright voicing.",
    };
    for (int i = 0; i < 3; ++i)
        text(cr, lines[i], 22, 112 + 13 * i, -1);
    font(cr, 8, false);
    setRgb(cr, kLetteringDim);
    text(cr, "Brelmont LWT  \xc2\xb7  Morvik Engineering, PLLC", 22, 162, -1);

    // The version label stands at (414, 69)-(471, 97).
    font(cr, 8);
    setRgb(cr, kLetteringDim);
    text(cr, "VERSION", 408, 86.5, 1, 1.0);
}

// ---- controls ---------------------------------------------------------------

// A black knob with a knurled skirt, an aluminium cap and a white pointer.
void drawKnob(cairo_t* cr, double size, double angle)
{
    const double c = size / 2.0;
    const double skirt = size * 0.36;
    const double cap = size * 0.19;

    cairo_pattern_t* shadow = cairo_pattern_create_radial(c, c + 1.5, skirt * 0.8, c, c + 1.5, skirt + 2.5);
    cairo_pattern_add_color_stop_rgba(shadow, 0, 0, 0, 0, 0.6);
    cairo_pattern_add_color_stop_rgba(shadow, 1, 0, 0, 0, 0);
    cairo_set_source(cr, shadow);
    cairo_arc(cr, c, c + 1.5, skirt + 2.5, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(shadow);

    cairo_pattern_t* body = cairo_pattern_create_linear(0, c - skirt, 0, c + skirt);
    cairo_pattern_add_color_stop_rgb(body, 0, 0.22, 0.22, 0.23);
    cairo_pattern_add_color_stop_rgb(body, 1, 0.04, 0.04, 0.05);
    cairo_set_source(cr, body);
    cairo_arc(cr, c, c, skirt, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(body);

    // Knurls turn with the knob.
    const int knurls = 24;
    cairo_set_line_width(cr, 0.8);
    for (int i = 0; i < knurls; ++i) {
        const double a = angle + 2 * kPi * i / knurls;
        cairo_set_source_rgba(cr, 0, 0, 0, 0.7);
        cairo_move_to(cr, c + (skirt - 2.2) * std::sin(a), c - (skirt - 2.2) * std::cos(a));
        cairo_line_to(cr, c + skirt * std::sin(a), c - skirt * std::cos(a));
        cairo_stroke(cr);
    }

    cairo_pattern_t* metal = cairo_pattern_create_linear(c - cap, c - cap, c + cap, c + cap);
    cairo_pattern_add_color_stop_rgb(metal, 0, 0.78, 0.78, 0.80);
    cairo_pattern_add_color_stop_rgb(metal, 0.5, 0.46, 0.46, 0.48);
    cairo_pattern_add_color_stop_rgb(metal, 1, 0.66, 0.66, 0.68);
    cairo_set_source(cr, metal);
    cairo_arc(cr, c, c, cap, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(metal);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
    cairo_set_line_width(cr, 0.8);
    cairo_arc(cr, c, c, cap, 0, 2 * kPi);
    cairo_stroke(cr);

    // Pointer: a white line from the cap to the skirt's edge.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, size >= 50 ? 2.4 : 2.0);
    cairo_set_source_rgb(cr, 0.98, 0.97, 0.93);
    cairo_move_to(cr, c + (cap + 1.5) * std::sin(angle), c - (cap + 1.5) * std::cos(angle));
    cairo_line_to(cr, c + (skirt - 1.2) * std::sin(angle), c - (skirt - 1.2) * std::cos(angle));
    cairo_stroke(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

cairo_surface_t* knobStrip(int size)
{
    cairo_surface_t* s = newSurface(size, size * kKnobFrames);
    cairo_t* cr = cairo_create(s);
    for (int i = 0; i < kKnobFrames; ++i) {
        cairo_save(cr);
        cairo_translate(cr, 0, size * i);
        cairo_rectangle(cr, 0, 0, size, size);
        cairo_clip(cr);
        drawKnob(cr, size, knobAngle(i));
        cairo_restore(cr);
    }
    finish(cr);
    return s;
}

// A bat-handle toggle on a hex nut, lever up (+1), centred (0) or down (-1).
void drawToggle(cairo_t* cr, double width, double height, int lever)
{
    const double cx = width / 2.0;
    const double cy = height / 2.0;
    cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
    cairo_arc(cr, cx, cy + 1.5, 9.5, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_new_path(cr);
    for (int i = 0; i < 6; ++i) {
        const double a = kPi / 6 + i * kPi / 3;
        cairo_line_to(cr, cx + 8.5 * std::cos(a), cy + 8.5 * std::sin(a));
    }
    cairo_close_path(cr);
    cairo_pattern_t* nut = cairo_pattern_create_linear(cx - 8, cy - 8, cx + 8, cy + 8);
    cairo_pattern_add_color_stop_rgb(nut, 0, 0.88, 0.88, 0.90);
    cairo_pattern_add_color_stop_rgb(nut, 1, 0.42, 0.42, 0.45);
    cairo_set_source(cr, nut);
    cairo_fill(cr);
    cairo_pattern_destroy(nut);
    cairo_set_source_rgb(cr, 0.12, 0.12, 0.13);
    cairo_arc(cr, cx, cy, 4.2, 0, 2 * kPi);
    cairo_fill(cr);

    if (lever == 0) {
        cairo_pattern_t* tip = cairo_pattern_create_radial(cx - 1.5, cy - 1.5, 0.5, cx, cy, 5.0);
        cairo_pattern_add_color_stop_rgb(tip, 0, 1.0, 1.0, 1.0);
        cairo_pattern_add_color_stop_rgb(tip, 1, 0.55, 0.55, 0.58);
        cairo_set_source(cr, tip);
        cairo_arc(cr, cx, cy, 4.5, 0, 2 * kPi);
        cairo_fill(cr);
        cairo_pattern_destroy(tip);
        return;
    }
    const double end = cy - lever * 19.0;
    cairo_pattern_t* bat = cairo_pattern_create_linear(cx - 3, 0, cx + 3, 0);
    cairo_pattern_add_color_stop_rgb(bat, 0, 0.55, 0.55, 0.58);
    cairo_pattern_add_color_stop_rgb(bat, 0.4, 0.98, 0.98, 1.0);
    cairo_pattern_add_color_stop_rgb(bat, 1, 0.50, 0.50, 0.53);
    cairo_set_source(cr, bat);
    cairo_move_to(cr, cx - 2.0, cy);
    cairo_line_to(cr, cx - 3.2, end);
    cairo_line_to(cr, cx + 3.2, end);
    cairo_line_to(cr, cx + 2.0, cy);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_arc(cr, cx, end, 3.4, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(bat);
}

// Sub-image k of a strip of n positions: the first is the bottom position
// (value 0), the last the top one (value 1).
cairo_surface_t* toggleStrip(int positions)
{
    const int w = 36, h = 50;
    cairo_surface_t* s = newSurface(w, h * positions);
    cairo_t* cr = cairo_create(s);
    for (int k = 0; k < positions; ++k) {
        cairo_save(cr);
        cairo_translate(cr, 0, h * k);
        const int lever = positions == 2 ? (k == 0 ? -1 : 1) : k - 1;
        drawToggle(cr, w, h, lever);
        cairo_restore(cr);
    }
    finish(cr);
    return s;
}

void led(cairo_t* cr, double cx, double cy, double r, const Rgb& lit, bool on)
{
    cairo_set_source_rgb(cr, 0.05, 0.05, 0.05);
    cairo_arc(cr, cx, cy, r + 1.8, 0, 2 * kPi);
    cairo_fill(cr);
    if (on) {
        cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r + 1.8);
        cairo_pattern_add_color_stop_rgba(glow, 0, lit.r, lit.g, lit.b, 1.0);
        cairo_pattern_add_color_stop_rgba(glow, 1, lit.r, lit.g, lit.b, 0.25);
        cairo_set_source(cr, glow);
        cairo_arc(cr, cx, cy, r + 1.8, 0, 2 * kPi);
        cairo_fill(cr);
        cairo_pattern_destroy(glow);
    }
    cairo_pattern_t* lens = cairo_pattern_create_radial(cx - r * 0.35, cy - r * 0.35, 0.2, cx, cy, r);
    if (on) {
        cairo_pattern_add_color_stop_rgb(lens, 0, 1.0, 0.97, 0.9);
        cairo_pattern_add_color_stop_rgb(lens, 0.35, lit.r, lit.g, lit.b);
        cairo_pattern_add_color_stop_rgb(lens, 1, lit.r * 0.7, lit.g * 0.7, lit.b * 0.7);
    } else {
        cairo_pattern_add_color_stop_rgb(lens, 0, lit.r * 0.45, lit.g * 0.45, lit.b * 0.45);
        cairo_pattern_add_color_stop_rgb(lens, 1, lit.r * 0.16, lit.g * 0.16, lit.b * 0.16);
    }
    cairo_set_source(cr, lens);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(lens);
}

// 20 x 40: off above, on below.
cairo_surface_t* clipLed()
{
    cairo_surface_t* s = newSurface(20, 40);
    cairo_t* cr = cairo_create(s);
    led(cr, 10, 10, 5.5, Rgb{1.0, 0.12, 0.08}, false);
    led(cr, 10, 30, 5.5, Rgb{1.0, 0.12, 0.08}, true);
    finish(cr);
    return s;
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

// A square push button with a lamp, 20 x 40: off above, on below.
cairo_surface_t* onOffButton()
{
    cairo_surface_t* s = newSurface(20, 40);
    cairo_t* cr = cairo_create(s);
    for (int on = 0; on < 2; ++on) {
        const double y = 20.0 * on;
        roundedRect(cr, 1.5, y + 1.5, 17, 17, 3);
        cairo_set_source_rgb(cr, 0.03, 0.03, 0.03);
        cairo_fill(cr);
        roundedRect(cr, 2.5, y + 2.5, 15, 15, 2.5);
        cairo_pattern_t* cap = cairo_pattern_create_linear(0, y + 2, 0, y + 18);
        cairo_pattern_add_color_stop_rgb(cap, 0, 0.36, 0.36, 0.38);
        cairo_pattern_add_color_stop_rgb(cap, 1, 0.16, 0.16, 0.17);
        cairo_set_source(cr, cap);
        cairo_fill(cr);
        cairo_pattern_destroy(cap);
        led(cr, 10, y + 10, 3.2, Rgb{1.0, 0.68, 0.15}, on == 1);
    }
    finish(cr);
    return s;
}

// A fader track, 20 x 80: a slot along the handle's centre line (y 5 to 77)
// with a tick every `step` of the scale, the middle one longer.
cairo_surface_t* sliderTrack(int ticks)
{
    cairo_surface_t* s = newSurface(20, 80);
    cairo_t* cr = cairo_create(s);
    const double top = 5.0, bottom = 77.0;
    for (int i = 0; i < ticks; ++i) {
        const double y = std::floor(top + (bottom - top) * i / (ticks - 1)) + 0.5;
        const bool middle = i == ticks / 2;
        setRgb(cr, middle ? kLettering : kLetteringDim);
        cairo_set_line_width(cr, 1.0);
        const double len = middle ? 6.0 : 4.0;
        cairo_move_to(cr, 1, y);
        cairo_line_to(cr, 1 + len, y);
        cairo_move_to(cr, 19 - len, y);
        cairo_line_to(cr, 19, y);
        cairo_stroke(cr);
    }
    roundedRect(cr, 8, top - 3, 4, bottom - top + 6, 2);
    cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.12);
    cairo_set_line_width(cr, 1);
    cairo_move_to(cr, 12.5, top - 1);
    cairo_line_to(cr, 12.5, bottom + 1);
    cairo_stroke(cr);
    finish(cr);
    return s;
}

// The fader cap, 20 x 6: its top edge runs from y 78 to 150 on the panel.
cairo_surface_t* sliderHandle()
{
    cairo_surface_t* s = newSurface(20, 6);
    cairo_t* cr = cairo_create(s);
    roundedRect(cr, 0.5, 0.5, 19, 5, 1.5);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, 6);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.95, 0.95, 0.96);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.55, 0.55, 0.58);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.7);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    cairo_rectangle(cr, 2, 2.5, 16, 1);
    cairo_fill(cr);
    finish(cr);
    return s;
}

// A small panel button with a word on it, two states of height h each: up
// above, pressed below.
cairo_surface_t* wordButton(int width, int h, const char* word, double size)
{
    cairo_surface_t* s = newSurface(width, 2 * h);
    cairo_t* cr = cairo_create(s);
    for (int pressed = 0; pressed < 2; ++pressed) {
        const double y = h * pressed;
        roundedRect(cr, 0.5, y + 0.5, width - 1, h - 1, h / 2.0 - 0.5);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + h);
        if (pressed) {
            cairo_pattern_add_color_stop_rgb(p, 0, 0.10, 0.10, 0.11);
            cairo_pattern_add_color_stop_rgb(p, 1, 0.24, 0.24, 0.25);
        } else {
            cairo_pattern_add_color_stop_rgb(p, 0, 0.34, 0.34, 0.36);
            cairo_pattern_add_color_stop_rgb(p, 1, 0.15, 0.15, 0.16);
        }
        cairo_set_source(cr, p);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(p);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.8);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        font(cr, size);
        setRgb(cr, pressed ? kAccent : kLettering);
        cairo_font_extents_t fe;
        cairo_font_extents(cr, &fe);
        const double baseline = y + (h + fe.ascent - fe.descent) / 2.0 + (pressed ? 0.5 : 0.0);
        text(cr, word, width / 2.0, std::floor(baseline), 0, 0.8);
    }
    finish(cr);
    return s;
}

cairo_surface_t* panel(void (*drawPanel)(cairo_t*))
{
    cairo_surface_t* s = newSurface(kPanelWidth, kPanelHeight);
    cairo_t* cr = cairo_create(s);
    drawPanel(cr);
    finish(cr);
    return s;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_editor_images DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    bool ok = true;
    ok &= save(panel(drawMainPanel), dir, 128);
    for (int id : {129, 131, 132, 134, 137})
        ok &= save(knobStrip(50), dir, id);
    for (int id : {133, 139})
        ok &= save(knobStrip(40), dir, id);
    ok &= save(toggleStrip(2), dir, 130);
    ok &= save(toggleStrip(3), dir, 150);
    for (int id : {135, 136, 140})
        ok &= save(onOffButton(), dir, id);
    ok &= save(clipLed(), dir, 138);
    for (int id = 142; id <= 148; ++id)
        ok &= save(sliderTrack(7), dir, id);  // -15 to +15 dB in steps of 5
    ok &= save(sliderTrack(5), dir, 149);     // -12 to +12 dB in steps of 6
    ok &= save(sliderHandle(), dir, 167);
    ok &= save(sliderHandle(), dir, 141);
    ok &= save(wordButton(48, 11, "ABOUT", 6.5), dir, 162);
    ok &= save(panel(drawAboutPanel), dir, 163);
    ok &= save(wordButton(70, 19, "BACK", 9), dir, 164);
    // Hand back the font caches, so that leak checkers see only our own memory.
    cairo_debug_reset_static_data();
    FcFini();
    return ok && !drawingFailed ? 0 : 1;
}
