/*
 * Keeps three records of each host parameter in step: the raw value in the current program, the
 * same value in params, and the chain's setting in its own units. setParameter is the path that
 * updates all three, and a program change replays a whole program through it. Audio takes one
 * route in both process methods: mixToMono fills workBuffer, runChain works on it in place, and
 * the result is copied or added to the outputs. Bypass skips only the middle step.
 */
#include "plugin/Effect.h"

#if LOWTIDE_WITH_EDITOR
#include "editor/EffectEditor.h"
#endif
#include "plugin/FactoryPrograms.h"
#include "plugin/FixedField.h"
#include "plugin/ParameterTable.h"

#include <cstring>
#include <new>

namespace {

// canDo compares these exactly, case included. A string that is not listed gets 0, the SDK's
// "don't know", rather than its -1 for "no".
const char* const kCanDo[] = {
    "plugAsChannelInsert", "plugAsSend", "1in1out", "1in2out", "2in1out", "2in2out", "bypass",
};

}  // namespace

AudioEffect* createEffectInstance(audioMasterCallback audioMaster)
{
    return new Effect(audioMaster);
}

Effect::Effect(audioMasterCallback audioMaster)
    : AudioEffectX(audioMaster, kNumPrograms, kNumParams),
      vendor(),
      product(),
      effectName(),
      vendorVersion(0),
      workBuffer(kInitialWorkBufferSize > 0 ? new double[kInitialWorkBufferSize] : nullptr),
      workBufferSize(kInitialWorkBufferSize)
#if !LOWTIDE_RTAS_BUILD
      ,
      chainEnabled(false)
#endif
{
    setFixedField(vendor, "Morvik Engineering, PLLC", sizeof vendor);
    setFixedField(product, "Brelmont LWT", sizeof product);
    setFixedField(effectName, "Lowtide", sizeof effectName);
    setUniqueID(fourCharCode('K', 'R', 'V', 'Q'));
    vendorVersion = 1000;

    for (VstInt32 i = 0; i < kNumParams; ++i) {
        params[i].setValue(0.0f);
        params[i].setLabel(parameterLabel(i));
    }
    for (VstInt32 i = 0; i < kNumParams; ++i)
        params[i].setName(parameterName(i));
    loadFactoryPrograms(programs);

    amp.SetFs(static_cast<double>(sampleRate));
    // The chain's master crossfade switch; hosts never see it.
    amp.SetParameter(kMasterEnableParam, 1.0);

#if !LOWTIDE_RTAS_BUILD
    chainEnabled = true;
#endif

    setNumInputs(2);
    setNumOutputs(2);
    canProcessReplacing(true);
    canMono(true);

#if LOWTIDE_WITH_EDITOR
    // Its base constructor registers it through setEditor, which raises the
    // has-editor flag; the base destructor deletes it.
    new EffectEditor(this);
#endif

    // Pushes the first program through setParameter, so that params and the chain leave their
    // starting values. The index has to be set first because setParameter writes into
    // programs[curProgram].
    curProgram = 0;
    for (VstInt32 i = 0; i < kNumParams; ++i)
        setParameter(i, programs[0].getValue(i));

    AudioEffectX::resume();
}

Effect::~Effect()
{
    workBuffer.reset();
}

void Effect::resume()
{
    AudioEffectX::resume();
}

void Effect::setSampleRate(float rate)
{
    amp.SetFs(static_cast<double>(rate));
    sampleRate = rate;
}

// The program and params keep the value as the host sent it, without clamping; only the chain gets
// the converted one. An index outside the table stores nothing, yet an editor build still passes
// it on to the editor.
void Effect::setParameter(VstInt32 index, float value)
{
    if (isHostParameter(index)) {
        programs[curProgram].setValue(index, value);
        params[index].setValue(value);
        amp.SetParameter(index, toChainValue(index, value));
    }
#if LOWTIDE_WITH_EDITOR
    // Last, on the caller's thread: the editor re-reads the value through getParameter.
    if (editor)
        static_cast<EffectEditor*>(editor)->setParameter(index, value);
#endif
}

float Effect::getParameter(VstInt32 index)
{
    // Answers with the last value stored, not with the chain's setting, so a host reads back what
    // it wrote. The clip LED below is the exception: it is read live from the chain.
    if (isHostParameter(index))
        return params[index].getValue();
    if (index == kClipLedParam)
        return static_cast<float>(amp.GetParameter(kClipLedParam));
    return 0.0f;
}

double Effect::chainSetting(VstInt32 index)
{
    return amp.GetParameter(index);
}

VstInt32 Effect::getProgram()
{
    return curProgram;
}

void Effect::setProgram(VstInt32 program)
{
    if (program < 0 || program >= kNumPrograms)
        return;
    // Must precede the loop: setParameter stores into programs[curProgram], so with the old index
    // still in place the new program's values would overwrite the program being left.
    curProgram = program;
    // Writes each value back into the same program on its way to the chain.
    for (VstInt32 i = 0; i < kNumParams; ++i)
        setParameter(i, programs[program].getValue(i));
}

void Effect::setProgramName(char* name)
{
    programs[curProgram].setName(name);
}

void Effect::getProgramName(char* name)
{
    programs[curProgram].getName(name);
}

void Effect::getParameterLabel(VstInt32 index, char* label)
{
    // An index outside the table leaves the caller's text as it was; getParameterName does the
    // same.
    if (isHostParameter(index))
        params[index].getLabel(label);
}

void Effect::getParameterDisplay(VstInt32 index, char* text)
{
    const ParameterDisplay display = parameterDisplay(index, chainSetting(index));
    // The field is padded to its full width, so text must hold kVstMaxParamStrLen + 1 bytes. The
    // extra byte matters: with the SDK's limit of 8, "disabled" fills eight and the ninth ends it.
    if (display.word)
        setFixedField(text, display.word, kVstMaxParamStrLen + 1);
    else
        float2string(display.number, text, kVstMaxParamStrLen);
}

void Effect::getParameterName(VstInt32 index, char* text)
{
    if (isHostParameter(index))
        params[index].getName(text);
}

bool Effect::string2parameter(VstInt32 index, char* text)
{
    float value = 0.0f;
    // Also guards the two writes below: an index outside the table is refused here, so
    // params[index] stays within the array.
    if (!parseParameterText(index, text, value))
        return false;
    // Stored only: the chain, the display and the editor follow at the next
    // setParameter of this index or the next program change.
    params[index].setValue(value);
    programs[curProgram].setValue(index, value);
    return true;
}

bool Effect::getProgramNameIndexed(VstInt32, VstInt32 index, char* text)
{
    if (index < 0 || index >= kNumPrograms)
        return false;
    programs[index].getName(text);
    return true;
}

#if !LOWTIDE_RTAS_BUILD
bool Effect::setBypass(bool onOff)
{
    // Bypass does not pass the stereo input through: the mix to mono still runs. Inputs of 0.5 and
    // 0.25 come out as 0.75 on both channels.
    chainEnabled = !onOff;
    return true;
}
#endif

bool Effect::getEffectName(char* text)
{
    getFixedField(effectName, text, sizeof effectName);
    return true;
}

bool Effect::getVendorString(char* text)
{
    getFixedField(vendor, text, sizeof vendor);
    return true;
}

bool Effect::getProductString(char* text)
{
    getFixedField(product, text, sizeof product);
    return true;
}

VstInt32 Effect::getVendorVersion()
{
    return vendorVersion;
}

VstInt32 Effect::canDo(char* text)
{
    if (!text)
        return 0;
    for (const char* capability : kCanDo)
        if (std::strcmp(text, capability) == 0)
            return 1;
    return 0;
}

VstInt32 Effect::getPlugCategory()
{
    return kPlugCategEffect;
}

bool Effect::mixToMono(float** inputs, VstInt32 n, bool growOnly)
{
    if (n < 0)
        return false;
    // Starting from 1024 with growOnly set, a block of 512 keeps the buffer and one of 2048
    // replaces it; without growOnly both reallocate. Old samples need no copying, since the first
    // n are rewritten below.
    if (growOnly ? workBufferSize < n : workBufferSize != n) {
        // Allocate before releasing, so a failed allocation leaves a usable buffer.
        double* grown = new (std::nothrow) double[n > 0 ? n : 1];
        if (!grown)
            return false;
        workBuffer.reset(grown);
        workBufferSize = n;
    }

    // A null array or a null channel counts as silence. An array that is given must have two
    // entries, because both are read.
    const float* left = inputs ? inputs[0] : nullptr;
    const float* right = inputs ? inputs[1] : nullptr;
#if LOWTIDE_RTAS_BUILD
    // Inputs of 0.5 and 0.25 give 0.375 here, against 0.75 from the plain sum below. A missing
    // right input skips this branch, so a lone left channel is not halved.
    if (right) {
        // The two floats are added in single precision before the sum is
        // widened and halved.
        for (VstInt32 k = 0; k < n; ++k)
            workBuffer[k] = static_cast<double>((left ? left[k] : 0.0f) + right[k]) * 0.5;
        return true;
    }
#endif
    if (left)
        for (VstInt32 k = 0; k < n; ++k)
            workBuffer[k] = static_cast<double>(left[k]);
    else
        for (VstInt32 k = 0; k < n; ++k)
            workBuffer[k] = 0.0;
    if (right)
        for (VstInt32 k = 0; k < n; ++k)
            workBuffer[k] += static_cast<double>(right[k]);
    return true;
}

void Effect::runChain(VstInt32 n)
{
#if !LOWTIDE_RTAS_BUILD
    if (!chainEnabled)
        return;
#endif
    amp.process(workBuffer.get(), n);
}

void Effect::processReplacing(float** inputs, float** outputs, VstInt32 n)
{
    // Without a left output nothing is written, not even to a right one.
    if (!outputs || !outputs[0])
        return;
    float* left = outputs[0];
    float* right = outputs[1];
    // The inputs are read completely before the first output sample is written, so the host may
    // pass the same buffers for both.
    if (!mixToMono(inputs, n, kWorkBufferOnlyGrows)) {
        // No buffer for this block: silence rather than stale or unprocessed audio.
        for (VstInt32 k = 0; k < n; ++k)
            left[k] = 0.0f;
        if (right)
            for (VstInt32 k = 0; k < n; ++k)
                right[k] = 0.0f;
        return;
    }

    runChain(n);

    for (VstInt32 k = 0; k < n; ++k)
        left[k] = static_cast<float>(workBuffer[k]);
    if (right)
        for (VstInt32 k = 0; k < n; ++k)
            right[k] = left[k];
}

void Effect::process(float** inputs, float** outputs, VstInt32 n)
{
    if (!outputs || !outputs[0])
        return;
    // Asks for an exact fit even where processReplacing only grows the buffer, so a short block
    // here shrinks it and a longer one there allocates again. On failure the outputs stay as they
    // are, which equals adding silence.
    if (!mixToMono(inputs, n, false))
        return;

    runChain(n);

    float* left = outputs[0];
    float* right = outputs[1];
    for (VstInt32 k = 0; k < n; ++k)
        left[k] += static_cast<float>(workBuffer[k]);
    if (right)
        for (VstInt32 k = 0; k < n; ++k)
            right[k] += static_cast<float>(workBuffer[k]);
}
