// Worker threads that must not take the CPU from the frames.
#pragma once

namespace zb {

// Lowers the calling thread's share of the CPU below the frame thread's, for a worker whose work
// may wait (decoding a picture that shows a little later): on a phone's few cores, or with the
// software renderer's threads busy, the frame then keeps its pace while the worker goes on in the
// time left. Only the calling thread changes; where the system allows no change, nothing does.
void lowerThreadPriority();

}  // namespace zb
