#pragma once

#include "platform/vst/AudioEffectX.h"
#include "plugin/EffectProgram.h"
#include "plugin/FactoryPrograms.h"
#include "plugin/Parameter.h"

#include "dsp/LWT.h"
#include "dsp/ParameterIndex.h"
#include "dsp/Relaxed.h"

#include <memory>

// The plug-in object: identity, capability answers, bypass and the audio path
// that mixes the inputs to one mono buffer of doubles, runs the amp chain on it
// and writes the result to every output.
//
// LOWTIDE_RTAS_BUILD compiles the RTAS bundle's variant: the RTAS adapter's
// own Master Bypass replaces setBypass, the work buffer follows the block
// length from the first block on, and two inputs are averaged.
class Effect : public AudioEffectX {
public:
    static constexpr VstInt32 kNumPrograms = kFactoryProgramCount;
#if LOWTIDE_RTAS_BUILD
    // None until the first block, which sizes it.
    static constexpr VstInt32 kInitialWorkBufferSize = 0;
    // Any change of block length reallocates; in the VST build the buffer only grows.
    static constexpr bool kWorkBufferOnlyGrows = false;
#else
    static constexpr VstInt32 kInitialWorkBufferSize = 1024;
    static constexpr bool kWorkBufferOnlyGrows = true;
#endif

    explicit Effect(audioMasterCallback audioMaster);
    ~Effect() override;

    void resume() override;
    void setSampleRate(float rate) override;
    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;

    void setParameter(VstInt32 index, float value) override;
    float getParameter(VstInt32 index) override;
    VstInt32 getProgram() override;
    void setProgram(VstInt32 program) override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    void getParameterLabel(VstInt32 index, char* label) override;
    void getParameterDisplay(VstInt32 index, char* text) override;
    void getParameterName(VstInt32 index, char* text) override;
    bool string2parameter(VstInt32 index, char* text) override;
    bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override;
#if !LOWTIDE_RTAS_BUILD
    bool setBypass(bool onOff) override;
#endif
    bool getEffectName(char* text) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    VstInt32 getVendorVersion() override;
    VstInt32 canDo(char* text) override;
    VstInt32 getPlugCategory() override;

    // Accumulating twin of processReplacing. No host reaches it: the AEffect's
    // accumulating entry stays the base's empty one.
    virtual void process(float** inputs, float** outputs, VstInt32 sampleFrames);

    VstInt32 getWorkBufferSize() const { return workBufferSize; }
#if !LOWTIDE_RTAS_BUILD
    bool isChainEnabled() const { return chainEnabled; }
#endif

private:
    // Reads the inputs into the work buffer: their plain sum, or in the RTAS
    // variant their mean. Returns false when the buffer could not be made
    // long enough.
    bool mixToMono(float** inputs, VstInt32 sampleFrames, bool growOnly);
    void runChain(VstInt32 sampleFrames);
    // The chain's stored setting of an index, as its display text shows it.
    double chainSetting(VstInt32 index);

    char vendor[kVstMaxVendorStrLen];
    char product[kVstMaxProductStrLen];
    char effectName[kVstMaxEffectNameLen];
    VstInt32 vendorVersion;
    Parameter params[kNumParams];
    EffectProgram programs[kNumPrograms];
    // Owned, so that a failure later in construction cannot leak it.
    std::unique_ptr<double[]> workBuffer;
    VstInt32 workBufferSize;
    LWT amp;
#if !LOWTIDE_RTAS_BUILD
    // Switched by the host's bypass while the audio thread reads it.
    Relaxed<bool> chainEnabled;
#endif
};
