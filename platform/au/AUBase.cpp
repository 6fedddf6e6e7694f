/*
 * Answers a host's Audio Unit component calls: each selector is unpacked, checked and passed to a
 * method that works on three scopes of elements, global, input and output. Property calls first
 * ask DispatchGetPropertyInfo whether the property exists, how large it is and whether it is
 * writable; the get and set dispatchers rely on that check having passed. CreateElements must have
 * filled the scopes before elements are looked up, and DoInitialize must succeed before DoRender
 * will run. Parameter events gather in one queue, which DoRender sorts for Render and empties
 * afterwards. Saved state is a property list whose binary part walks the same scopes, elements and
 * parameters.
 */
#include "platform/au/AUBase.h"

#include <algorithm>
#include <cstring>

namespace {

// The ceiling on scheduled values kept without allocating on the render thread.
constexpr std::size_t kScheduledCapacity = 512;

// SaveState writes the scopes in this order. RestoreState reads the scope number from the data
// instead, so it does not depend on the order.
constexpr AudioUnitScope kStateScopes[] = {kAudioUnitScope_Global, kAudioUnitScope_Input, kAudioUnitScope_Output};

// Host pointers arrive untyped and may not be aligned for T, so values cross that boundary through
// memcpy instead of a cast pointer. T has to be trivially copyable.
template <typename T>
void put(void* out, const T& value)
{
    std::memcpy(out, &value, sizeof value);
}

// The reverse of put. It also reinterprets bits between types of equal size: SaveState takes a
// UInt32 out of a Float32, and RestoreState does the opposite.
template <typename T>
T take(const void* in)
{
    T value;
    std::memcpy(&value, in, sizeof value);
    return value;
}

// Shifting makes the byte order independent of the machine. The float 1.0 has the bits 0x3F800000
// and is appended as 3F 80 00 00.
void appendBigEndian(std::vector<UInt8>& out, UInt32 v)
{
    out.push_back(static_cast<UInt8>(v >> 24));
    out.push_back(static_cast<UInt8>(v >> 16));
    out.push_back(static_cast<UInt8>(v >> 8));
    out.push_back(static_cast<UInt8>(v));
}

// Reads the state blob's big-endian words; every read is checked against its end.
class StateReader {
public:
    // The reader borrows the bytes, so their owner has to outlive it. RestoreState reads straight
    // from the CFData held by the host's dictionary.
    StateReader(const UInt8* bytes, std::size_t length) : at(bytes), end(bytes + length) {}
    bool read(UInt32& v)
    {
        // Comparing the distance to the end avoids forming a pointer beyond it. A short read
        // leaves both v and the position unchanged.
        if (end - at < 4)
            return false;
        v = (UInt32(at[0]) << 24) | (UInt32(at[1]) << 16) | (UInt32(at[2]) << 8) | UInt32(at[3]);
        at += 4;
        return true;
    }
    // Lets RestoreState test a stored count against the bytes that are left before it loops on
    // that count.
    std::size_t remaining() const { return static_cast<std::size_t>(end - at); }
    bool done() const { return at == end; }

private:
    const UInt8* at;
    const UInt8* end;
};

// The dictionary is created with the CFType callbacks and so retains the number. The local
// reference is released here, or it would leak.
void setNumber(CFMutableDictionaryRef dict, const char* key, SInt32 value)
{
    CFNumberRef number = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &value);
    CFDictionarySetValue(dict, CFStringMakeConstantString(key), number);
    CFRelease(number);
}

// Returns false for a missing key, for a value that is not a CFNumber, and for a number that does
// not convert to 32 bits without loss. The type check must come before the cast, because the
// dictionary comes from the host.
bool getNumber(CFDictionaryRef dict, const char* key, SInt32& value)
{
    CFTypeRef number = CFDictionaryGetValue(dict, CFStringMakeConstantString(key));
    return number && CFGetTypeID(number) == CFNumberGetTypeID()
           && CFNumberGetValue(static_cast<CFNumberRef>(number), kCFNumberSInt32Type, &value);
}

}  // namespace

// Only the element counts are recorded here; the scopes get their elements in CreateElements. The
// initial preset name is a constant string, which retain and release do not affect, so a later
// release needs no matching retain for it. The number -1 marks a preset that is not a factory one.
AUBase::AUBase(ComponentInstance instance, UInt32 numInputElements, UInt32 numOutputElements)
    : ComponentBase(instance),
      mNumInputElements(numInputElements),
      mNumOutputElements(numOutputElements),
      mCurrentPreset{-1, CFSTR("Untitled")}
{
    // Room is reserved up front so that ScheduleParameter can append without allocating. A ramp
    // takes two entries, so 512 entries hold 256 ramps; beyond the reserved size the vector grows
    // and allocates.
    mScheduled.reserve(kScheduledCapacity);
}

AUBase::~AUBase()
{
    CFRelease(mCurrentPreset.presetName);
}

// A repeated call does nothing. Elements are added in index order, so an element's number is its
// position in its scope, as GetElement and the saved state expect.
void AUBase::CreateElements()
{
    if (mElementsCreated)
        return;
    mGlobal.AddElement(std::unique_ptr<AUElement>(CreateElement(kAudioUnitScope_Global, 0)));
    for (UInt32 i = 0; i < mNumInputElements; ++i)
        mInput.AddElement(std::unique_ptr<AUElement>(CreateElement(kAudioUnitScope_Input, i)));
    for (UInt32 i = 0; i < mNumOutputElements; ++i)
        mOutput.AddElement(std::unique_ptr<AUElement>(CreateElement(kAudioUnitScope_Output, i)));
    mElementsCreated = true;
}

// The caller takes ownership of the returned element. GetInput and GetOutput downcast without a
// check, so an input element must be an AUInputElement and an output element an AUOutputElement.
AUElement* AUBase::CreateElement(AudioUnitScope scope, AudioUnitElement)
{
    switch (scope) {
    case kAudioUnitScope_Input:
        return new AUInputElement(*this);
    case kAudioUnitScope_Output:
        return new AUOutputElement(*this);
    default:
        return new AUElement(*this);
    }
}

// Any scope other than input or output yields the global one. Callers holding a scope number from
// outside must therefore reject values above kAudioUnitScope_Output first, or a bad scope would
// silently act on global elements.
AUScope& AUBase::GetScope(AudioUnitScope scope)
{
    return scope == kAudioUnitScope_Input ? mInput : scope == kAudioUnitScope_Output ? mOutput : mGlobal;
}

// Gives null for a scope beyond the three kept here. RestoreState and SetScheduledValue depend on
// that to skip targets that do not exist.
AUElement* AUBase::GetElement(AudioUnitScope scope, AudioUnitElement element)
{
    if (scope > kAudioUnitScope_Output)
        return nullptr;
    return GetScope(scope).GetElement(element);
}

AUInputElement* AUBase::GetInput(AudioUnitElement element)
{
    return static_cast<AUInputElement*>(mInput.GetElement(element));
}

AUOutputElement* AUBase::GetOutput(AudioUnitElement element)
{
    return static_cast<AUOutputElement*>(mOutput.GetElement(element));
}

// The global scope has no stream format, so it gives null just as an absent element does.
AUIOElement* AUBase::GetIOElement(AudioUnitScope scope, AudioUnitElement element)
{
    if (scope == kAudioUnitScope_Input)
        return GetInput(element);
    if (scope == kAudioUnitScope_Output)
        return GetOutput(element);
    return nullptr;
}

// Separates the two failures for the host: a scope out of range gives InvalidScope, a missing
// element in a valid scope gives InvalidElement. On any error out is null.
OSStatus AUBase::GetScopeAndElement(AudioUnitScope scope, AudioUnitElement element, AUElement*& out)
{
    out = nullptr;
    if (scope > kAudioUnitScope_Output)
        return kAudioUnitErr_InvalidScope;
    out = GetScope(scope).GetElement(element);
    return out ? noErr : kAudioUnitErr_InvalidElement;
}

OSStatus AUBase::Reset(AudioUnitScope, AudioUnitElement)
{
    return noErr;
}

// DispatchGetPropertyInfo ends here for ids it does not handle. An implementation that accepts an
// id must set the size and, if the property can be set, the writable flag; DispatchGetProperty and
// DispatchSetProperty then pass the same id on to GetProperty and SetProperty.
OSStatus AUBase::GetPropertyInfo(AudioUnitPropertyID, AudioUnitScope, AudioUnitElement, UInt32&, Boolean&)
{
    return kAudioUnitErr_InvalidProperty;
}

OSStatus AUBase::GetProperty(AudioUnitPropertyID, AudioUnitScope, AudioUnitElement, void*)
{
    return kAudioUnitErr_InvalidProperty;
}

OSStatus AUBase::SetProperty(AudioUnitPropertyID, AudioUnitScope, AudioUnitElement, const void*, UInt32)
{
    return kAudioUnitErr_InvalidProperty;
}

OSStatus AUBase::GetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                              AudioUnitParameterValue& outValue)
{
    AUElement* e = nullptr;
    const OSStatus status = GetScopeAndElement(scope, element, e);
    return status != noErr ? status : e->GetParameter(id, outValue);
}

// Takes effect at once. The last argument, the buffer offset, is ignored; changes at a given frame
// go through ScheduleParameter.
OSStatus AUBase::SetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                              AudioUnitParameterValue value, UInt32)
{
    AUElement* e = nullptr;
    const OSStatus status = GetScopeAndElement(scope, element, e);
    return status != noErr ? status : e->SetParameter(id, value);
}

// Only queues values; no parameter changes until the queue is consumed during rendering. An event
// of unknown type ends the loop with an error, and the events queued before it stay queued.
OSStatus AUBase::ScheduleParameter(const AudioUnitParameterEvent* events, UInt32 numEvents)
{
    for (UInt32 i = 0; i < numEvents; ++i) {
        const AudioUnitParameterEvent& e = events[i];
        if (e.eventType == kParameterEvent_Immediate) {
            mScheduled.push_back(
                {e.eventValues.immediate.bufferOffset, e.scope, e.element, e.parameter, e.eventValues.immediate.value});
        } else if (e.eventType == kParameterEvent_Ramped) {
            // A ramp may have begun in an earlier slice, which gives a negative start, while the
            // queue holds unsigned offsets; the start is raised to 0 before the conversion. The
            // ramp becomes two plain values with no interpolation between them: start 32 and
            // duration 64 give the start value at frame 32 and the end value at frame 96.
            const UInt32 start = static_cast<UInt32>(std::max<SInt32>(e.eventValues.ramp.startBufferOffset, 0));
            mScheduled.push_back({start, e.scope, e.element, e.parameter, e.eventValues.ramp.startValue});
            mScheduled.push_back({start + e.eventValues.ramp.durationInFrames, e.scope, e.element, e.parameter,
                                  e.eventValues.ramp.endValue});
        } else {
            return kAudio_ParamError;
        }
    }
    return noErr;
}

// Hands out the queue itself, not a copy. Inside Render it is sorted by offset; before that it is
// in order of arrival.
std::vector<AUBase::ScheduledValue>& AUBase::ScheduledValues()
{
    return mScheduled;
}

// Applies one queued value immediately, whatever its offset, so the caller has to pick the moment.
// A value for an element that does not exist is dropped, and the status of SetParameter is not
// reported.
void AUBase::SetScheduledValue(const ScheduledValue& v)
{
    if (AUElement* e = GetElement(v.scope, v.element))
        e->SetParameter(v.id, v.value);
}

OSStatus AUBase::GetParameterInfo(AudioUnitScope, AudioUnitParameterID, AudioUnitParameterInfo&)
{
    return kAudioUnitErr_InvalidParameter;
}

OSStatus AUBase::GetParameterValueStrings(AudioUnitScope, AudioUnitParameterID, CFArrayRef*)
{
    return kAudioUnitErr_InvalidProperty;
}

// On success the caller owns the returned dictionary and must release it. The component codes are
// stored beside the values so that RestoreState can refuse a state made by another unit.
OSStatus AUBase::SaveState(CFPropertyListRef* outData)
{
    const AudioComponentDescription description = GetComponentDescription();
    CFMutableDictionaryRef dict =
        CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    setNumber(dict, kAUPresetVersionKey, 0);
    // The four-character codes are unsigned, but the dictionary helper stores SInt32. The cast
    // keeps the bits, and RestoreState casts back before it compares.
    setNumber(dict, kAUPresetTypeKey, static_cast<SInt32>(description.componentType));
    setNumber(dict, kAUPresetSubtypeKey, static_cast<SInt32>(description.componentSubType));
    setNumber(dict, kAUPresetManufacturerKey, static_cast<SInt32>(description.componentManufacturer));

    // Per scope: scope, element count; per element: index, parameter count,
    // then id and value bits of each parameter. All words big-endian.
    std::vector<UInt8> blob;
    // With one global element holding one parameter, and one input and one output element holding
    // none, the blob is 24 + 16 + 16 = 56 bytes: 8 for each scope header, 8 for each element
    // header and 8 for the parameter.
    for (AudioUnitScope scope : kStateScopes) {
        const AUScope& s = GetScope(scope);
        appendBigEndian(blob, scope);
        appendBigEndian(blob, s.GetNumberOfElements());
        for (UInt32 i = 0; i < s.GetNumberOfElements(); ++i) {
            const AUElement* e = s.GetElement(i);
            appendBigEndian(blob, i);
            appendBigEndian(blob, e->GetNumberOfParameters());
            for (UInt32 p = 0; p < e->GetNumberOfParameters(); ++p) {
                const Float32 value = e->GetParameterValue(p);
                appendBigEndian(blob, e->GetParameterID(p));
                // The float's bit pattern is stored rather than a converted number, so the value
                // comes back exactly.
                appendBigEndian(blob, take<UInt32>(&value));
            }
        }
    }
    CFDataRef data = CFDataCreate(kCFAllocatorDefault, blob.data(), static_cast<CFIndex>(blob.size()));
    CFDictionarySetValue(dict, CFSTR(kAUPresetDataKey), data);
    // The dictionary holds its own reference to the data by now.
    CFRelease(data);
    if (mCurrentPreset.presetName)
        CFDictionarySetValue(dict, CFSTR(kAUPresetNameKey), mCurrentPreset.presetName);
    *outData = dict;
    return noErr;
}

// Runs in three stages: check that the state belongs to this unit, parse the blob into a list,
// then apply the list. Each rejection happens in the first two stages, before a parameter or the
// preset is touched.
OSStatus AUBase::RestoreState(CFPropertyListRef plist)
{
    if (!plist || CFGetTypeID(plist) != CFDictionaryGetTypeID())
        return kAudioUnitErr_InvalidPropertyValue;
    CFDictionaryRef dict = static_cast<CFDictionaryRef>(plist);
    const AudioComponentDescription description = GetComponentDescription();
    SInt32 version = 0, type = 0, subtype = 0, manufacturer = 0;
    if (!getNumber(dict, kAUPresetVersionKey, version) || version != 0
        || !getNumber(dict, kAUPresetTypeKey, type) || static_cast<OSType>(type) != description.componentType
        || !getNumber(dict, kAUPresetSubtypeKey, subtype) || static_cast<OSType>(subtype) != description.componentSubType
        || !getNumber(dict, kAUPresetManufacturerKey, manufacturer)
        || static_cast<OSType>(manufacturer) != description.componentManufacturer)
        return kAudioUnitErr_InvalidPropertyValue;
    CFTypeRef data = CFDictionaryGetValue(dict, CFSTR(kAUPresetDataKey));
    if (!data || CFGetTypeID(data) != CFDataGetTypeID())
        return kAudioUnitErr_InvalidPropertyValue;

    // The whole blob is read before any value is applied: a damaged state
    // changes nothing.
    std::vector<ScheduledValue> values;
    StateReader in(CFDataGetBytePtr(static_cast<CFDataRef>(data)),
                   static_cast<std::size_t>(CFDataGetLength(static_cast<CFDataRef>(data))));
    while (!in.done()) {
        UInt32 scope = 0, elements = 0;
        // An element needs at least 8 bytes, for its index and its parameter count, so an element
        // count above a eighth of the remaining bytes cannot be right. With 20 bytes left, at most
        // 2 elements are accepted.
        if (!in.read(scope) || scope > kAudioUnitScope_Output || !in.read(elements) || elements > in.remaining() / 8)
            return kAudioUnitErr_InvalidPropertyValue;
        for (UInt32 i = 0; i < elements; ++i) {
            UInt32 element = 0, count = 0;
            // A parameter takes exactly 8 bytes, so this bound guarantees that the whole loop
            // below fits. That is why its two reads do not test their results.
            if (!in.read(element) || !in.read(count) || count > in.remaining() / 8)
                return kAudioUnitErr_InvalidPropertyValue;
            for (UInt32 p = 0; p < count; ++p) {
                UInt32 id = 0, bits = 0;
                in.read(id);
                in.read(bits);
                // ScheduledValue serves here only as a record of scope, element, id and value. The
                // offset 0 is unused, and the list is separate from the render queue.
                values.push_back({0, scope, element, id, take<Float32>(&bits)});
            }
        }
    }
    for (const ScheduledValue& v : values) {
        // Elements named in the state that this unit lacks are skipped without an error, so a
        // state saved with more elements still loads the parts that match.
        AUElement* e = GetElement(v.scope, v.element);
        // Only parameters the unit has: a state cannot add any.
        if (e && e->HasParameter(v.id))
            e->SetParameter(v.id, v.value);
    }

    CFTypeRef name = CFDictionaryGetValue(dict, CFSTR(kAUPresetNameKey));
    // The name is optional. Without a string here the current preset stays as it was and no
    // listener is told.
    if (name && CFGetTypeID(name) == CFStringGetTypeID()) {
        SetCurrentPreset(-1, static_cast<CFStringRef>(name));
        PropertyChanged(kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0);
    }
    return noErr;
}

OSStatus AUBase::GetPresets(CFArrayRef*) const
{
    return kAudioUnitErr_InvalidProperty;
}

OSStatus AUBase::NewFactoryPresetSet(const AUPreset&)
{
    return kAudioUnitErr_InvalidProperty;
}

// Accepts any user preset by recording its number and name; parameter values are not changed.
OSStatus AUBase::NewCustomPresetSet(const AUPreset& preset)
{
    SetCurrentPreset(preset.presetNumber, preset.presetName);
    return noErr;
}

void AUBase::SetCurrentPreset(SInt32 number, CFStringRef name)
{
    // The new name is retained before the old one is released. When both are the same string, the
    // reverse order could free it before it is stored again.
    if (name)
        CFRetain(name);
    CFRelease(mCurrentPreset.presetName);
    mCurrentPreset.presetNumber = number;
    mCurrentPreset.presetName = name;
}

// Adopts a factory preset by number, and returns false without changing anything when the number
// is not in the list from GetPresets. It tells no listeners; SetPresentPreset does that once
// NewFactoryPresetSet has succeeded.
bool AUBase::SetAFactoryPresetAsCurrent(const AUPreset& preset)
{
    CFStringRef name = preset.presetName;
    bool known = false;
    CFArrayRef presets = nullptr;
    if (GetPresets(&presets) == noErr && presets) {
        for (CFIndex i = 0; i < CFArrayGetCount(presets); ++i) {
            const AUPreset* p = static_cast<const AUPreset*>(CFArrayGetValueAtIndex(presets, i));
            if (p && p->presetNumber == preset.presetNumber) {
                known = true;
                // The host may pass only a number, in which case the unit's own name is used. A
                // name that the host did give is kept.
                if (!name)
                    name = p->presetName;
            }
        }
        // The records stay the unit's: the array does not own them.
        CFRelease(presets);
    }
    if (!known)
        return false;
    SetCurrentPreset(preset.presetNumber, name);
    return true;
}

// The sign of the number picks the path: 0 and above is a factory preset, below 0 a custom one.
// Listeners to either preset property are told, since both report the same mCurrentPreset, but
// only after the change succeeded.
OSStatus AUBase::SetPresentPreset(const AUPreset& preset)
{
    const OSStatus status = preset.presetNumber >= 0 ? NewFactoryPresetSet(preset) : NewCustomPresetSet(preset);
    if (status == noErr) {
        PropertyChanged(kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0);
        PropertyChanged(kAudioUnitProperty_CurrentPreset, kAudioUnitScope_Global, 0);
    }
    return status;
}

// Zero means that the unit publishes no channel list, and DispatchGetPropertyInfo then reports the
// property as invalid. When the count is above zero, a call with a non-null argument must supply
// that many records, because DispatchGetProperty copies them.
UInt32 AUBase::SupportedNumChannels(const AUChannelInfo**)
{
    return 0;
}

// Governs the sample rate as well as the stream format. Both are fixed while the unit is
// initialized, as its buffers were allocated at that point; a host has to uninitialize first.
bool AUBase::StreamFormatWritable(AudioUnitScope, AudioUnitElement)
{
    return !IsInitialized();
}

bool AUBase::ValidFormat(AudioUnitScope, AudioUnitElement, const AudioStreamBasicDescription& format)
{
    return AUIOElement::IsCanonical(format);
}

// The point where an accepted format takes effect. Listeners hear of it only when the element took
// it.
OSStatus AUBase::ChangeStreamFormat(AudioUnitScope scope, AudioUnitElement element,
                                    const AudioStreamBasicDescription&, const AudioStreamBasicDescription& newFormat)
{
    AUIOElement* io = GetIOElement(scope, element);
    if (!io)
        return kAudioUnitErr_InvalidElement;
    const OSStatus status = io->SetStreamFormat(newFormat);
    if (status == noErr)
        PropertyChanged(kAudioUnitProperty_StreamFormat, scope, element);
    return status;
}

OSStatus AUBase::SetStreamFormatProperty(AudioUnitScope scope, AudioUnitElement element,
                                         const AudioStreamBasicDescription& format)
{
    AUIOElement* io = GetIOElement(scope, element);
    if (!io)
        return kAudioUnitErr_InvalidElement;
    if (!ValidFormat(scope, element, format))
        return kAudioUnitErr_FormatNotSupported;
    // A byte comparison is enough to spot a repeated format. It then returns success without a
    // change or a notification, so a listener that sets the same format again does not start a
    // loop.
    const AudioStreamBasicDescription previous = io->GetStreamFormat();
    if (std::memcmp(&previous, &format, sizeof format) == 0)
        return noErr;
    return ChangeStreamFormat(scope, element, previous, format);
}

OSStatus AUBase::SetMaxFramesPerSlice(UInt32 frames)
{
    if (frames == 0)
        return kAudioUnitErr_InvalidPropertyValue;
    mMaxFramesPerSlice = frames;
    // Before initialization there is nothing to resize, as DoInitialize allocates with the value
    // stored here. Afterwards the buffers must grow along with the limit, because DoRender checks
    // the frame count against the limit alone.
    if (mInitialized)
        AllocateBuffers();
    PropertyChanged(kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0);
    return noErr;
}

void AUBase::AllocateBuffers()
{
    for (UInt32 i = 0; i < mInput.GetNumberOfElements(); ++i)
        GetInput(i)->AllocateBuffers(mMaxFramesPerSlice);
    for (UInt32 i = 0; i < mOutput.GetNumberOfElements(); ++i)
        GetOutput(i)->AllocateBuffers(mMaxFramesPerSlice);
}

void AUBase::PropertyChanged(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element)
{
    // By index: a listener may add or remove listeners while it is told.
    for (std::size_t i = 0; i < mPropertyListeners.size(); ++i) {
        // The record is copied, because a listener that adds another can make the vector
        // reallocate during the call and leave a reference dangling.
        const PropertyListener l = mPropertyListeners[i];
        if (l.id == id)
            l.proc(l.userData, mComponentInstance, id, scope, element);
    }
}

// A second call succeeds without doing anything. The flag is set last, so a failure in Initialize
// or an exception while allocating leaves DoRender refusing to run.
OSStatus AUBase::DoInitialize()
{
    if (mInitialized)
        return noErr;
    const OSStatus status = Initialize();
    if (status != noErr)
        return status;
    AllocateBuffers();
    mInitialized = true;
    return noErr;
}

void AUBase::DoCleanup()
{
    if (!mInitialized)
        return;
    Cleanup();
    mInitialized = false;
}

// Checks the call, completes the host's buffer list, orders the queued values and then calls
// Render. The bus is the number of an output element.
OSStatus AUBase::DoRender(AudioUnitRenderActionFlags* flags, const AudioTimeStamp* timeStamp, UInt32 bus,
                          UInt32 frames, AudioBufferList* ioData)
{
    if (!flags || !timeStamp || !ioData)
        return kAudio_ParamError;
    if (!mInitialized)
        return kAudioUnitErr_Uninitialized;
    AUOutputElement* output = GetOutput(bus);
    if (!output)
        return kAudioUnitErr_InvalidElement;
    if (frames > mMaxFramesPerSlice)
        return kAudioUnitErr_TooManyFramesToProcess;
    // Audio is not interleaved: each channel has its own buffer. A stereo output needs exactly 2
    // buffers in the list.
    if (ioData->mNumberBuffers != output->NumberChannels())
        return kAudio_ParamError;
    // The host's buffers where it gave them, the element's where it did not.
    AudioBufferList& own = output->PrepareBuffer(frames);
    // One Float32 per frame and channel, so 512 frames need 2048 bytes in each buffer.
    const UInt32 bytes = frames * static_cast<UInt32>(sizeof(Float32));
    for (UInt32 c = 0; c < ioData->mNumberBuffers; ++c) {
        AudioBuffer b = AUBufferList::GetBuffer(*ioData, c);
        // The element's memory is written into the host's own list, so the host finds the rendered
        // audio through that pointer. A buffer the host did supply must hold the whole slice; a
        // larger one is accepted, and its size is cut to the bytes in use.
        if (!b.mData)
            b.mData = AUBufferList::GetBuffer(own, c).mData;
        else if (b.mDataByteSize < bytes)
            return kAudio_ParamError;
        b.mNumberChannels = 1;
        b.mDataByteSize = bytes;
        AUBufferList::SetBuffer(*ioData, c, b);
    }
    // Stable insertion sort: no allocation, and values at one offset keep
    // the order the host scheduled them in.
    for (std::size_t i = 1; i < mScheduled.size(); ++i)
        for (std::size_t j = i; j > 0 && mScheduled[j - 1].offset > mScheduled[j].offset; --j)
            std::swap(mScheduled[j - 1], mScheduled[j]);
    const OSStatus status = Render(*flags, *timeStamp, frames, *ioData);
    // Values live for one slice, and they go even when Render returns an error. Clearing keeps the
    // vector's capacity, so later scheduling reuses the reserved memory.
    mScheduled.clear();
    return status;
}

// Every property get and set passes through here first, so a scope or element rejected here never
// reaches the other two dispatchers. The size may be filled in even when an error is returned;
// callers use it only after noErr.
OSStatus AUBase::DispatchGetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                         UInt32& size, Boolean& writable)
{
    writable = false;
    const bool global = scope == kAudioUnitScope_Global;
    switch (id) {
    case kAudioUnitProperty_ClassInfo:
        size = sizeof(CFPropertyListRef);
        writable = true;
        return global ? noErr : kAudioUnitErr_InvalidScope;
    case kAudioUnitProperty_SampleRate:
    case kAudioUnitProperty_StreamFormat:
        if (scope != kAudioUnitScope_Input && scope != kAudioUnitScope_Output)
            return kAudioUnitErr_InvalidScope;
        if (!GetIOElement(scope, element))
            return kAudioUnitErr_InvalidElement;
        size = id == kAudioUnitProperty_SampleRate ? sizeof(Float64) : sizeof(AudioStreamBasicDescription);
        writable = StreamFormatWritable(scope, element);
        return noErr;
    case kAudioUnitProperty_ParameterList: {
        AUElement* e = nullptr;
        const OSStatus status = GetScopeAndElement(scope, element, e);
        if (status == noErr)
            size = e->GetNumberOfParameters() * static_cast<UInt32>(sizeof(AudioUnitParameterID));
        return status;
    }
    case kAudioUnitProperty_ParameterInfo:
        size = sizeof(AudioUnitParameterInfo);
        // For this property the element argument carries a parameter id, so it is not checked as
        // an element here. GetParameterInfo judges it when the value is read.
        return scope <= kAudioUnitScope_Output ? noErr : kAudioUnitErr_InvalidScope;
    case kAudioUnitProperty_ElementCount:
        size = sizeof(UInt32);
        return scope <= kAudioUnitScope_Output ? noErr : kAudioUnitErr_InvalidScope;
    case kAudioUnitProperty_Latency:
        size = sizeof(Float64);
        return global ? noErr : kAudioUnitErr_InvalidScope;
    case kAudioUnitProperty_TailTime:
        if (!SupportsTail())
            return kAudioUnitErr_InvalidProperty;
        size = sizeof(Float64);
        return global ? noErr : kAudioUnitErr_InvalidScope;
    case kAudioUnitProperty_SupportedNumChannels: {
        const UInt32 count = SupportedNumChannels(nullptr);
        if (count == 0)
            return kAudioUnitErr_InvalidProperty;
        size = count * static_cast<UInt32>(sizeof(AUChannelInfo));
        return global ? noErr : kAudioUnitErr_InvalidScope;
    }
    case kAudioUnitProperty_MaximumFramesPerSlice:
        size = sizeof(UInt32);
        writable = true;
        return global ? noErr : kAudioUnitErr_InvalidScope;
    case kAudioUnitProperty_ParameterValueStrings: {
        // A null array only asks whether the parameter has value strings, so an implementation has
        // to answer without writing through it. The element argument is the parameter id here too.
        const OSStatus status = GetParameterValueStrings(scope, element, nullptr);
        size = sizeof(CFArrayRef);
        return status;
    }
    case kAudioUnitProperty_SetRenderCallback:
        if (scope != kAudioUnitScope_Input)
            return kAudioUnitErr_InvalidScope;
        if (!GetInput(element))
            return kAudioUnitErr_InvalidElement;
        size = sizeof(AURenderCallbackStruct);
        writable = true;
        return noErr;
    case kAudioUnitProperty_FactoryPresets: {
        if (!global)
            return kAudioUnitErr_InvalidScope;
        // The same kind of query: GetPresets must accept null and return only the status.
        const OSStatus status = GetPresets(nullptr);
        size = sizeof(CFArrayRef);
        return status;
    }
    case kAudioUnitProperty_CurrentPreset:
    case kAudioUnitProperty_PresentPreset:
        size = sizeof(AUPreset);
        writable = true;
        return global ? noErr : kAudioUnitErr_InvalidScope;
    default:
        return GetPropertyInfo(id, scope, element, size, writable);
    }
}

// Has no checks of its own for scope, element or space. It must follow a successful
// DispatchGetPropertyInfo with the same arguments, and outData must have room for the size
// reported there; otherwise the element lookups below could yield null.
OSStatus AUBase::DispatchGetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                     void* outData)
{
    switch (id) {
    case kAudioUnitProperty_ClassInfo: {
        CFPropertyListRef state = nullptr;
        const OSStatus status = SaveState(&state);
        if (status == noErr)
            put(outData, state);
        return status;
    }
    case kAudioUnitProperty_SampleRate:
        put(outData, GetIOElement(scope, element)->GetStreamFormat().mSampleRate);
        return noErr;
    case kAudioUnitProperty_StreamFormat:
        put(outData, GetIOElement(scope, element)->GetStreamFormat());
        return noErr;
    case kAudioUnitProperty_ParameterList: {
        const AUElement* e = GetElement(scope, element);
        std::vector<AudioUnitParameterID> ids(e->GetNumberOfParameters());
        e->GetParameterList(ids.data());
        // An empty vector may have a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (!ids.empty())
            std::memcpy(outData, ids.data(), ids.size() * sizeof(AudioUnitParameterID));
        return noErr;
    }
    case kAudioUnitProperty_ParameterInfo: {
        // Filled in a zeroed copy: unwritten fields reach the host as zeros,
        // and a failed call leaves the host's record as it was.
        AudioUnitParameterInfo info;
        std::memset(&info, 0, sizeof info);
        const OSStatus status = GetParameterInfo(scope, element, info);
        if (status == noErr)
            put(outData, info);
        return status;
    }
    case kAudioUnitProperty_ElementCount:
        put(outData, GetScope(scope).GetNumberOfElements());
        return noErr;
    case kAudioUnitProperty_Latency:
        put(outData, GetLatency());
        return noErr;
    case kAudioUnitProperty_TailTime:
        put(outData, GetTailTime());
        return noErr;
    case kAudioUnitProperty_SupportedNumChannels: {
        const AUChannelInfo* infos = nullptr;
        const UInt32 count = SupportedNumChannels(&infos);
        std::memcpy(outData, infos, count * sizeof(AUChannelInfo));
        return noErr;
    }
    case kAudioUnitProperty_MaximumFramesPerSlice:
        put(outData, mMaxFramesPerSlice);
        return noErr;
    case kAudioUnitProperty_ParameterValueStrings: {
        CFArrayRef strings = nullptr;
        const OSStatus status = GetParameterValueStrings(scope, element, &strings);
        if (status == noErr)
            put(outData, strings);
        return status;
    }
    case kAudioUnitProperty_SetRenderCallback:
        // The callback can be set but not read back. A host can still ask for its size, because
        // that request ends before this dispatcher is called.
        return kAudioUnitErr_InvalidProperty;
    case kAudioUnitProperty_FactoryPresets: {
        CFArrayRef presets = nullptr;
        // The array comes with a reference that passes to the host, in line with
        // SetAFactoryPresetAsCurrent, which releases the array it gets.
        const OSStatus status = GetPresets(&presets);
        if (status == noErr)
            put(outData, presets);
        return status;
    }
    case kAudioUnitProperty_CurrentPreset:
        // The name goes out without an extra reference, so it stays valid only while this object
        // keeps it. That is the one difference from the case below.
        put(outData, mCurrentPreset);
        return noErr;
    case kAudioUnitProperty_PresentPreset:
        // This one hands the caller a reference to the name.
        if (mCurrentPreset.presetName)
            CFRetain(mCurrentPreset.presetName);
        put(outData, mCurrentPreset);
        return noErr;
    default:
        return GetProperty(id, scope, element, outData);
    }
}

// Relies on the same earlier check as the getter, and on inData holding at least the reported
// size. Properties reported as not writable never get here.
OSStatus AUBase::DispatchSetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                     const void* inData, UInt32 inDataSize)
{
    switch (id) {
    case kAudioUnitProperty_ClassInfo:
        return RestoreState(take<CFPropertyListRef>(inData));
    case kAudioUnitProperty_SampleRate: {
        // The rate is changed in a copy of the current format, which then takes the same path as a
        // full format change. Going from 44100 to 48000 therefore keeps the channel layout and
        // still passes ValidFormat.
        AudioStreamBasicDescription format = GetIOElement(scope, element)->GetStreamFormat();
        format.mSampleRate = take<Float64>(inData);
        return SetStreamFormatProperty(scope, element, format);
    }
    case kAudioUnitProperty_StreamFormat:
        return SetStreamFormatProperty(scope, element, take<AudioStreamBasicDescription>(inData));
    case kAudioUnitProperty_MaximumFramesPerSlice:
        return SetMaxFramesPerSlice(take<UInt32>(inData));
    case kAudioUnitProperty_SetRenderCallback:
        GetInput(element)->SetInputCallback(take<AURenderCallbackStruct>(inData));
        PropertyChanged(id, scope, element);
        return noErr;
    case kAudioUnitProperty_CurrentPreset:
    case kAudioUnitProperty_PresentPreset:
        return SetPresentPreset(take<AUPreset>(inData));
    default:
        // The host's real size is handed on, as it may be larger than the size reported for the
        // property.
        return SetProperty(id, scope, element, inData, inDataSize);
    }
}

// The single entry for calls on an open unit. Arguments are read by position, so each index and
// type has to match the selector's parameter list.
OSStatus AUBase::ComponentEntryDispatch(ComponentParameters* params, AUBase* This)
{
    try {
        switch (params->what) {
        case kAudioUnitInitializeSelect:
            return This->DoInitialize();
        case kAudioUnitUninitializeSelect:
            This->DoCleanup();
            return noErr;
        case kAudioUnitGetPropertyInfoSelect: {
            UInt32 size = 0;
            Boolean writable = false;
            const OSStatus status =
                This->DispatchGetPropertyInfo(componentArgument<AudioUnitPropertyID>(params, 0),
                                              componentArgument<AudioUnitScope>(params, 1),
                                              componentArgument<AudioUnitElement>(params, 2), size, writable);
            if (status == noErr) {
                // Both results are optional for the host, and neither is written on failure.
                if (UInt32* outSize = componentArgument<UInt32*>(params, 3))
                    *outSize = size;
                if (Boolean* outWritable = componentArgument<Boolean*>(params, 4))
                    *outWritable = writable;
            }
            return status;
        }
        case kAudioUnitGetPropertySelect: {
            const AudioUnitPropertyID id = componentArgument<AudioUnitPropertyID>(params, 0);
            const AudioUnitScope scope = componentArgument<AudioUnitScope>(params, 1);
            const AudioUnitElement element = componentArgument<AudioUnitElement>(params, 2);
            void* outData = componentArgument<void*>(params, 3);
            UInt32* ioSize = componentArgument<UInt32*>(params, 4);
            UInt32 size = 0;
            Boolean writable = false;
            OSStatus status = This->DispatchGetPropertyInfo(id, scope, element, size, writable);
            if (status != noErr)
                return status;
            if (!ioSize)
                return kAudio_ParamError;
            // A null buffer asks for the size alone. Otherwise *ioSize holds the room available
            // going in and the bytes written coming out: a 40-byte stream format is refused when
            // the host offers 32.
            if (!outData) {
                *ioSize = size;
                return noErr;
            }
            if (*ioSize < size)
                return kAudio_ParamError;
            status = This->DispatchGetProperty(id, scope, element, outData);
            if (status == noErr)
                *ioSize = size;
            return status;
        }
        case kAudioUnitSetPropertySelect: {
            const AudioUnitPropertyID id = componentArgument<AudioUnitPropertyID>(params, 0);
            const AudioUnitScope scope = componentArgument<AudioUnitScope>(params, 1);
            const AudioUnitElement element = componentArgument<AudioUnitElement>(params, 2);
            const void* inData = componentArgument<const void*>(params, 3);
            const UInt32 inSize = componentArgument<UInt32>(params, 4);
            UInt32 size = 0;
            Boolean writable = false;
            const OSStatus status = This->DispatchGetPropertyInfo(id, scope, element, size, writable);
            if (status != noErr)
                return status;
            // Writability is tested before the data, so a read-only property gives the same error
            // whatever the host passes.
            if (!writable)
                return kAudioUnitErr_PropertyNotWritable;
            if (!inData || inSize < size)
                return kAudioUnitErr_InvalidPropertyValue;
            return This->DispatchSetProperty(id, scope, element, inData, inSize);
        }
        case kAudioUnitAddPropertyListenerSelect: {
            const auto proc = componentArgument<AudioUnitPropertyListenerProc>(params, 1);
            if (!proc)
                return kAudio_ParamError;
            // Duplicates are not filtered: a listener registered twice is called twice for each
            // change.
            This->mPropertyListeners.push_back(
                {componentArgument<AudioUnitPropertyID>(params, 0), proc, componentArgument<void*>(params, 2)});
            return noErr;
        }
        case kAudioUnitRemovePropertyListenerSelect:
        case kAudioUnitRemovePropertyListenerWithUserDataSelect: {
            // The plain selector carries no user data, so its third argument must not be read, and
            // it matches on id and procedure alone. The other selector removes only registrations
            // with the same user data. Either way each match goes and the rest keep their order.
            const bool anyUserData = params->what == kAudioUnitRemovePropertyListenerSelect;
            const auto id = componentArgument<AudioUnitPropertyID>(params, 0);
            const auto proc = componentArgument<AudioUnitPropertyListenerProc>(params, 1);
            void* userData = anyUserData ? nullptr : componentArgument<void*>(params, 2);
            auto& listeners = This->mPropertyListeners;
            listeners.erase(std::remove_if(listeners.begin(), listeners.end(),
                                           [&](const PropertyListener& l) {
                                               return l.id == id && l.proc == proc
                                                      && (anyUserData || l.userData == userData);
                                           }),
                            listeners.end());
            return noErr;
        }
        case kAudioUnitGetParameterSelect: {
            AudioUnitParameterValue* outValue = componentArgument<AudioUnitParameterValue*>(params, 3);
            if (!outValue)
                return kAudio_ParamError;
            return This->GetParameter(componentArgument<AudioUnitParameterID>(params, 0),
                                      componentArgument<AudioUnitScope>(params, 1),
                                      componentArgument<AudioUnitElement>(params, 2), *outValue);
        }
        case kAudioUnitSetParameterSelect:
            return This->SetParameter(componentArgument<AudioUnitParameterID>(params, 0),
                                      componentArgument<AudioUnitScope>(params, 1),
                                      componentArgument<AudioUnitElement>(params, 2),
                                      componentArgument<AudioUnitParameterValue>(params, 3),
                                      componentArgument<UInt32>(params, 4));
        case kAudioUnitScheduleParametersSelect: {
            const auto* events = componentArgument<const AudioUnitParameterEvent*>(params, 0);
            const UInt32 count = componentArgument<UInt32>(params, 1);
            // A null list with a count of zero is accepted and queues nothing.
            if (!events && count)
                return kAudio_ParamError;
            return This->ScheduleParameter(events, count);
        }
        case kAudioUnitRenderSelect:
            return This->DoRender(componentArgument<AudioUnitRenderActionFlags*>(params, 0),
                                  componentArgument<const AudioTimeStamp*>(params, 1),
                                  componentArgument<UInt32>(params, 2), componentArgument<UInt32>(params, 3),
                                  componentArgument<AudioBufferList*>(params, 4));
        case kAudioUnitResetSelect:
            return This->Reset(componentArgument<AudioUnitScope>(params, 0),
                               componentArgument<AudioUnitElement>(params, 1));
        default:
            // Selectors not handled above are left to the base class.
            return ComponentBase::ComponentEntryDispatch(params, This);
        }
    } catch (...) {
        // The caller sits behind a C interface that an exception must not cross, so whatever was
        // thrown, even by a unit's own Render or Initialize, is turned into a status code.
        return StatusOfCurrentException();
    }
}
