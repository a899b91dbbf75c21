#pragma once
// The start-up trace: with VELMORA_TRACE_STARTUP set (and not "0"), each
// phase of the start and of the first open writes one line to standard
// error with the milliseconds since the process began, and the page faults
// and processor time of all its threads so far, the program it was started
// from included ("velmora start-up 123.4 ms: <phase> (7480 faults, 299.9 ms
// processor)"); VELMORA_TRACE_T0 may give the start on the boot clock more
// finely than the kernel keeps it. Without it a mark costs one test of a
// flag. Used to see where the time goes before the first painted waveform.
class StartupTrace
{
public:
    // Reads the variable; main calls it first.
    static void Init();

    static bool IsOn();

    // Writes the line for inPhase when the trace is on.
    static void Mark(const char* inPhase);
};
