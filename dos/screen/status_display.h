// The status screen: its frame, its four value fields and the ESC abort.
#pragma once

#include "runtime/bytes.h"
#include "runtime/types.h"

void DrawStatusFrame(bool ignoring_extensions, bool single_area);
void ShowAreaLabel(u32 area, Bytes name);
void ShowCurrentFile(Bytes name);
void ShowCheckingArea(Bytes name);
void ShowDupCount(i64 tally);
// Called for every index entry: now and then the held value fields are
// shown, so that the screen moves.
void KeepScreenMoving();
// Takes at most one waiting key; ESC ends the run with the final tally shown.
void CheckAbortKey(i64 tally);
// Every key still waiting when the walk ends, so that an ESC typed ahead counts.
void CheckAbortKeyAtWalkEnd(i64 tally);
