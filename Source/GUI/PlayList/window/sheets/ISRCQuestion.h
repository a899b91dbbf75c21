#pragma once
// The question asked before an invalid ISRC code is stored (alone in its
// file: the alert header and the sheet header both name the command record).

// Shows the warning about an invalid ISRC code; true only when the user
// chooses "Keep it". Return and Escape choose "Cancel".
bool KeepInvalidISRCCode();
