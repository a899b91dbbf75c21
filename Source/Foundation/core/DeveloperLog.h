#pragma once
// The developer log: levelled printf-style messages on standard error.
// Negative levels are problems and always print, with a prefix ("WARNING: "
// -1, "ERROR: " -2, "INTERNAL ERROR: " -3, "FATAL ERROR: " any other); a
// level of -10 or lower ends the process with exit status 1 after printing.
// Levels 0 and up print only up to the verbosity, which Log_Init sets to 0.
// A line feed ends the message unless the format ends with a blank or a
// carriage return. Each message is written and flushed in one piece.

// Sets the verbosity to 0; the application calls it once at start.
void Log_Init();

// Logs a message; the answer carries no meaning.
int Log_Message(int inLevel, const char* inFormat, ...) __attribute__((format(printf, 2, 3)));

// The level at and below which messages end the process.
constexpr int kLogExitLevel = -10;
