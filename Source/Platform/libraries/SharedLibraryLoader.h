#pragma once
// SharedLibraryLoader: opens a shared library by its soname and looks up the
// functions the program calls from it, all at once. Used by the libraries
// that are loaded the first time one of their functions is called
// (LazyLibrary) instead of with the program.

#include <cstddef>

#include <dlfcn.h>

class SharedLibraryLoader {
public:
    // Opens inName and writes the address of each of the inCount functions
    // named in inFunctionNames to the same place of outFunctions. True when the
    // library and every function were found; otherwise every address is null,
    // the library is closed again and what is missing is written to the
    // standard error, so that the feature it serves fails as when its device
    // is missing.
    static bool Load(const char* inName, const char* const* inFunctionNames, void** outFunctions,
                     std::size_t inCount);
    // As Load, but from a private copy of the file of inName, which must be
    // loaded already: a second instance of the library with state of its own,
    // beside the one loaded so far. The copy lives in memory only.
    static bool LoadPrivateCopy(const char* inName, const char* const* inFunctionNames, void** outFunctions,
                                std::size_t inCount);
    // The function inName of the library opened as inLibrary, as the type
    // of outFunction: whether the library has it.
    template <typename Function>
    static bool Find(void* inLibrary, const char* inName, Function& outFunction)
    {
        outFunction = reinterpret_cast<Function>(::dlsym(inLibrary, inName));
        return outFunction != nullptr;
    }
};
