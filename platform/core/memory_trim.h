#pragma once
// Keeps the C library's heap small. Every program built on the engine (the game, its tests
// and benchmarks alike) starts with one heap for all threads, since in play only the main
// thread allocates much (the driver's and the sound's threads rarely do, and each extra heap
// keeps free pages of its own), and with the freed top of the heap given back to the system
// once it passes 128 KiB, rather than after the allocator has raised that limit on its own.
// No effect where the C library has no such settings.
namespace fc {

/// Gives the freed heap pages back to the system. Called after a level replaces another,
/// when a whole scene's worth of memory has just been freed: without it the allocator keeps
/// those pages resident and the process grows a little with every load, as new objects land
/// in other free spots.
void releaseFreedMemory();

}  // namespace fc
