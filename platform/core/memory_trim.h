#pragma once
// Gives the C library's freed heap pages back to the system. Called after a level replaces
// another, when a whole scene's worth of memory has just been freed: without it the
// allocator keeps those pages resident and the process grows a little with every load, as
// new objects land in other free spots. No effect where the C library has no such call.
namespace fc {

void releaseFreedMemory();

}  // namespace fc
