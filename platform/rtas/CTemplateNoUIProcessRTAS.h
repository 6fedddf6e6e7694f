#pragma once

#include "platform/rtas/CEffectProcess.h"
#include "platform/vst/AEffect.h"

#include <memory>

class AudioEffect;
class CTemplateCustomUI;

// The adapter kit's process: one VST effect as an RTAS instance. Each of the
// effect's parameters becomes a linear control (control k is parameter
// k - 1), followed by the kit's own "Master Bypass". The kit never sends the
// effect a sample rate, block size, suspend, resume, program or bypass.
class CTemplateNoUIProcessRTAS : public CEffectProcess {
public:
    // Parameter i's control id.
    static constexpr RTASCode kParameterControlBase = 0x206c6420;
    // 'bypa'
    static constexpr RTASCode kMasterBypassControlID = 0x62797061;

    // The type's process creator.
    static CEffectProcess* Create();

    CTemplateNoUIProcessRTAS();
    ~CTemplateNoUIProcessRTAS() override;

    IPlugInView* GetCustomView() override;

protected:
    void UpdateControlValue(std::int32_t control, double value) override;
    void RenderAudio(float** inputs, float** outputs, std::int32_t frames) override;

private:
    // The effect's host callback: automate, begin and end of an edit become
    // setting, touching and releasing control index + 1. Every call answers 0.
    static VstIntPtr hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                  float opt);

    std::unique_ptr<AudioEffect> effect;
    std::unique_ptr<CTemplateCustomUI> customUI;
};
