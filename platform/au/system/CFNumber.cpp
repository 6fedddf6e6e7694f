/*
 * Boxes one number as an immutable object, kept either as a 64-bit integer or as a double,
 * together with the sized type it was created from. CFNumberCreate reduces the requested type with
 * sizedType and widens the value; CFNumberGetValue reduces its type the same way, converts, and
 * returns whether the conversion was exact. Past the argument checks it writes the output even
 * when it returns false.
 */
#include "platform/au/system/CFObject.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The sized type that a C type name stands for on this platform.
CFNumberType sizedType(CFNumberType type)
{
    switch (type) {
    case kCFNumberCharType:
        return kCFNumberSInt8Type;
    case kCFNumberShortType:
        return kCFNumberSInt16Type;
    case kCFNumberIntType:
        return kCFNumberSInt32Type;
    // A long is 64 bits here, so the caller's pointer must lead to 8 bytes for each of these
    // types.
    case kCFNumberLongType:
    case kCFNumberLongLongType:
    case kCFNumberCFIndexType:
    case kCFNumberNSIntegerType:
        return kCFNumberSInt64Type;
    case kCFNumberFloatType:
        return kCFNumberFloat32Type;
    case kCFNumberDoubleType:
    case kCFNumberCGFloatType:
        return kCFNumberFloat64Type;
    default:
        // The range test relies on the sized constants being consecutive. 0 stands for an unknown
        // type, which creation and reading both refuse.
        return type >= kCFNumberSInt8Type && type <= kCFNumberFloat64Type ? type : 0;
    }
}

bool isFloat(CFNumberType sized)
{
    return sized == kCFNumberFloat32Type || sized == kCFNumberFloat64Type;
}

// Copying bytes lets the caller's pointer be unaligned.
template <typename T>
T load(const void* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename T>
void store(void* p, T v)
{
    std::memcpy(p, &v, sizeof v);
}

// The narrowed value is written even when it does not fit: 300 as SInt8 stores 44 and returns
// false.
template <typename T>
bool storeInteger(void* out, SInt64 v)
{
    store<T>(out, static_cast<T>(v));
    return v >= std::numeric_limits<T>::min() && v <= std::numeric_limits<T>::max();
}

}  // namespace

struct CFNumberObject : CFObject {
    CFNumberObject(CFNumberType sized, SInt64 i, double d) : CFObject(kCFObjectTypeNumber), type(sized), integer(i), real(d) {}

    Boolean equals(const CFObject& other) const override
    {
        const CFNumberObject& o = static_cast<const CFNumberObject&>(other);
        // One floating side is enough to compare as doubles, so the integer 3 equals 3.0. Two
        // integers compare exactly, whatever their widths.
        if (isFloat(type) || isFloat(o.type))
            return asDouble() == o.asDouble();
        return integer == o.integer;
    }
    // A floating value hashes by its integer part, so 3.0 and the integer 3, which are equal, hash
    // alike.
    CFHashCode hash() const override { return static_cast<CFHashCode>(isFloat(type) ? static_cast<SInt64>(real) : integer); }
    double asDouble() const { return isFloat(type) ? real : static_cast<double>(integer); }

    const CFNumberType type;
    const SInt64 integer;  // integer types
    const double real;     // floating-point types
};

CFTypeID CFNumberGetTypeID(void)
{
    return kCFObjectTypeNumber;
}

CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType theType, const void* valuePtr)
{
    const CFNumberType sized = sizedType(theType);
    if (!valuePtr || !sized)
        return nullptr;
    switch (sized) {
    case kCFNumberSInt8Type:
        return new CFNumberObject(sized, load<SInt8>(valuePtr), 0);
    case kCFNumberSInt16Type:
        return new CFNumberObject(sized, load<SInt16>(valuePtr), 0);
    case kCFNumberSInt32Type:
        return new CFNumberObject(sized, load<SInt32>(valuePtr), 0);
    case kCFNumberSInt64Type:
        return new CFNumberObject(sized, load<SInt64>(valuePtr), 0);
    case kCFNumberFloat32Type:
        return new CFNumberObject(sized, 0, static_cast<double>(load<Float32>(valuePtr)));
    default:
        return new CFNumberObject(sized, 0, load<Float64>(valuePtr));
    }
}

// Returns the sized type, so a number created as kCFNumberIntType reports kCFNumberSInt32Type.
CFNumberType CFNumberGetType(CFNumberRef number)
{
    const CFNumberObject* n = cfCast<CFNumberObject>(number, kCFObjectTypeNumber);
    return n ? n->type : 0;
}

Boolean CFNumberIsFloatType(CFNumberRef number)
{
    const CFNumberObject* n = cfCast<CFNumberObject>(number, kCFObjectTypeNumber);
    return n && isFloat(n->type);
}

Boolean CFNumberGetValue(CFNumberRef number, CFNumberType theType, void* valuePtr)
{
    const CFNumberObject* n = cfCast<CFNumberObject>(number, kCFObjectTypeNumber);
    const CFNumberType sized = sizedType(theType);
    if (!n || !valuePtr || !sized)
        return false;
    if (isFloat(sized)) {
        const double d = n->asDouble();
        if (sized == kCFNumberFloat32Type) {
            const float f = static_cast<float>(d);
            store<Float32>(valuePtr, f);
            // Converting back shows whether precision was lost: the double 0.1 stores the nearest
            // float but returns false. NaN differs from itself and so needs its own test.
            return static_cast<double>(f) == d || std::isnan(d);
        }
        store<Float64>(valuePtr, d);
        // A double holds integers exactly only up to 2^53 in general: 9007199254740993 becomes
        // 9007199254740992 and returns false.
        return isFloat(n->type) || static_cast<SInt64>(d) == n->integer;
    }
    SInt64 i = n->integer;
    bool exact = true;
    if (isFloat(n->type)) {
        // The upper bound is exclusive because 2^63 is a valid double but one more than the
        // largest SInt64, while -2^63 fits. The condition is negated so that NaN, for which both
        // comparisons fail, takes this branch too.
        const double d = n->real;
        // Out of range or not a number: saturate and report the loss.
        if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) {
            i = std::isnan(d) ? 0 : (d < 0 ? std::numeric_limits<SInt64>::min() : std::numeric_limits<SInt64>::max());
            exact = false;
        } else {
            // The cast drops the fraction: 2.5 gives 2, and exact becomes false.
            i = static_cast<SInt64>(d);
            exact = static_cast<double>(i) == d;
        }
    }
    switch (sized) {
    case kCFNumberSInt8Type:
        return storeInteger<SInt8>(valuePtr, i) && exact;
    case kCFNumberSInt16Type:
        return storeInteger<SInt16>(valuePtr, i) && exact;
    case kCFNumberSInt32Type:
        return storeInteger<SInt32>(valuePtr, i) && exact;
    default:
        return storeInteger<SInt64>(valuePtr, i) && exact;
    }
}
