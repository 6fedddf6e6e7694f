// The module's two entries, compiled into the bundle itself so that the
// linker keeps them.

#include "platform/rtas/CTemplateNoUIGroup.h"

#include <memory>

extern "C" __attribute__((visibility("default"))) IPlugInGroup* NewMachOPlugIn()
{
    // No exception may cross into the host.
    try {
        std::unique_ptr<CTemplateNoUIGroup> group(new CTemplateNoUIGroup);
        group->CreateEffectTypes();
        return group.release();
    } catch (...) {
        return nullptr;
    }
}

extern "C" __attribute__((visibility("default"))) void CloseMachOPlugIn(IPlugInGroup* group)
{
    delete static_cast<CEffectGroup*>(group);
}
