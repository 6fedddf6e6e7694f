/*
 * Registers an editor with its effect, and on destruction clears the effect's slot only if it
 * still holds this editor.
 */
#include "platform/vst/AEffEditor.h"

#include "platform/vst/AudioEffect.h"

AEffEditor::AEffEditor(AudioEffect* effect) : effect(effect), systemWindow(nullptr)
{
    if (effect)
        effect->setEditor(this);
}

AEffEditor::~AEffEditor()
{
    if (effect && effect->getEditor() == this)
        effect->setEditor(nullptr);
}
