#pragma once

namespace orv {

// Some libraries (the windowing run time among them) leave the upper halves of the
// wide vector registers in use on the thread that called them. Until they are
// cleared, every plain floating-point instruction on that thread waits on them and
// numeric work runs many times slower. Clearing them changes no value in use; it is
// a no-op on processors without wide vector registers.
void ClearUpperVectorState();

}  // namespace orv
