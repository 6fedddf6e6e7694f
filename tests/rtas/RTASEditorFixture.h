#pragma once

// The RTAS build's editor in this process, made from the same sources as the
// module's and finding its images in the built bundle: its views can be
// looked at, and what it draws offscreen is what the module's window must
// show.

#include "editor/EffectEditor.h"
#include "plugin/Effect.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace rtas {

// Holds the built RTAS bundle as the kit's bundle while it lives.
class RTASBundle {
public:
    RTASBundle();
    ~RTASBundle();
};

// An effect of the RTAS core with its editor open offscreen.
class InProcessEditor {
public:
    explicit InProcessEditor(audioMasterCallback host = nullptr);
    ~InProcessEditor();

    // 0xRRGGBB of what the editor shows, row by row, once it has idled: the
    // main panel, or the About panel.
    std::vector<std::uint32_t> pixels(bool aboutPanel = false);
    int width() const;
    int height() const;

    RTASBundle bundle;
    Effect* effect;
    EffectEditor* editor;
};

// What a fresh instance's editor shows with these parameters set first.
std::vector<std::uint32_t> editorPixels(const std::vector<std::pair<int, float>>& parameters, bool aboutPanel = false);

}  // namespace rtas
