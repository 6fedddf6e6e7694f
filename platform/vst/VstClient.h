#pragma once

#include "platform/vst/AEffect.h"

#include <string>

// Typed calls into a VST 2.4 effect through its AEffect alone, however the
// effect was obtained: from a shared object's entry point or from a factory
// in the same process. The client does not own the effect; close() ends it.
// Entries the effect leaves empty are skipped (a getter then answers 0).
class VstClient {
public:
    explicit VstClient(AEffect* effect = nullptr) : fx(effect) {}

    AEffect* effect() const { return fx; }
    explicit operator bool() const { return fx != nullptr; }

    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                       float opt = 0.0f) const;

    void open();
    // The effect deletes itself; the client forgets it.
    void close();
    void setSampleRate(float rate);
    void setBlockSize(VstInt32 frames);
    void resume();   // effMainsChanged(1)
    void suspend();  // effMainsChanged(0)
    void processReplacing(float** inputs, float** outputs, VstInt32 frames);

    float getParameter(VstInt32 index) const;
    void setParameter(VstInt32 index, float value);
    std::string parameterName(VstInt32 index) const;
    std::string parameterLabel(VstInt32 index) const;
    std::string parameterDisplay(VstInt32 index) const;
    bool string2parameter(VstInt32 index, const std::string& text);
    bool canBeAutomated(VstInt32 index) const;

    VstInt32 getProgram() const;
    void setProgram(VstInt32 program);
    std::string programName() const;  // the current program's
    void setProgramName(const std::string& name);
    // By index; an effect without indexed names is switched to the program
    // and back to read it.
    std::string programName(VstInt32 program);

    std::string effectName() const;
    std::string vendorString() const;
    std::string productString() const;
    VstInt32 vendorVersion() const;
    VstInt32 vstVersion() const;
    VstInt32 category() const;
    VstInt32 canDo(const std::string& capability) const;
    bool setBypass(bool bypass);

    // The editor: its rectangle (false when the effect gives none), opening
    // it in a window of the host's, idle and close.
    bool editorRect(ERect& rect) const;
    bool openEditor(void* window);
    void idleEditor();
    void closeEditor();

private:
    std::string text(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0) const;

    AEffect* fx;
};
