#include "editor/TarquellEditor.h"

// The processor's window is made here, beside the window, so that the core
// never includes the editor: the editor builds on the core, not the reverse.
juce::AudioProcessorEditor* TarquellProcessor::createEditor()
{
    return new TarquellEditor(*this);
}
