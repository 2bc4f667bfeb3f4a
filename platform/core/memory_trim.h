#pragma once
// Keeps the C library's heap small. No effect where the C library has no such settings.
namespace fc {

/// For a windowed game, called first thing in main, before any thread starts: one heap for
/// every thread (in play only the main thread allocates much; the driver's threads each kept
/// a heap of their own) and the freed top of the heap given back to the system once it passes
/// 128 KiB, rather than after the allocator has raised that limit on its own. Worth about
/// 3 MiB at a windowed level's peak; headless runs keep the defaults, since the level loads'
/// parallel jobs then share one heap's lock and run 5-10 % slower.
void useSmallHeap();

/// Gives the freed heap pages back to the system. Called after a level replaces another,
/// when a whole scene's worth of memory has just been freed: without it the allocator keeps
/// those pages resident and the process grows a little with every load, as new objects land
/// in other free spots.
void releaseFreedMemory();

}  // namespace fc
