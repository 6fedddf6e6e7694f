#pragma once

#include "platform/rtas/CPlugInControl.h"
#include "platform/rtas/RTASPlugIn.h"

#include <vector>

// The library's side of one plug-in instance: its numbered controls and the
// master bypass among them, the "Complete Controls State" chunk that a host
// saves with its project, and the link to the host. A plug-in's process
// derives from it, applies control changes in UpdateControlValue and renders
// in RenderAudio.
class CEffectProcess : public IEffectProcess {
public:
    // The chunk of every control's value, 'ctst'.
    static constexpr RTASCode kControlsStateChunk = 0x63747374;
    static const char* const kControlsStateChunkName;

    CEffectProcess();
    virtual ~CEffectProcess();

    // The type connects each new process to its host before handing it out.
    void Connect(IProcessHost* host, double sampleRate, std::int32_t inputChannels, std::int32_t outputChannels);

    void Destroy() override;
    double GetSampleRate() override { return sampleRate; }
    std::int32_t GetNumInputChannels() override { return inputChannels; }
    std::int32_t GetNumOutputChannels() override { return outputChannels; }

    std::int32_t GetNumControls() override;
    bool GetControlInfo(std::int32_t control, RTASControlInfo* info) override;
    double GetControlValue(std::int32_t control) override;
    void SetControlValue(std::int32_t control, double value) override;
    std::int32_t GetMasterBypassControl() override { return masterBypassControl; }

    void Render(float** inputs, float** outputs, std::int32_t frames) override;

    std::int32_t GetNumChunks() override { return 1; }
    RTASCode GetChunkID(std::int32_t index) override;
    const char* GetChunkName(RTASCode chunk) override;
    std::int32_t GetChunkSize(RTASCode chunk) override;
    bool GetChunk(RTASCode chunk, void* data, std::int32_t size) override;
    bool SetChunk(RTASCode chunk, const void* data, std::int32_t size) override;

protected:
    // The new control's number is the count of controls with it.
    std::int32_t AddControl(const CPlugInControl& control);
    void DefineMasterBypassControlIndex(std::int32_t control);
    bool IsMasterBypassed() const;
    // Null outside 1..count.
    const CPlugInControl* GetControl(std::int32_t control) const;

    // The plug-in's own change of a control: stored, written to the host,
    // then applied as a host's change is.
    void SetControlFromPlugIn(std::int32_t control, double value);
    void TouchControl(std::int32_t control);
    void ReleaseControl(std::int32_t control);

    // A control has its new value, from whatever source; the plug-in applies it.
    virtual void UpdateControlValue(std::int32_t control, double value) = 0;
    virtual void RenderAudio(float** inputs, float** outputs, std::int32_t frames) = 0;

private:
    CEffectProcess(const CEffectProcess&) = delete;
    CEffectProcess& operator=(const CEffectProcess&) = delete;

    CPlugInControl* control(std::int32_t number);

    std::vector<CPlugInControl> controls;
    std::int32_t masterBypassControl;
    IProcessHost* host;
    double sampleRate;
    std::int32_t inputChannels;
    std::int32_t outputChannels;
};
