#include "plugin/Effect.h"

#include <cstring>
#include <new>

namespace {

void copyField(char* dest, const char* field, std::size_t width)
{
    std::memcpy(dest, field, width);
    dest[width] = 0;
}

void fillField(char* field, std::size_t width, const char* text)
{
    std::strncpy(field, text, width);
}

// The chain's master crossfade switch; hosts never see it.
constexpr int kChainMasterEnable = 21;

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
      workBuffer(new double[kInitialWorkBufferSize]),
      workBufferSize(kInitialWorkBufferSize),
      chainEnabled(false)
{
    fillField(vendor, sizeof vendor, "Morvik Engineering, PLLC");
    fillField(product, sizeof product, "Brelmont LWT");
    fillField(effectName, sizeof effectName, "Lowtide");
    setUniqueID(fourCharCode('K', 'R', 'V', 'Q'));
    vendorVersion = 1000;

    // Parameter records (value 0, label "amount", names) and the factory
    // programs are filled in here.

#if LOWTIDE_HAS_CHAIN
    amp.SetFs(static_cast<double>(sampleRate));
    amp.SetParameter(kChainMasterEnable, 1.0);
#endif

    chainEnabled = true;

    setNumInputs(2);
    setNumOutputs(2);
    canProcessReplacing(true);
    canMono(true);

    // The editor is created here; its base constructor registers it through
    // setEditor, which raises the has-editor flag.

    // Program 0 reaches the chain here: curProgram = 0, then setParameter(i,
    // value i of program 0) for every parameter in index order.
    curProgram = 0;

    AudioEffectX::resume();
}

Effect::~Effect()
{
    delete[] workBuffer;
}

void Effect::resume()
{
    AudioEffectX::resume();
}

void Effect::setSampleRate(float rate)
{
#if LOWTIDE_HAS_CHAIN
    amp.SetFs(static_cast<double>(rate));
#endif
    sampleRate = rate;
}

bool Effect::setBypass(bool onOff)
{
    chainEnabled = !onOff;
    return true;
}

bool Effect::getEffectName(char* text)
{
    copyField(text, effectName, sizeof effectName);
    return true;
}

bool Effect::getVendorString(char* text)
{
    copyField(text, vendor, sizeof vendor);
    return true;
}

bool Effect::getProductString(char* text)
{
    copyField(text, product, sizeof product);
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
    if (growOnly ? workBufferSize < n : workBufferSize != n) {
        // Allocate before releasing, so a failed allocation leaves a usable buffer.
        double* grown = new (std::nothrow) double[n > 0 ? n : 1];
        if (!grown)
            return false;
        delete[] workBuffer;
        workBuffer = grown;
        workBufferSize = n;
    }

    const float* left = inputs ? inputs[0] : nullptr;
    const float* right = inputs ? inputs[1] : nullptr;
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
    if (!chainEnabled)
        return;
#if LOWTIDE_HAS_CHAIN
    amp.process(workBuffer, n);
#else
    (void)n;
#endif
}

void Effect::processReplacing(float** inputs, float** outputs, VstInt32 n)
{
    if (!outputs || !outputs[0])
        return;
    float* left = outputs[0];
    float* right = outputs[1];
    if (!mixToMono(inputs, n, true)) {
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
