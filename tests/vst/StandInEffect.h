/*
 * Fakes the plug-in side of a VST effect, so that a test can see what a caller sent and choose
 * what it gets back. The AEffect carries plain function pointers, and each of them finds its
 * instance again through the object field. A dispatcher call is recorded first and then answered
 * from the public members, which a test sets beforehand and reads afterwards. Parameters and
 * processing have entries of their own and leave nothing in seen.
 */
#pragma once

#include "platform/vst/AEffect.h"

#include <cstring>
#include <string>
#include <vector>

// An effect of known answers that notes every dispatcher call it receives,
// for driving the host side of the VST layer without a plug-in.
class StandInEffect {
public:
    struct Seen {
        VstInt32 opcode;
        VstInt32 index;
        VstIntPtr value;
        float opt;
        void* ptr;
        std::string text;  // what ptr held on arrival, for opcodes that pass a text
    };

    StandInEffect()
    {
        // Zeroing leaves the user pointer null, which the host tests need for an effect that no
        // host has claimed yet.
        std::memset(&effect, 0, sizeof effect);
        effect.magic = kEffectMagic;
        effect.dispatcher = dispatch;
        effect.setParameter = setParameter;
        effect.getParameter = getParameter;
        effect.processReplacing = processReplacing;
        effect.numPrograms = 4;
        effect.numParams = 3;
        // of() comes back through this address, so the object has to stay where it was built; a
        // copy would still lead to the first one.
        effect.object = this;
    }

    static StandInEffect& of(AEffect* e) { return *static_cast<StandInEffect*>(e->object); }

    AEffect effect;
    std::vector<Seen> seen;
    VstIntPtr answer = 0;     // what the dispatcher returns
    std::string reply;        // written into ptr by the text getters
    bool indexedNames = true;
    int program = 0;
    ERect rect{0, 0, 182, 517};
    float parameters[3] = {};
    int processed = -1;
    audioMasterCallback host = nullptr;  // called back with audioMasterIdle on effEditIdle

private:
    static bool passesText(VstInt32 opcode)
    {
        return opcode == effString2Parameter || opcode == effCanDo || opcode == effSetProgramName;
    }
    static bool takesText(VstInt32 opcode)
    {
        switch (opcode) {
        case effGetParamLabel:
        case effGetParamDisplay:
        case effGetParamName:
        case effGetEffectName:
        case effGetVendorString:
        case effGetProductString:
            return true;
        default:
            return false;
        }
    }

    static VstIntPtr dispatch(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
    {
        StandInEffect& self = of(e);
        // The text is copied now because the caller's buffer may be gone by the time a test looks
        // at the record.
        self.seen.push_back({opcode, index, value, opt, ptr,
                             passesText(opcode) && ptr ? static_cast<const char*>(ptr) : ""});
        if (takesText(opcode) && ptr)
            std::strcpy(static_cast<char*>(ptr), self.reply.c_str());
        switch (opcode) {
        case effSetProgram:
            self.program = static_cast<int>(value);
            return 0;
        case effGetProgram:
            return self.program;
        // Built from program rather than reply, so the text shows which program was current when
        // it was read.
        case effGetProgramName:
            std::strcpy(static_cast<char*>(ptr), ("program " + std::to_string(self.program)).c_str());
            return 0;
        case effGetProgramNameIndexed:
            // Returning 0 with ptr unwritten sends the caller looking for another way to the name.
            if (!self.indexedNames)
                return 0;
            std::strcpy(static_cast<char*>(ptr), ("indexed " + std::to_string(index)).c_str());
            return 1;
        // The caller passes the address of an ERect pointer, which is aimed at rect, or at null
        // when answer is 0.
        case effEditGetRect:
            *static_cast<ERect**>(ptr) = self.answer ? &self.rect : nullptr;
            return self.answer;
        case effEditIdle:
            return self.host ? self.host(e, audioMasterIdle, 0, 0, nullptr, 0.0f) : 0;
        default:
            return self.answer;
        }
    }
    static void setParameter(AEffect* e, VstInt32 index, float value) { of(e).parameters[index] = value; }
    static float getParameter(AEffect* e, VstInt32 index) { return of(e).parameters[index]; }
    static void processReplacing(AEffect* e, float**, float**, VstInt32 n) { of(e).processed = n; }
};
