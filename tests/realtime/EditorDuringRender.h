#pragma once

#include "BusyRender.h"

namespace rt
{

struct EditorRender
{
    bool displayed = false;    // false: there was no display, and nothing was rendered
    int framesDuringAudio = 0; // visualiser frames drawn while the audio thread rendered
};

// The busy workload rendered on a thread of its own, as a host's audio thread
// renders it, while the message thread (the caller's) runs the editor in a
// window on its home page with the visualiser drawing the scope rings the
// audio thread writes. Renders for at least `seconds` of audio, and on until
// the visualiser has drawn a few frames alongside: the software renderer can
// be slower to draw one than the workload is to render.
EditorRender renderBusyWithEditorOpen(TarquellProcessor& processor, int seconds, RenderCallback render);

} // namespace rt
