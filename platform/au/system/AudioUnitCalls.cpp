#include "platform/au/system/AUComponent.h"

// Every call becomes one parameter block for the unit's component entry.

OSStatus AudioUnitInitialize(AudioUnit inUnit)
{
    ComponentCall<0> call(inUnit, kAudioUnitInitializeSelect);
    return CallComponentDispatch(call.block());
}

OSStatus AudioUnitUninitialize(AudioUnit inUnit)
{
    ComponentCall<0> call(inUnit, kAudioUnitUninitializeSelect);
    return CallComponentDispatch(call.block());
}

OSStatus AudioUnitGetPropertyInfo(AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitScope inScope,
                                  AudioUnitElement inElement, UInt32* outDataSize, Boolean* outWritable)
{
    ComponentCall<5> call(inUnit, kAudioUnitGetPropertyInfoSelect);
    call.set(0, inID);
    call.set(1, inScope);
    call.set(2, inElement);
    call.set(3, outDataSize);
    call.set(4, outWritable);
    return CallComponentDispatch(call.block());
}

OSStatus AudioUnitGetProperty(AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitScope inScope,
                              AudioUnitElement inElement, void* outData, UInt32* ioDataSize)
{
    ComponentCall<5> call(inUnit, kAudioUnitGetPropertySelect);
    call.set(0, inID);
    call.set(1, inScope);
    call.set(2, inElement);
    call.set(3, outData);
    call.set(4, ioDataSize);
    return CallComponentDispatch(call.block());
}

OSStatus AudioUnitSetProperty(AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitScope inScope,
                              AudioUnitElement inElement, const void* inData, UInt32 inDataSize)
{
    ComponentCall<5> call(inUnit, kAudioUnitSetPropertySelect);
    call.set(0, inID);
    call.set(1, inScope);
    call.set(2, inElement);
    call.set(3, inData);
    call.set(4, inDataSize);
    return CallComponentDispatch(call.block());
}

OSStatus AudioUnitAddPropertyListener(AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitPropertyListenerProc inProc,
                                      void* inProcUserData)
{
    ComponentCall<3> call(inUnit, kAudioUnitAddPropertyListenerSelect);
    call.set(0, inID);
    call.set(1, inProc);
    call.set(2, inProcUserData);
    return CallComponentDispatch(call.block());
}

OSStatus AudioUnitRemovePropertyListenerWithUserData(AudioUnit inUnit, AudioUnitPropertyID inID,
                                                     AudioUnitPropertyListenerProc inProc, void* inProcUserData)
{
    ComponentCall<3> call(inUnit, kAudioUnitRemovePropertyListenerWithUserDataSelect);
    call.set(0, inID);
    call.set(1, inProc);
    call.set(2, inProcUserData);
    return CallComponentDispatch(call.block());
}

OSStatus AudioUnitGetParameter(AudioUnit inUnit, AudioUnitParameterID inID, AudioUnitScope inScope,
                               AudioUnitElement inElement, AudioUnitParameterValue* outValue)
{
    ComponentCall<4> call(inUnit, kAudioUnitGetParameterSelect);
    call.set(0, inID);
    call.set(1, inScope);
    call.set(2, inElement);
    call.set(3, outValue);
    return CallComponentDispatch(call.block());
}

OSStatus AudioUnitSetParameter(AudioUnit inUnit, AudioUnitParameterID inID, AudioUnitScope inScope,
                               AudioUnitElement inElement, AudioUnitParameterValue inValue,
                               UInt32 inBufferOffsetInFrames)
{
    ComponentCall<5> call(inUnit, kAudioUnitSetParameterSelect);
    call.set(0, inID);
    call.set(1, inScope);
    call.set(2, inElement);
    call.set(3, inValue);
    call.set(4, inBufferOffsetInFrames);
    return CallComponentDispatch(call.block());
}

OSStatus AudioUnitScheduleParameters(AudioUnit inUnit, const AudioUnitParameterEvent* inParameterEvent,
                                     UInt32 inNumParamEvents)
{
    ComponentCall<2> call(inUnit, kAudioUnitScheduleParametersSelect);
    call.set(0, inParameterEvent);
    call.set(1, inNumParamEvents);
    return CallComponentDispatch(call.block());
}

OSStatus AudioUnitRender(AudioUnit inUnit, AudioUnitRenderActionFlags* ioActionFlags,
                         const AudioTimeStamp* inTimeStamp, UInt32 inOutputBusNumber, UInt32 inNumberFrames,
                         AudioBufferList* ioData)
{
    ComponentCall<5> call(inUnit, kAudioUnitRenderSelect);
    call.set(0, ioActionFlags);
    call.set(1, inTimeStamp);
    call.set(2, inOutputBusNumber);
    call.set(3, inNumberFrames);
    call.set(4, ioData);
    return CallComponentDispatch(call.block());
}

OSStatus AudioUnitReset(AudioUnit inUnit, AudioUnitScope inScope, AudioUnitElement inElement)
{
    ComponentCall<2> call(inUnit, kAudioUnitResetSelect);
    call.set(0, inScope);
    call.set(1, inElement);
    return CallComponentDispatch(call.block());
}

OSStatus MusicDeviceMIDIEvent(AudioUnit inUnit, UInt32 inStatus, UInt32 inData1, UInt32 inData2,
                              UInt32 inOffsetSampleFrame)
{
    ComponentCall<4> call(inUnit, kMusicDeviceMIDIEventSelect);
    call.set(0, inStatus);
    call.set(1, inData1);
    call.set(2, inData2);
    call.set(3, inOffsetSampleFrame);
    return CallComponentDispatch(call.block());
}
