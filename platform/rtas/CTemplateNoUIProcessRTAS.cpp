/*
 * Runs a VST effect behind the RTAS process interface. The constructor turns parameters into
 * controls; host changes then reach the effect through UpdateControlValue, and the effect's own
 * come in through hostCallback. Audio goes to processReplacing, or is copied straight through
 * while master bypass is on.
 */
#include "platform/rtas/CTemplateNoUIProcessRTAS.h"

#include "platform/rtas/CTemplateCustomUI.h"
#include "platform/vst/AudioEffect.h"

#include <cstring>
#include <new>

CEffectProcess* CTemplateNoUIProcessRTAS::Create()
{
    return new CTemplateNoUIProcessRTAS;
}

CTemplateNoUIProcessRTAS::CTemplateNoUIProcessRTAS()
    : effect(createEffectInstance(hostCallback))
{
    if (!effect)
        throw std::bad_alloc();
    AEffect* aeffect = effect->getAeffect();
    // Lets hostCallback find this process; calls the effect makes before this are answered 0
    // there.
    aeffect->user = this;

    for (VstInt32 i = 0; i < aeffect->numParams; ++i) {
        char name[64];
        std::memset(name, 0, sizeof name);
        aeffect->dispatcher(aeffect, effGetParamName, i, 0, name, 0.0f);
        name[sizeof name - 1] = 0;
        const double value = aeffect->getParameter(aeffect, i);
        // Added in parameter order, so parameter i becomes control i + 1. UpdateControlValue and
        // hostCallback rely on this, so no control may be added ahead of these.
        AddControl(CPlugInControl::Linear(kParameterControlBase + i, name, 0.0, 1.0, value, true));
    }
    // With 8 parameters the bypass is control 9.
    const std::int32_t bypass = AddControl(CPlugInControl::OnOff(kMasterBypassControlID, "Master Bypass", false, true));
    DefineMasterBypassControlIndex(bypass);
}

CTemplateNoUIProcessRTAS::~CTemplateNoUIProcessRTAS()
{
    // The view first, while the editor it holds still exists; the effect is
    // deleted directly, without a close opcode.
    customUI.reset();
    effect.reset();
}

IPlugInView* CTemplateNoUIProcessRTAS::GetCustomView()
{
    // Made on the first request and kept; if allocation fails the result is null and the next
    // request tries again.
    if (!customUI)
        customUI.reset(new (std::nothrow) CTemplateCustomUI(effect.get()));
    return customUI.get();
}

void CTemplateNoUIProcessRTAS::UpdateControlValue(std::int32_t number, double value)
{
    // Bypass has no parameter behind it; its value is already stored, and RenderAudio reads it
    // there.
    if (number == GetMasterBypassControl())
        return;
    const CPlugInControl* c = GetControl(number);
    if (!c)
        return;
    effect->setParameter(number - 1, c->IsLinear() ? static_cast<float>(value) : 0.0f);
}

void CTemplateNoUIProcessRTAS::RenderAudio(float** inputs, float** outputs, std::int32_t frames)
{
    if (IsMasterBypassed()) {
        const std::int32_t channels =
            GetNumInputChannels() < GetNumOutputChannels() ? GetNumInputChannels() : GetNumOutputChannels();
        // Copies only channels present on both sides. The frames test keeps a negative count from
        // becoming a huge size, and memmove allows input and output to share a buffer.
        for (std::int32_t c = 0; c < channels && frames > 0; ++c)
            std::memmove(outputs[c], inputs[c], sizeof(float) * static_cast<std::size_t>(frames));
        return;
    }
    // The stem has one channel; the effect's second entries stay empty.
    float* in[2] = {inputs[0], nullptr};
    float* out[2] = {outputs[0], nullptr};
    effect->processReplacing(in, out, frames);
}

VstIntPtr CTemplateNoUIProcessRTAS::hostCallback(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr,
                                                 void*, float opt)
{
    if (!e || !e->user)
        return 0;
    CTemplateNoUIProcessRTAS* process = static_cast<CTemplateNoUIProcessRTAS*>(e->user);
    // Checked against the controls added so far, so an index without a control is ignored.
    if (index < 0 || index >= process->GetNumControls())
        return 0;
    const std::int32_t number = index + 1;
    switch (opcode) {
    case audioMasterAutomate:
        // Parameter 2 changes control 3: the host is told, then UpdateControlValue sets parameter
        // 2 on the effect again.
        process->SetControlFromPlugIn(number, opt);
        break;
    case audioMasterBeginEdit:
        process->TouchControl(number);
        break;
    case audioMasterEndEdit:
        process->ReleaseControl(number);
        break;
    default:
        break;
    }
    return 0;
}
