// Memory beyond the program's own 64 KiB segment. The tables live in one
// block that DOS gives (all the conventional memory left), addressed by
// linear address; each access loads a segment register for the bytes it
// moves. Two stacks share the block: the run's lasting data grows from the
// bottom, the data of one step (a partner's name table) from the top, so that
// whichever needs the room can have it.
#pragma once

#include "runtime/types.h"

using FarAddress = u32;  // segment * 16 + offset; 0: none

void FarRead(FarAddress from, void* to, u16 count);
void FarWrite(FarAddress to, const void* from, u16 count);
void FarFill(FarAddress to, u8 value, u32 count);
u8 FarByte(FarAddress at);
u16 FarWord(FarAddress at);
u32 FarDword(FarAddress at);
void FarSetByte(FarAddress at, u8 value);
void FarSetWord(FarAddress at, u16 value);
void FarSetDword(FarAddress at, u32 value);
// Copies between two far places, the regions apart or `to` below `from`.
void FarCopy(FarAddress to, FarAddress from, u32 count);

// Takes every paragraph DOS has left for the two stacks; false when the
// program's own block could not be shrunk to its segment first.
bool TakeFarMemory();

// Room from the bottom, kept for the run; 0 when there is none.
FarAddress LastingRoom(u32 bytes);
// Gives back the lasting room from `at` on.
void ReleaseLastingRoom(FarAddress at);
// Room from the top for the step at hand; 0 when there is none.
FarAddress StepRoom(u32 bytes);
// Gives back all the step's room, down to the mark if one is set.
void EndStep();
// What the step room holds now stays until the mark is cleared: room for a
// whole scan below which each pairing's steps come and go.
void MarkStep();
void ClearStepMark();
// The room still free between the two stacks.
u32 FreeFarRoom();
