#pragma once

namespace orv {

// The windowing run time (when it starts, and in some runs of its event loop) leaves the
// upper halves of the wide vector registers in use on the GUI thread. Until they are
// cleared, every switch between our plain (SSE) code and the maths library's wide
// (AVX/FMA) routines costs a state save on processors that track it: measured on this
// program's own slope field and on a loop of std::atan, the work ran 8 to 20 times slower
// on the GUI thread (and on threads it starts, which inherit the state) than before the
// run time started, and as fast again once cleared. So it is cleared where control comes
// back from the run time: once it has started, at the start of every handler, after each
// event pump and after every modal dialog or message box. Clearing changes no value in
// use; it does nothing on processors without wide vector registers.
void ClearUpperVectorState();

}  // namespace orv
