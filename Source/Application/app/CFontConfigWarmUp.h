#pragma once
// CFontConfigWarmUp: the system's font configuration, read on another core
// while the program starts.
//
// The first text a Qt program measures makes fontconfig read its
// configuration files and font caches: a third of the instructions a bare
// window's start runs, all on the main thread. Start has a thread of its own
// read them, first thing in main, while the main thread loads the platform
// and makes the application; Wait, before the first window, joins that
// thread, so the first text finds the configuration loaded. fontconfig
// keeps one configuration for the process and is safe to load from any
// thread: a text measured before Wait only loads it again itself.
// Without Start, Wait does nothing.

class CFontConfigWarmUp
{
public:
    // Once, first thing in main; inWhenDone, when given, is called on the
    // reading thread once its work is over (its core is free again).
    static void Start(void (*inWhenDone)() = nullptr);
    // Once Qt's application is made: the thread goes on with Qt's font list
    // and a first text.
    static void QtApplicationMade();
    // Waits until fontconfig's configuration is read.
    static void Wait();
    // Joins the thread; again, does nothing. Before main ends on every path,
    // before Qt's application goes.
    static void End();
};
