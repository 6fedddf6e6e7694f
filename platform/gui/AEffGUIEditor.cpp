/*
 * Runs the idle and edit traffic between a plug-in's editor, its frame and its effect. Idle work
 * arrives either directly through idle() or from inside a control through doIdleStuff(), which
 * limits its rate and then gives the host a turn. A flag held during that turn keeps the host from
 * re-entering the frame. Each editor holds one bundle reference from construction to destruction.
 */
#include "platform/gui/AEffGUIEditor.h"

#include "platform/gui/CBundle.h"
#include "platform/gui/CFrame.h"
#include "platform/vst/AudioEffect.h"

#include <chrono>

std::atomic<long> AEffGUIEditor::knobMode(kCircularMode);

AEffGUIEditor::AEffGUIEditor(AudioEffect* effect)
    : AEffEditor(effect), inIdleStuff(false), idledBefore(false), nextIdleTicks(0)
{
    rect.top = rect.left = rect.bottom = rect.right = 0;
    VSTGUI::rememberBundle();
}

AEffGUIEditor::~AEffGUIEditor()
{
    VSTGUI::forgetBundle();
}

bool AEffGUIEditor::getRect(ERect** ppRect)
{
    // The caller receives a pointer to the member itself, so it is valid only while the editor
    // lives.
    if (!ppRect)
        return false;
    *ppRect = &rect;
    return true;
}

bool AEffGUIEditor::open(void* ptr)
{
    AEffEditor::open(ptr);
    return true;
}

void AEffGUIEditor::idle()
{
    // Set while doIdleStuff() is in masterIdle(): a host that answers by calling idle() again
    // returns here.
    if (inIdleStuff)
        return;
    AEffEditor::idle();
    if (frame)
        frame->idle();
}

#if LOWTIDE_OLD_KIT
void AEffGUIEditor::draw(ERect* area)
{
    if (!frame)
        return;
    // Only marks the area dirty; painting is left to the frame.
    if (area)
        frame->invalidRect(CRect(area->left, area->top, area->right, area->bottom));
    else
        frame->invalidRect(frame->getViewSize());
}

long AEffGUIEditor::mouse(long x, long y)
{
    if (!frame)
        return 0;
    frame->click(CPoint(x, y), -1);
    return 1;
}
#endif

bool AEffGUIEditor::beginEdit(long index)
{
    return effect ? effect->beginEdit(static_cast<VstInt32>(index)) : false;
}

bool AEffGUIEditor::endEdit(long index)
{
    return effect ? effect->endEdit(static_cast<VstInt32>(index)) : false;
}

void AEffGUIEditor::doIdleStuff()
{
    // The signed difference survives the wrap: with nextIdleTicks at 34 just after it, a now of 10
    // gives -24 and returns, while 40 gives 6 and runs. The first call skips the test, because the
    // initial 0 has no relation to the clock.
    const std::uint32_t now = getTicks();
    // Wrap-safe: "now is before nextIdleTicks".
    if (idledBefore && static_cast<std::int32_t>(now - nextIdleTicks) < 0)
        return;
    idledBefore = true;
    nextIdleTicks = now + kIdleRate;
    // Must come before the flag is set, or idle() would return at once.
    idle();
    inIdleStuff = true;
    if (effect)
        effect->masterIdle();
    inIdleStuff = false;
}

bool AEffGUIEditor::setKnobMode(int val)
{
    if (val != kCircularMode && val != kRelativCircularMode && val != kLinearMode)
        return false;
    knobMode.store(val, std::memory_order_relaxed);
    return true;
}

std::uint32_t AEffGUIEditor::getTicks()
{
    using namespace std::chrono;
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
