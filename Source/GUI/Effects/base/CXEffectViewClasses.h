#pragma once
// Registers every effect view class with the view registry (once), so that
// interface files and hosts can make them by kind or class name.

class CXEffectViewClasses {
public:
    static void RegisterAll();
};
