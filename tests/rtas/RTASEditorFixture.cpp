/*
 * Draws the editor offscreen and returns its pixels for tests to compare. An InProcessEditor makes
 * an effect and opens its editor without a parent window; pixels() then picks a panel, idles and
 * copies the frame's back buffer. editorPixels() does this with a temporary instance, setting the
 * parameters first.
 */
#include "RTASEditorFixture.h"

#include "platform/gui/CBundle.h"
#include "platform/gui/CFrame.h"

#include <cairo.h>
#include <gtest/gtest.h>

namespace rtas {

namespace {

VstIntPtr silentHost(AEffect*, VstInt32, VstInt32, VstIntPtr, void*, float)
{
    return 0;
}

}  // namespace

RTASBundle::RTASBundle()
{
    // Fixtures alive together share one bundle, each holding its own reference until its
    // destructor.
    if (VSTGUI::gBundleRef)
        VSTGUI::gBundleRef->remember();
    else
        VSTGUI::gBundleRef = new CBundle(LOWTIDE_RTAS_BUNDLE);
}

RTASBundle::~RTASBundle()
{
    VSTGUI::forgetBundle();
}

// The bundle member is declared first, so it is held before the effect is made and let go only
// after the destructor body deletes the effect.
InProcessEditor::InProcessEditor(audioMasterCallback host)
    : effect(static_cast<Effect*>(createEffectInstance(host ? host : silentHost))),
      editor(dynamic_cast<EffectEditor*>(effect->getEditor()))
{
    EXPECT_NE(editor, nullptr);
    if (editor)
        editor->open(nullptr);
}

InProcessEditor::~InProcessEditor()
{
    if (editor && editor->getFrame())
        editor->close();
    delete effect;
}

int InProcessEditor::width() const
{
    return cairo_image_surface_get_width(editor->getFrame()->getBackBuffer());
}

int InProcessEditor::height() const
{
    return cairo_image_surface_get_height(editor->getFrame()->getBackBuffer());
}

std::vector<std::uint32_t> InProcessEditor::pixels(bool aboutPanel)
{
    if (aboutPanel)
        editor->showAbout();
    else
        editor->showGui();
    editor->idle();
    cairo_surface_t* b = editor->getFrame()->getBackBuffer();
    cairo_surface_flush(b);
    const unsigned char* data = cairo_image_surface_get_data(b);
    const int stride = cairo_image_surface_get_stride(b);
    std::vector<std::uint32_t> out;
    // Rows lie stride bytes apart, which may exceed width * 4. The mask drops the top byte:
    // 0xff102030 becomes 0x102030.
    for (int y = 0; y < height(); ++y)
        for (int x = 0; x < width(); ++x)
            out.push_back(reinterpret_cast<const std::uint32_t*>(data + y * stride)[x] & 0xffffffu);
    return out;
}

std::vector<std::uint32_t> editorPixels(const std::vector<std::pair<int, float>>& parameters, bool aboutPanel)
{
    InProcessEditor e;
    for (const auto& p : parameters)
        e.effect->setParameter(p.first, p.second);
    return e.pixels(aboutPanel);
}

}  // namespace rtas
