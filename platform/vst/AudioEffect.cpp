/*
 * Turns a host's plain function calls into virtual calls on a plug-in object, and sends the
 * object's requests back to the host. The constructor fills the embedded AEffect with the free
 * functions below and a pointer to the object. Calls find the object through that pointer, and
 * opcodes go on to dispatcher(), which picks the operation. The flags start at 0, so a derived
 * class announces its abilities through the setters. effClose ends the object, and the AEffect
 * goes with it.
 */
#include "platform/vst/AudioEffect.h"

#include "platform/vst/AEffEditor.h"

#include <cstdio>
#include <cstring>

namespace {

AudioEffect* objectOf(AEffect* e)
{
    return e ? static_cast<AudioEffect*>(e->object) : nullptr;
}

VstIntPtr dispatchEffectClass(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                              float opt)
{
    AudioEffect* effect = objectOf(e);
    if (!effect)
        return 0;
    // dispatcher() runs close() first, while the derived object is still whole. The AEffect is a
    // member of that object, so after the delete e dangles: nothing here may read it, and the host
    // must drop its pointer.
    if (opcode == effClose) {
        effect->dispatcher(opcode, index, value, ptr, opt);
        delete effect;
        return 1;
    }
    return effect->dispatcher(opcode, index, value, ptr, opt);
}

// The accumulating entry is deprecated; a host that still calls it gets its
// buffers back untouched.
void processClass(AEffect*, float**, float**, VstInt32) {}

void processReplacingClass(AEffect* e, float** inputs, float** outputs, VstInt32 sampleFrames)
{
    if (AudioEffect* effect = objectOf(e))
        effect->processReplacing(inputs, outputs, sampleFrames);
}

void processDoubleReplacingClass(AEffect* e, double** inputs, double** outputs, VstInt32 sampleFrames)
{
    if (AudioEffect* effect = objectOf(e))
        effect->processDoubleReplacing(inputs, outputs, sampleFrames);
}

void setParameterClass(AEffect* e, VstInt32 index, float value)
{
    if (AudioEffect* effect = objectOf(e))
        effect->setParameter(index, value);
}

float getParameterClass(AEffect* e, VstInt32 index)
{
    AudioEffect* effect = objectOf(e);
    return effect ? effect->getParameter(index) : 0.0f;
}

// Opcodes that write into or read from the host's pointer.
bool needsPointer(VstInt32 opcode)
{
    switch (opcode) {
    case effSetProgramName:
    case effGetProgramName:
    case effGetParamLabel:
    case effGetParamDisplay:
    case effGetParamName:
    case effEditGetRect:
        return true;
    default:
        return false;
    }
}

}  // namespace

AudioEffect::AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams)
    : audioMaster(audioMaster),
      editor(nullptr),
      sampleRate(44100.0f),
      blockSize(1024),
      numPrograms(numPrograms),
      numParams(numParams),
      curProgram(0)
{
    // Has to come first, as it would wipe the fields set below. It also leaves user, the reserved
    // fields and future at zero.
    std::memset(&cEffect, 0, sizeof(cEffect));
    cEffect.magic = kEffectMagic;
    cEffect.dispatcher = dispatchEffectClass;
    cEffect.process = processClass;
    cEffect.setParameter = setParameterClass;
    cEffect.getParameter = getParameterClass;
    // Kept twice: the host reads these, while dispatcher() checks effSetProgram against the
    // numPrograms member. A change to one has to reach the other.
    cEffect.numPrograms = numPrograms;
    cEffect.numParams = numParams;
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    cEffect.flags = 0;
    cEffect.ioRatio = 1.0f;
    cEffect.object = this;
    cEffect.uniqueID = fourCharCode('N', 'o', 'E', 'f');
    cEffect.version = 1;
    cEffect.processReplacing = processReplacingClass;
    cEffect.processDoubleReplacing = processDoubleReplacingClass;
}

AudioEffect::~AudioEffect()
{
    // The derived part of the effect is already gone. The editor's destructor still finds itself
    // in getEditor() and calls setEditor(nullptr), which works because this class's members
    // outlive the destructor body, but it must not use anything a derived effect held.
    delete editor;
}

VstIntPtr AudioEffect::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    // The operations behind these opcodes may then write without a check, as the base
    // getProgramName does with *name = 0. Other opcodes, such as effEditOpen, still pass a null
    // on.
    if (needsPointer(opcode) && !ptr)
        return 0;

    switch (opcode) {
    case effOpen:
        open();
        return 0;
    case effClose:
        close();
        return 0;
    case effSetProgram:
        // Tested whole: narrowed first, a 64-bit value such as 0xffffffff00000003
        // would pass as program 3.
        if (value >= 0 && value < numPrograms)
            setProgram(static_cast<VstInt32>(value));
        return 0;
    case effGetProgram:
        return getProgram();
    case effSetProgramName:
        setProgramName(static_cast<char*>(ptr));
        return 0;
    case effGetProgramName:
        getProgramName(static_cast<char*>(ptr));
        return 0;
    case effGetParamLabel:
        getParameterLabel(index, static_cast<char*>(ptr));
        return 0;
    case effGetParamDisplay:
        getParameterDisplay(index, static_cast<char*>(ptr));
        return 0;
    case effGetParamName:
        getParameterName(index, static_cast<char*>(ptr));
        return 0;
    case effSetSampleRate:
        setSampleRate(opt);
        return 0;
    case effSetBlockSize:
        setBlockSize(static_cast<VstInt32>(value));
        return 0;
    case effMainsChanged:
        if (value == 0)
            suspend();
        else
            resume();
        return 0;
    case effEditGetRect:
        if (editor)
            return editor->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
        return 0;
    case effEditOpen:
        if (editor)
            return editor->open(ptr) ? 1 : 0;
        return 0;
    case effEditClose:
        if (editor)
            editor->close();
        return 0;
    case effEditIdle:
        if (editor)
            editor->idle();
        return 0;
    case effGetChunk:
        return ptr ? getChunk(static_cast<void**>(ptr), index != 0) : 0;
    case effSetChunk:
        return setChunk(ptr, static_cast<VstInt32>(value), index != 0);
    default:
        return 0;
    }
}

void AudioEffect::setParameterAutomated(VstInt32 index, float value)
{
    // Applied before the host is told, so a host that reads the parameter back inside the callback
    // can see the new value.
    setParameter(index, value);
    callHost(audioMasterAutomate, index, 0, nullptr, value);
}

void AudioEffect::canProcessReplacing(bool state)
{
    if (state)
        cEffect.flags |= effFlagsCanReplacing;
    else
        cEffect.flags &= ~effFlagsCanReplacing;
}

void AudioEffect::canMono(bool state)
{
    if (state)
        cEffect.flags |= effFlagsCanMono;
    else
        cEffect.flags &= ~effFlagsCanMono;
}

void AudioEffect::programsAreChunks(bool state)
{
    if (state)
        cEffect.flags |= effFlagsProgramChunks;
    else
        cEffect.flags &= ~effFlagsProgramChunks;
}

// Changes only the pointer and the flag: a former editor isn't deleted here, and the destructor
// deletes just the one held at the end.
void AudioEffect::setEditor(AEffEditor* newEditor)
{
    editor = newEditor;
    if (editor)
        cEffect.flags |= effFlagsHasEditor;
    else
        cEffect.flags &= ~effFlagsHasEditor;
}

VstInt32 AudioEffect::getMasterVersion()
{
    // A host that answers 0, or no host callback at all, counts as version 1.
    VstInt32 version = static_cast<VstInt32>(callHost(audioMasterVersion));
    return version ? version : 1;
}

bool AudioEffect::beginEdit(VstInt32 index)
{
    return callHost(audioMasterBeginEdit, index) != 0;
}

bool AudioEffect::endEdit(VstInt32 index)
{
    return callHost(audioMasterEndEdit, index) != 0;
}

void AudioEffect::masterIdle()
{
    callHost(audioMasterIdle);
}

void AudioEffect::float2string(float value, char* text, VstInt32 maxLen)
{
    // text must have room for maxLen + 1 bytes; with maxLen 0 only the terminator is written.
    if (!text || maxLen < 0)
        return;
    const std::size_t width = static_cast<std::size_t>(maxLen);
    const double v = static_cast<double>(value);
    char buffer[64];
    // The buffer holds any float in full: the longest has a sign, 39 digits, a point and two
    // decimals, 43 characters in all.
    auto fits = [&](const char* format, int precision) {
        std::snprintf(buffer, sizeof buffer, format, precision, v);
        return std::strlen(buffer) <= width;
    };
    // Cutting the text short would show a number ten or a thousand times too
    // small: decimals go first, then the number takes the exponent form, with
    // room for a sign so that a value and its negative show the same digits.
    bool found = false;
    // With maxLen 8, 123456 fails as "123456.00" (9 characters) and fits as "123456.0".
    for (int decimals = 2; decimals >= 0 && !found; --decimals)
        found = fits("%.*f", decimals);
    // The 7 covers a sign, the first digit, the point and a four-character exponent. With maxLen 8
    // one decimal is left, so 400000000 becomes "4.0e+08" and its negative "-4.0e+08". At 7 or
    // less only the form without decimals, "4e+08", is tried.
    for (int digits = maxLen > 7 ? maxLen - 7 : 0; digits >= 0 && !found; --digits)
        found = fits("%.*e", digits);
    if (!found) {
        // No form fits: the field says so rather than show a wrong number.
        std::memset(text, '#', width);
        text[width] = 0;
        return;
    }
    std::memcpy(text, buffer, std::strlen(buffer) + 1);
}

VstIntPtr AudioEffect::callHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    return audioMaster ? audioMaster(&cEffect, opcode, index, value, ptr, opt) : 0;
}
