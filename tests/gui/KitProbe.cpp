// A plug-in-like shared object for the bundle tests: an editor made inside
// it reports the bundle the kit found and the size of image 128 there.

#include "platform/gui/AEffGUIEditor.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CBundle.h"
#include "platform/vst/AudioEffect.h"

#include <cstring>

namespace {

class ProbeEffect : public AudioEffect {
public:
    ProbeEffect() : AudioEffect(nullptr, 1, 1) {}
    void processReplacing(float**, float**, VstInt32) override {}
};

}  // namespace

extern "C" __attribute__((visibility("default"))) int probeBundle(char* path, int size, long* width, long* height)
{
    ProbeEffect* effect = new ProbeEffect;
    new AEffGUIEditor(effect);
    const std::string found = VSTGUI::getBundlePath();
    std::strncpy(path, found.c_str(), static_cast<std::size_t>(size) - 1);
    path[size - 1] = 0;
    CBitmap* image = new CBitmap(128);
    *width = image->getWidth();
    *height = image->getHeight();
    image->forget();
    delete effect;
    return VSTGUI::gBundleRef == nullptr ? 1 : 0;
}
