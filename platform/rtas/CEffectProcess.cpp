/*
 * Holds one instance's numbered controls, carries their changes between host and plug-in, and
 * saves and restores them as one chunk. A host's change enters at SetControlValue and the
 * plug-in's own at SetControlFromPlugIn; both store through CPlugInControl, which limits the
 * value, and end in UpdateControlValue, where the derived class applies it. SetChunk restores
 * through SetControlValue, so restored values take the same path. Control numbers start at 1 and
 * map to vector index number - 1. Connect supplies the host, rate and channel counts; before it
 * there is no host to notify.
 */
#include "platform/rtas/CEffectProcess.h"

#include <cstddef>
#include <cstring>

namespace {

// "Complete Controls State", big-endian whatever the machine, so that a
// project moves between machines: the format version, the number of
// records, then per control its id and its value as an IEEE double.
constexpr std::int32_t kControlsStateVersion = 1;
// Version and count take 4 bytes each, and a record is a 4-byte id plus an 8-byte double. Three
// controls therefore give 8 + 3 * 12 = 44 bytes.
constexpr std::size_t kHeaderBytes = 8;
constexpr std::size_t kRecordBytes = 12;

// Fills from the last byte backwards because the lowest bits are taken first: 258 in 4 bytes
// becomes 00 00 01 02. bytes must not exceed 8.
void putBigEndian(unsigned char* at, std::uint64_t bits, int bytes)
{
    for (int k = bytes - 1; k >= 0; --k) {
        at[k] = static_cast<unsigned char>(bits & 0xFF);
        bits >>= 8;
    }
}

std::uint64_t getBigEndian(const unsigned char* at, int bytes)
{
    std::uint64_t bits = 0;
    for (int k = 0; k < bytes; ++k)
        bits = (bits << 8) | at[k];
    return bits;
}

void putInt32(unsigned char* at, std::int32_t value)
{
    putBigEndian(at, static_cast<std::uint32_t>(value), 4);
}

std::int32_t getInt32(const unsigned char* at)
{
    // Narrowed as unsigned first, so FF FF FF FF reads back as -1, the reverse of putInt32.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(getBigEndian(at, 4)));
}

void putDouble(unsigned char* at, double value)
{
    std::uint64_t bits;
    // Copies the bit pattern; reading the double through an integer pointer would break the
    // aliasing rules.
    std::memcpy(&bits, &value, sizeof bits);
    putBigEndian(at, bits, 8);
}

double getDouble(const unsigned char* at)
{
    const std::uint64_t bits = getBigEndian(at, 8);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace

const char* const CEffectProcess::kControlsStateChunkName = "Complete Controls State";

// Master bypass 0 matches no control, so IsMasterBypassed answers false until a number is defined.
CEffectProcess::CEffectProcess()
    : masterBypassControl(0), host(nullptr), sampleRate(0.0), inputChannels(0), outputChannels(0)
{
}

CEffectProcess::~CEffectProcess() = default;

void CEffectProcess::Connect(IProcessHost* newHost, double rate, std::int32_t inputs, std::int32_t outputs)
{
    host = newHost;
    sampleRate = rate;
    inputChannels = inputs;
    outputChannels = outputs;
}

// The object must have been made with new; the virtual destructor also ends the derived part.
void CEffectProcess::Destroy()
{
    delete this;
}

std::int32_t CEffectProcess::GetNumControls()
{
    return static_cast<std::int32_t>(controls.size());
}

const CPlugInControl* CEffectProcess::GetControl(std::int32_t number) const
{
    // Zero must be refused here, since its index would wrap round. With three controls, 1 to 3
    // pass and 3 reads index 2.
    if (number < 1 || static_cast<std::size_t>(number) > controls.size())
        return nullptr;
    return &controls[static_cast<std::size_t>(number) - 1];
}

CPlugInControl* CEffectProcess::control(std::int32_t number)
{
    // The vector's elements are not const and neither is this method, so dropping the const that
    // GetControl added is legal.
    return const_cast<CPlugInControl*>(GetControl(number));
}

bool CEffectProcess::GetControlInfo(std::int32_t number, RTASControlInfo* info)
{
    const CPlugInControl* c = GetControl(number);
    if (!c || !info)
        return false;
    c->GetInfo(info);
    return true;
}

double CEffectProcess::GetControlValue(std::int32_t number)
{
    const CPlugInControl* c = GetControl(number);
    return c ? c->GetValue() : 0.0;
}

void CEffectProcess::SetControlValue(std::int32_t number, double value)
{
    CPlugInControl* c = control(number);
    if (!c)
        return;
    c->SetValue(value);
    // Passes on the stored value, not the argument: 1.5 sent to a 0..1 control reaches the plug-in
    // as 1.0. The host is not notified, as the change came from it.
    UpdateControlValue(number, c->GetValue());
}

void CEffectProcess::SetControlFromPlugIn(std::int32_t number, double value)
{
    CPlugInControl* c = control(number);
    if (!c)
        return;
    c->SetValue(value);
    // The host hears the limited value before the plug-in applies it. A change made before Connect
    // is still stored and applied, just not reported.
    if (host)
        host->ControlChanged(this, number, c->GetValue());
    UpdateControlValue(number, c->GetValue());
}

void CEffectProcess::TouchControl(std::int32_t number)
{
    if (GetControl(number) && host)
        host->ControlTouched(this, number);
}

void CEffectProcess::ReleaseControl(std::int32_t number)
{
    if (GetControl(number) && host)
        host->ControlReleased(this, number);
}

// Growing the vector can move its elements, so a pointer from GetControl must not be kept across
// this call.
std::int32_t CEffectProcess::AddControl(const CPlugInControl& c)
{
    controls.push_back(c);
    return GetNumControls();
}

void CEffectProcess::DefineMasterBypassControlIndex(std::int32_t number)
{
    masterBypassControl = number;
}

bool CEffectProcess::IsMasterBypassed() const
{
    const CPlugInControl* c = GetControl(masterBypassControl);
    return c && c->GetValue() != 0.0;
}

void CEffectProcess::Render(float** inputs, float** outputs, std::int32_t frames)
{
    RenderAudio(inputs, outputs, frames);
}

RTASCode CEffectProcess::GetChunkID(std::int32_t index)
{
    return index == 0 ? kControlsStateChunk : 0;
}

const char* CEffectProcess::GetChunkName(RTASCode chunk)
{
    return chunk == kControlsStateChunk ? kControlsStateChunkName : nullptr;
}

std::int32_t CEffectProcess::GetChunkSize(RTASCode chunk)
{
    if (chunk != kControlsStateChunk)
        return 0;
    return static_cast<std::int32_t>(kHeaderBytes + kRecordBytes * controls.size());
}

bool CEffectProcess::GetChunk(RTASCode chunk, void* data, std::int32_t size)
{
    // The size must match exactly, so the loop below needs no bounds checks of its own.
    if (chunk != kControlsStateChunk || !data || size != GetChunkSize(chunk))
        return false;
    unsigned char* at = static_cast<unsigned char*>(data);
    putInt32(at, kControlsStateVersion);
    putInt32(at + 4, GetNumControls());
    at += kHeaderBytes;
    for (const CPlugInControl& c : controls) {
        putInt32(at, c.GetID());
        putDouble(at + 4, c.GetValue());
        at += kRecordBytes;
    }
    return true;
}

// Everything is validated before the first control changes, so a refused chunk leaves the state as
// it was.
bool CEffectProcess::SetChunk(RTASCode chunk, const void* data, std::int32_t size)
{
    if (chunk != kControlsStateChunk || !data || size < static_cast<std::int32_t>(kHeaderBytes))
        return false;
    const unsigned char* at = static_cast<const unsigned char*>(data);
    const std::int32_t count = getInt32(at + 4);
    // In 64 bits, so that no count can wrap round to a size that matches.
    const std::uint64_t recordBytes = static_cast<std::uint64_t>(size) - kHeaderBytes;
    // A 44-byte chunk leaves 36 bytes after the header, so only a count of 3 passes. Negative
    // counts are refused before the cast to unsigned.
    if (getInt32(at) != kControlsStateVersion || count < 0 ||
        recordBytes != kRecordBytes * static_cast<std::uint64_t>(count))
        return false;
    // Matched by id, so a project saved with other controls restores the
    // ones this process has; the others are left alone.
    at += kHeaderBytes;
    for (std::int32_t r = 0; r < count; ++r, at += kRecordBytes) {
        const RTASCode id = getInt32(at);
        for (std::size_t k = 0; k < controls.size(); ++k)
            if (controls[k].GetID() == id) {
                // Index k is control k + 1. SetControlValue limits what was saved, so a value
                // outside today's range, or NaN, cannot get in. The search stops at the first
                // match, so ids need to be unique for each control to be restored.
                SetControlValue(static_cast<std::int32_t>(k) + 1, getDouble(at + 4));
                break;
            }
    }
    return true;
}
