#include "host/Edit.h"

#include "host/EditorWindow.h"
#include "host/Interrupts.h"
#include "host/VstPlugin.h"

#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <poll.h>

namespace {

// How often the editor is idled, as Linux hosts do.
const std::chrono::milliseconds kIdleInterval(40);

// The host side for an open editor: it lets the plug-in resize the window.
// A request may come on any thread of the plug-in; the main loop applies it.
class EditHost : public VstHost {
public:
    EditHost() { answers.processLevel = kVstProcessLevelUser; }

    // The size last asked for, or false when none is waiting.
    bool takeSizeRequest(int& width, int& height)
    {
        const std::uint64_t asked = sizeRequest.exchange(0);
        if (!asked)
            return false;
        width = static_cast<int>(asked >> 32);
        height = static_cast<int>(asked & 0xffffffffu);
        return true;
    }

protected:
    VstIntPtr answer(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                     float opt) override
    {
        if (opcode == audioMasterSizeWindow) {
            if (index <= 0 || value <= 0 || index > 16384 || value > 16384)
                return 0;
            sizeRequest.store((static_cast<std::uint64_t>(index) << 32) | static_cast<std::uint64_t>(value));
            return 1;
        }
        if (opcode == audioMasterCanDo && ptr && std::strcmp(static_cast<const char*>(ptr), "sizeWindow") == 0)
            return 1;
        return VstHost::answer(effect, opcode, index, value, ptr, opt);
    }

private:
    std::atomic<std::uint64_t> sizeRequest{0};
};

// One line for each automation and each begin and end of an edit.
void print(VstClient& fx, const std::vector<VstHost::Call>& calls)
{
    const VstInt32 params = fx.effect()->numParams;
    for (const VstHost::Call& c : calls) {
        if (c.opcode != audioMasterAutomate && c.opcode != audioMasterBeginEdit && c.opcode != audioMasterEndEdit)
            continue;
        const bool known = c.index >= 0 && c.index < params;
        const std::string name = known ? " \"" + fx.parameterName(c.index) + "\"" : "";
        if (c.opcode == audioMasterAutomate) {
            std::string shown;
            if (known) {
                const std::string label = fx.parameterLabel(c.index);
                shown = " (" + fx.parameterDisplay(c.index) + (label.empty() ? "" : " " + label) + ")";
            }
            std::printf("automate %d%s %.6g%s\n", c.index, name.c_str(), static_cast<double>(c.opt), shown.c_str());
        } else {
            std::printf("%s %d%s\n", c.opcode == audioMasterBeginEdit ? "begin edit" : "end edit", c.index,
                        name.c_str());
        }
    }
    std::fflush(stdout);
}

std::string titleOf(VstClient& fx, const std::string& path)
{
    std::string name = fx.effectName();
    if (name.empty())
        name = fx.productString();
    if (name.empty())
        name = path.substr(path.find_last_of('/') + 1);
    return name;
}

}  // namespace

int edit(const EditOptions& options)
{
    // Before any other Xlib call: a plug-in may use Xlib from threads of its own.
    XInitThreads();
    // An interrupt from here on still closes the editor and the plug-in in order.
    catchInterrupts();

    EditHost host;
    VstPlugin plugin(host);
    std::string error;
    if (!plugin.load(options.plugin, 44100.0f, 512, error))
        return fail(error);
    VstClient& fx = plugin.client();
    if (!(plugin.effect()->flags & effFlagsHasEditor))
        return fail("plug-in '" + options.plugin + "' has no editor");
    if (!options.program.empty() && !plugin.selectProgram(options.program, error))
        return fail(error);
    plugin.resume();

    ERect rect{};
    int width = 0, height = 0;
    if (fx.editorRect(rect)) {
        width = rect.right - rect.left;
        height = rect.bottom - rect.top;
    }
    EditorWindow window;
    if (!window.create(titleOf(fx, options.plugin), width > 0 ? width : 400, height > 0 ? height : 300, error))
        return fail(error);
    fx.openEditor(reinterpret_cast<void*>(static_cast<std::uintptr_t>(window.id())));
    // Some editors know their size only once they are open.
    if (fx.editorRect(rect) && rect.right - rect.left > 0 && rect.bottom - rect.top > 0)
        window.resize(rect.right - rect.left, rect.bottom - rect.top);
    window.show();
    std::printf("Editor window 0x%lx, %d x %d pixels%s\n", window.id(), window.width(), window.height(),
                options.screenshot.empty() ? "; close it to end" : "");
    std::fflush(stdout);

    using Clock = std::chrono::steady_clock;
    const Clock::time_point shown = Clock::now();
    const Clock::time_point shootAt = shown + std::chrono::milliseconds(options.afterMs);
    Clock::time_point nextIdle = shown;
    std::vector<VstHost::Call> calls;
    int status = 0;
    while (!interrupted() && window.handleEvents()) {
        const Clock::time_point now = Clock::now();
        if (now >= nextIdle) {
            fx.idleEditor();
            nextIdle += kIdleInterval;
            // After a stall, idle again soon rather than many times at once.
            if (nextIdle < now)
                nextIdle = now + kIdleInterval;
        }
        int w = 0, h = 0;
        if (host.takeSizeRequest(w, h))
            window.resize(w, h);
        host.take(calls);
        print(fx, calls);
        if (!options.screenshot.empty() && now >= shootAt) {
            if (!window.writePng(options.screenshot, error))
                status = fail(error);
            break;
        }
        const Clock::time_point wake = options.screenshot.empty() || nextIdle < shootAt ? nextIdle : shootAt;
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(wake - Clock::now()).count();
        pollfd events = {window.connection(), POLLIN, 0};
        poll(&events, 1, wait > 0 ? static_cast<int>(wait) + 1 : 0);
    }

    fx.closeEditor();
    window.destroy();
    host.take(calls);
    print(fx, calls);
    return status;
}
