#pragma once
// The markers and regions of a player as its file stores them: the
// application chunk written when the file is saved. Throws LException.

#include <memory>

class CAppSpecificChunk;
class CAudioFilePlayer;

std::unique_ptr<CAppSpecificChunk> MakePlayerAppChunk(CAudioFilePlayer& inPlayer);
