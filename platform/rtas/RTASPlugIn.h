#pragma once

// The binary interface between an RTAS host and a plug-in module as our
// library presents it. The module's entry NewMachOPlugIn hands out a group;
// the group lists its effect types; a type makes one process per inserted
// instance; a process has numbered controls, renders audio, saves and
// restores chunks and offers the custom view that holds the editor.
// Every call is virtual, so a host needs this header and nothing else.

#include <cstdint>

class IEffectProcess;

// Four-character codes are int32 values with the first character in the
// most significant byte.
typedef std::int32_t RTASCode;

// The one stem format the library knows: one channel.
enum RTASStemFormat : std::int32_t {
    kStemFormatMono = 0,
};

// The host query whose answer is the effect type's attribute.
constexpr std::int32_t kTypeAttributeQuery = 32;

enum RTASControlKind : std::int32_t {
    kControlLinear = 0,
    kControlOnOff = 1,
};

struct RTASControlInfo {
    RTASCode id;
    char name[32];  // terminated
    std::int32_t kind;
    double minimum;
    double maximum;
    double initial;
    bool automatable;
};

// What the host offers a process: the plug-in's own control changes (its
// editor or automation it writes), and the touch and release of a control
// around them. Called on the thread that made the change.
class IProcessHost {
public:
    virtual void ControlChanged(IEffectProcess* process, std::int32_t control, double value) = 0;
    virtual void ControlTouched(IEffectProcess* process, std::int32_t control) = 0;
    virtual void ControlReleased(IEffectProcess* process, std::int32_t control) = 0;

protected:
    ~IProcessHost() = default;
};

// The custom view a process offers for its editor window. The host makes
// the plug-in window of GetRect's size and hands it over; everything else
// comes on the host's user-interface thread while the window is open.
class IPlugInView {
public:
    // The window's rectangle, written through the four pointers.
    virtual void GetRect(std::int16_t* left, std::int16_t* top, std::int16_t* right, std::int16_t* bottom) = 0;
    // The plug-in window has opened (on Linux: an X11 window id, as a VST
    // host passes one); the editor opens inside it. False when no editor
    // opened; a null window opens nothing.
    virtual bool Open(void* window) = 0;
    // Periodic, while open: every 40 to 60 ms or so.
    virtual void Idle() = 0;
    // Part of the window must be drawn again (window coordinates).
    virtual void Draw(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom) = 0;
    // A click that the host received in the window (window coordinates);
    // the buttons are the ones held now.
    virtual void Mouse(std::int32_t x, std::int32_t y) = 0;
    // The window is about to close; the editor leaves it first.
    virtual void Close() = 0;

protected:
    ~IPlugInView() = default;
};

class IEffectProcess {
public:
    // Ends the instance; the pointer is invalid afterwards.
    virtual void Destroy() = 0;

    virtual double GetSampleRate() = 0;
    virtual std::int32_t GetNumInputChannels() = 0;
    virtual std::int32_t GetNumOutputChannels() = 0;

    // Controls are numbered from 1.
    virtual std::int32_t GetNumControls() = 0;
    virtual bool GetControlInfo(std::int32_t control, RTASControlInfo* info) = 0;
    virtual double GetControlValue(std::int32_t control) = 0;
    // A change from the host: its own control, automation it plays back, a
    // restored project. Kept within the control's range.
    virtual void SetControlValue(std::int32_t control, double value) = 0;
    // 0 when the process has none.
    virtual std::int32_t GetMasterBypassControl() = 0;

    // One pointer per channel of the stem formats.
    virtual void Render(float** inputs, float** outputs, std::int32_t frames) = 0;

    virtual std::int32_t GetNumChunks() = 0;
    virtual RTASCode GetChunkID(std::int32_t index) = 0;
    // Null for an unknown chunk.
    virtual const char* GetChunkName(RTASCode chunk) = 0;
    // 0 for an unknown chunk.
    virtual std::int32_t GetChunkSize(RTASCode chunk) = 0;
    // False, with nothing written, when size is not the chunk's size.
    virtual bool GetChunk(RTASCode chunk, void* data, std::int32_t size) = 0;
    // False, with nothing changed, for an unknown chunk or data it cannot read.
    virtual bool SetChunk(RTASCode chunk, const void* data, std::int32_t size) = 0;

    // Owned by the process, which deletes it when it ends.
    virtual IPlugInView* GetCustomView() = 0;

protected:
    ~IEffectProcess() = default;
};

class IEffectType {
public:
    virtual RTASCode GetTypeID() = 0;
    virtual RTASCode GetPlugInID() = 0;
    virtual std::int32_t GetCategory() = 0;
    // Alternatives from the longest to the shortest, separated by line feeds.
    virtual const char* GetTypeNames() = 0;
    // kTypeAttributeQuery answers the type's attribute; other queries 0.
    virtual std::int32_t Query(std::int32_t selector) = 0;
    virtual std::int32_t GetNumCapabilities() = 0;
    // In the order they were added; 0 outside them.
    virtual std::int32_t GetCapability(std::int32_t index) = 0;
    // The three values the type's stem formats were defined with.
    virtual void GetStemFormats(std::int32_t* input, std::int32_t* output, std::int32_t* option) = 0;
    // A new instance reporting to host (which must outlive it) at the host's
    // rate; null when none could be made.
    virtual IEffectProcess* CreateProcess(IProcessHost* host, double sampleRate) = 0;

protected:
    ~IEffectType() = default;
};

class IPlugInGroup {
public:
    virtual const char* GetManufacturerNames() = 0;
    virtual RTASCode GetManufacturerID() = 0;
    virtual const char* GetPlugInNames() = 0;
    virtual std::int32_t GetPlugInVersion() = 0;
    virtual std::int32_t GetNumGroupCapabilities() = 0;
    virtual std::int32_t GetGroupCapability(std::int32_t index) = 0;
    virtual std::int32_t GetNumEffectTypes() = 0;
    // Owned by the group; null outside 0..count-1.
    virtual IEffectType* GetEffectType(std::int32_t index) = 0;

protected:
    ~IPlugInGroup() = default;
};

// The module's entries. NewMachOPlugIn makes a group (null on failure);
// CloseMachOPlugIn ends it. Processes are independent of their group and may
// end before or after it, but not after the module is unloaded.
typedef IPlugInGroup* (*NewMachOPlugInProc)();
typedef void (*CloseMachOPlugInProc)(IPlugInGroup* group);
