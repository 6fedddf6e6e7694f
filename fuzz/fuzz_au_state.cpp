// The Audio Unit's state restore with any class-info dictionary: any blob as
// its data, numbers, strings or data where others belong, keys missing. The
// unit restores or refuses without a fault, and renders afterwards.
#include "au/AUPlug.h"
#include "host/au/HostedAudioUnit.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <vector>

namespace {

// The entry takes its instance storage typed; the Component Manager calls
// with a Handle. Hosts call it through the untyped pointer; here a typed
// wrapper keeps the sanitizer's function-type check meaningful.
ComponentResult entry(ComponentParameters* params, Handle storage)
{
    return AUPlugEntry(params, reinterpret_cast<AUPlug*>(storage));
}

Component component()
{
    static Component registered = [] {
        ComponentDescription d = {fourCC("aufx"), fourCC("Lwtd"), fourCC("Brmt"), 0, 0};
        return RegisterComponent(&d, entry, 0, nullptr, nullptr, nullptr);
    }();
    return registered;
}

// The value a key gets: the right one, another number, a string, data, or none.
CFTypeRef valueFor(FuzzedDataProvider& in, SInt32 right)
{
    switch (in.ConsumeIntegralInRange(0, 4)) {
    case 0:
        return CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &right);
    case 1: {
        const double any = in.ConsumeFloatingPoint<double>();
        return CFNumberCreate(kCFAllocatorDefault, kCFNumberFloat64Type, &any);
    }
    case 2:
        return CFStringCreateWithCString(kCFAllocatorDefault, in.ConsumeRandomLengthString(16).c_str(),
                                         kCFStringEncodingMacRoman);
    case 3: {
        const std::vector<UInt8> bytes = in.ConsumeBytes<UInt8>(in.ConsumeIntegralInRange(0, 16));
        return CFDataCreate(kCFAllocatorDefault, bytes.data(), static_cast<CFIndex>(bytes.size()));
    }
    default:
        return nullptr;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    HostedAudioUnit unit;
    if (unit.open(component()) != noErr)
        __builtin_trap();

    CFMutableDictionaryRef state = CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                                             &kCFTypeDictionaryValueCallBacks);
    const std::pair<const char*, SInt32> keys[] = {
        {"version", 0},
        {"type", static_cast<SInt32>(fourCC("aufx"))},
        {"subtype", static_cast<SInt32>(fourCC("Lwtd"))},
        {"manufacturer", static_cast<SInt32>(fourCC("Brmt"))},
    };
    for (const auto& key : keys) {
        // Mostly right, so that the blob is reached.
        CFTypeRef value = in.ConsumeIntegralInRange(0, 7) ? CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &key.second)
                                                          : valueFor(in, key.second);
        if (value) {
            CFDictionarySetValue(state, CFStringMakeConstantString(key.first), value);
            CFRelease(value);
        }
    }
    if (in.ConsumeBool()) {
        CFTypeRef name = valueFor(in, 0);
        if (name) {
            CFDictionarySetValue(state, CFSTR("name"), name);
            CFRelease(name);
        }
    }
    const std::vector<UInt8> blob = in.ConsumeRemainingBytes<UInt8>();
    CFDataRef blobData = CFDataCreate(kCFAllocatorDefault, blob.data(), static_cast<CFIndex>(blob.size()));
    CFDictionarySetValue(state, CFSTR("data"), blobData);
    CFRelease(blobData);

    unit.restoreState(state);
    CFRelease(state);
    unit.presentPreset();

    std::vector<float> input(256, 0.25f), left(256), right(256);
    const float* ins[2] = {input.data(), input.data()};
    float* outs[2] = {left.data(), right.data()};
    if (unit.configure(44100, 2, 256) != noErr || unit.initialize() != noErr || unit.process(ins, outs, 256) != noErr)
        __builtin_trap();
    return 0;
}
