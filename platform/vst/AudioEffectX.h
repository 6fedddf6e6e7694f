/*
 * Gives a plug-in a wider set of virtual methods to override, with defaults that mostly decline: a
 * plug-in that overrides none reports no names, an unknown category and no capabilities. Two
 * defaults answer more: parameters count as automatable, and the version is 2400.
 */
#pragma once

#include "platform/vst/AudioEffect.h"

// The VST 2.x extensions on top of AudioEffect: names, capabilities, bypass,
// categories and the extended dispatcher opcodes.
class AudioEffectX : public AudioEffect {
public:
    AudioEffectX(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams);

    VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) override;

    void resume() override;

    virtual VstInt32 processEvents(VstEvents*) { return 0; }
    virtual bool canParameterBeAutomated(VstInt32) { return true; }
    virtual bool string2parameter(VstInt32, char*) { return false; }
    virtual bool getProgramNameIndexed(VstInt32, VstInt32, char*) { return false; }
    virtual VstInt32 getPlugCategory() { return kPlugCategUnknown; }
    virtual bool setBypass(bool) { return false; }
    virtual bool getEffectName(char*) { return false; }
    virtual bool getVendorString(char*) { return false; }
    virtual bool getProductString(char*) { return false; }
    virtual VstInt32 getVendorVersion() { return 0; }
    // resume() passes a capability's name here and asks for MIDI events only when the answer is 1.
    virtual VstInt32 canDo(char*) { return 0; }
    virtual VstInt32 getVstVersion() { return 2400; }

    virtual bool wantEvents(VstInt32 filter = 1);
};
