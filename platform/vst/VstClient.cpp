/*
 * Wraps effect operations in typed calls that end in the AEffect's dispatcher or in one of its
 * other function pointers. Texts from the effect are read through a local buffer and returned as
 * strings, and texts for it are copied first, so that it gets writable memory. The client holds no
 * state but the AEffect pointer. Once close() has cleared it, further calls do nothing and answer
 * 0, false or an empty string.
 */
#include "platform/vst/VstClient.h"

namespace {

// Effects are asked to keep to their field widths; a generous, zeroed buffer
// with a forced terminator survives those that do not.
constexpr int kTextBuffer = 512;

}  // namespace

VstIntPtr VstClient::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) const
{
    return fx && fx->dispatcher ? fx->dispatcher(fx, opcode, index, value, ptr, opt) : 0;
}

std::string VstClient::text(VstInt32 opcode, VstInt32 index, VstIntPtr value) const
{
    // An effect that ignores the opcode leaves the zeros, so the result is an empty string.
    char buffer[kTextBuffer] = {};
    dispatch(opcode, index, value, buffer);
    buffer[kTextBuffer - 1] = 0;
    return buffer;
}

void VstClient::open()
{
    dispatch(effOpen);
}

void VstClient::close()
{
    // An AudioEffect has deleted itself by the time this returns, so fx must not be read after it.
    dispatch(effClose);
    fx = nullptr;
}

void VstClient::setSampleRate(float rate)
{
    dispatch(effSetSampleRate, 0, 0, nullptr, rate);
}

void VstClient::setBlockSize(VstInt32 frames)
{
    dispatch(effSetBlockSize, 0, frames);
}

void VstClient::resume()
{
    dispatch(effMainsChanged, 0, 1);
}

void VstClient::suspend()
{
    dispatch(effMainsChanged, 0, 0);
}

void VstClient::processReplacing(float** inputs, float** outputs, VstInt32 frames)
{
    if (fx && fx->processReplacing)
        fx->processReplacing(fx, inputs, outputs, frames);
}

float VstClient::getParameter(VstInt32 index) const
{
    return fx && fx->getParameter ? fx->getParameter(fx, index) : 0.0f;
}

void VstClient::setParameter(VstInt32 index, float value)
{
    if (fx && fx->setParameter)
        fx->setParameter(fx, index, value);
}

std::string VstClient::parameterName(VstInt32 index) const
{
    return text(effGetParamName, index);
}

std::string VstClient::parameterLabel(VstInt32 index) const
{
    return text(effGetParamLabel, index);
}

std::string VstClient::parameterDisplay(VstInt32 index) const
{
    return text(effGetParamDisplay, index);
}

bool VstClient::string2parameter(VstInt32 index, const std::string& typed)
{
    std::string copy = typed;  // the dispatcher takes a writable text
    return dispatch(effString2Parameter, index, 0, &copy[0]) != 0;
}

bool VstClient::canBeAutomated(VstInt32 index) const
{
    return dispatch(effCanBeAutomated, index) != 0;
}

VstInt32 VstClient::getProgram() const
{
    return static_cast<VstInt32>(dispatch(effGetProgram));
}

void VstClient::setProgram(VstInt32 program)
{
    dispatch(effSetProgram, 0, program);
}

std::string VstClient::programName() const
{
    return text(effGetProgramName);
}

void VstClient::setProgramName(const std::string& name)
{
    // For an empty name &copy[0] points at the terminator and isn't null, so an AudioEffect still
    // acts on the call; it drops this opcode when the pointer is null.
    std::string copy = name;
    dispatch(effSetProgramName, 0, 0, &copy[0]);
}

std::string VstClient::programName(VstInt32 program)
{
    char buffer[kTextBuffer] = {};
    // The program goes in the index; the value is a category, ignored by 2.4 effects.
    if (dispatch(effGetProgramNameIndexed, program, 0, buffer)) {
        buffer[kTextBuffer - 1] = 0;
        return buffer;
    }
    // Reached when the indexed query answers 0. With program 2 current and 5 asked for, this
    // selects 5, reads its name and selects 2 again. The index has to be in range: AudioEffect
    // ignores a selection outside it, and the name read would be that of program 2.
    const VstInt32 current = getProgram();
    setProgram(program);
    std::string name = programName();
    setProgram(current);
    return name;
}

std::string VstClient::effectName() const
{
    return text(effGetEffectName);
}

std::string VstClient::vendorString() const
{
    return text(effGetVendorString);
}

std::string VstClient::productString() const
{
    return text(effGetProductString);
}

VstInt32 VstClient::vendorVersion() const
{
    return static_cast<VstInt32>(dispatch(effGetVendorVersion));
}

VstInt32 VstClient::vstVersion() const
{
    return static_cast<VstInt32>(dispatch(effGetVstVersion));
}

VstInt32 VstClient::category() const
{
    return static_cast<VstInt32>(dispatch(effGetPlugCategory));
}

VstInt32 VstClient::canDo(const std::string& capability) const
{
    std::string copy = capability;
    return static_cast<VstInt32>(dispatch(effCanDo, 0, 0, &copy[0]));
}

bool VstClient::setBypass(bool bypass)
{
    return dispatch(effSetBypass, 0, bypass ? 1 : 0) != 0;
}

bool VstClient::editorRect(ERect& rect) const
{
    ERect* given = nullptr;
    // The base AEffEditor::getRect answers false and a null pointer; either one is enough to fail
    // here, and rect then keeps its old contents.
    if (!dispatch(effEditGetRect, 0, 0, &given) || !given)
        return false;
    // Copied, so the caller doesn't depend on how long the effect keeps its record.
    rect = *given;
    return true;
}

bool VstClient::openEditor(void* window)
{
    // The base AEffEditor::open keeps the window yet answers false, so a derived editor has to
    // return true for this to report success.
    return dispatch(effEditOpen, 0, 0, window) != 0;
}

void VstClient::idleEditor()
{
    dispatch(effEditIdle);
}

void VstClient::closeEditor()
{
    dispatch(effEditClose);
}
