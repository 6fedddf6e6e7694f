#pragma once

#include "platform/rtas/CEffectGroup.h"

// The adapter kit's group of a VST effect. The plug-in defines both members:
// the constructor gives the names, codes and capabilities, RegisterEffectType
// adds the effect types.
class CTemplateNoUIGroup : public CEffectGroup {
public:
    CTemplateNoUIGroup();

protected:
    void RegisterEffectType() override;
};
