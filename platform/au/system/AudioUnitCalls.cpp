/*
 * Implements the host-side calls as thin wrappers that turn a C function call into a component
 * dispatch. Each wrapper pairs its selector with its arguments and hands both to one template,
 * which fills a parameter block and returns the status of the dispatch. No state is kept and no
 * argument is checked here, so null pointers and bad ids travel on as given.
 */
#include "platform/au/system/AUComponent.h"

namespace {

// Every call becomes one parameter block for the unit's component entry,
// the arguments in the call's order.
template <typename... Args>
OSStatus callUnit(AudioUnit unit, SInt16 selector, Args... args)
{
    // The block is sized at compile time from the argument count: none for AudioUnitInitialize,
    // five for AudioUnitRender. The unit goes to the constructor and is not counted. The block is
    // local, so it lasts only until the dispatch returns.
    ComponentCall<sizeof...(Args)> call(unit, selector);
    // The comma fold below runs left to right, so the first argument gets index 0; for
    // AudioUnitReset the scope is 0 and the element 1. With no arguments the fold is empty and
    // index goes unused, hence the attribute.
    [[maybe_unused]] int index = 0;
    (call.set(index++, args), ...);
    return CallComponentDispatch(call.block());
}

}  // namespace

OSStatus AudioUnitInitialize(AudioUnit inUnit)
{
    return callUnit(inUnit, kAudioUnitInitializeSelect);
}

OSStatus AudioUnitUninitialize(AudioUnit inUnit)
{
    return callUnit(inUnit, kAudioUnitUninitializeSelect);
}

OSStatus AudioUnitGetPropertyInfo(AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitScope inScope,
                                  AudioUnitElement inElement, UInt32* outDataSize, Boolean* outWritable)
{
    // The out pointers are passed as ordinary arguments, and results arrive through them. The
    // order must match what the unit's entry expects for this selector, as the compiler cannot
    // check it across the dispatch.
    return callUnit(inUnit, kAudioUnitGetPropertyInfoSelect, inID, inScope, inElement, outDataSize, outWritable);
}

OSStatus AudioUnitGetProperty(AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitScope inScope,
                              AudioUnitElement inElement, void* outData, UInt32* ioDataSize)
{
    return callUnit(inUnit, kAudioUnitGetPropertySelect, inID, inScope, inElement, outData, ioDataSize);
}

OSStatus AudioUnitSetProperty(AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitScope inScope,
                              AudioUnitElement inElement, const void* inData, UInt32 inDataSize)
{
    return callUnit(inUnit, kAudioUnitSetPropertySelect, inID, inScope, inElement, inData, inDataSize);
}

OSStatus AudioUnitAddPropertyListener(AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitPropertyListenerProc inProc,
                                      void* inProcUserData)
{
    return callUnit(inUnit, kAudioUnitAddPropertyListenerSelect, inID, inProc, inProcUserData);
}

OSStatus AudioUnitRemovePropertyListenerWithUserData(AudioUnit inUnit, AudioUnitPropertyID inID,
                                                     AudioUnitPropertyListenerProc inProc, void* inProcUserData)
{
    // Uses the selector that carries the user data, not kAudioUnitRemovePropertyListenerSelect, so
    // the unit receives the whole pair to match.
    return callUnit(inUnit, kAudioUnitRemovePropertyListenerWithUserDataSelect, inID, inProc, inProcUserData);
}

OSStatus AudioUnitGetParameter(AudioUnit inUnit, AudioUnitParameterID inID, AudioUnitScope inScope,
                               AudioUnitElement inElement, AudioUnitParameterValue* outValue)
{
    return callUnit(inUnit, kAudioUnitGetParameterSelect, inID, inScope, inElement, outValue);
}

OSStatus AudioUnitSetParameter(AudioUnit inUnit, AudioUnitParameterID inID, AudioUnitScope inScope,
                               AudioUnitElement inElement, AudioUnitParameterValue inValue,
                               UInt32 inBufferOffsetInFrames)
{
    // Template deduction keeps inValue a Float32; a C variadic call would have promoted it to
    // double.
    return callUnit(inUnit, kAudioUnitSetParameterSelect, inID, inScope, inElement, inValue, inBufferOffsetInFrames);
}

OSStatus AudioUnitScheduleParameters(AudioUnit inUnit, const AudioUnitParameterEvent* inParameterEvent,
                                     UInt32 inNumParamEvents)
{
    // Only the pointer and the count enter the block; the event records stay in the caller's
    // memory and must be valid during the call.
    return callUnit(inUnit, kAudioUnitScheduleParametersSelect, inParameterEvent, inNumParamEvents);
}

OSStatus AudioUnitRender(AudioUnit inUnit, AudioUnitRenderActionFlags* ioActionFlags,
                         const AudioTimeStamp* inTimeStamp, UInt32 inOutputBusNumber, UInt32 inNumberFrames,
                         AudioBufferList* ioData)
{
    return callUnit(inUnit, kAudioUnitRenderSelect, ioActionFlags, inTimeStamp, inOutputBusNumber, inNumberFrames, ioData);
}

OSStatus AudioUnitReset(AudioUnit inUnit, AudioUnitScope inScope, AudioUnitElement inElement)
{
    return callUnit(inUnit, kAudioUnitResetSelect, inScope, inElement);
}

OSStatus MusicDeviceMIDIEvent(AudioUnit inUnit, UInt32 inStatus, UInt32 inData1, UInt32 inData2,
                              UInt32 inOffsetSampleFrame)
{
    // Takes the same route as the other calls although its selector is numbered apart from theirs.
    return callUnit(inUnit, kMusicDeviceMIDIEventSelect, inStatus, inData1, inData2, inOffsetSampleFrame);
}
