#pragma once
// LazyLibrary: a shared library that is loaded the first time one of its
// functions is called rather than with the program, and the functions the
// program calls from it. Each such library has a source file that includes the
// library's own header and defines, with C linkage, every function the program
// calls, forwarding to the address looked up here: the call sites stay as they
// are and the compiler checks every definition against the library's
// prototype. A forwarder called when the library cannot be loaded answers
// FailedCall(): the feature fails as when its device or server is missing.

#include "SharedLibraryLoader.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

template <std::size_t Count>
class LazyLibrary {
public:
    constexpr LazyLibrary(const char* inName, const std::array<const char*, Count>& inFunctionNames)
        : mName(inName), mFunctionNames(inFunctionNames)
    {
    }

    // Loads the library when it is not yet (once, from whichever thread calls
    // first): whether it is there with every function the program calls.
    bool IsAvailable() { return Loaded().available; }

    // The address of function inIndex of the names given; null when the
    // library is not available.
    template <typename Function>
    Function Get(std::size_t inIndex)
    {
        return reinterpret_cast<Function>(Loaded().functions[inIndex]);
    }

    // Tests: from now on the functions come from the library of inName
    // instead (a name that is not installed makes the library missing);
    // nullptr goes back to the library's own name. Not for use while other
    // threads call the library.
    void LoadForTesting(const char* inName)
    {
        if (inName == nullptr) {
            mTesting.store(nullptr, std::memory_order_release);
            return;
        }
        auto table = std::make_unique<Table>(Load(inName));
        mTesting.store(table.get(), std::memory_order_release);
        mTestingTable = std::move(table);
    }

    // From now on the functions come from a fresh instance of the library,
    // loaded from a private copy of its file; the instance used so far stays
    // loaded, as it is, and is never called again. False, with the instance
    // used so far still in use, when no copy can be loaded. Main thread, while
    // no other thread calls the library.
    bool LoadFreshInstance()
    {
        if (!Loaded().available)
            return false;
        auto table = std::make_unique<Table>();
        table->available = SharedLibraryLoader::LoadPrivateCopy(mName, mFunctionNames.data(),
                                                                table->functions.data(), Count);
        if (!table->available)
            return false;
        mFresh.store(table.get(), std::memory_order_release);
        mFreshTables.push_back(std::move(table));
        return true;
    }

    // What a forwarder answers when the library is missing: a null pointer,
    // false, inFailure for a signed integer (the library's own way of saying
    // that a call failed) and zero for anything else.
    template <typename Result>
    static Result FailedCall(long inFailure)
    {
        if constexpr (std::is_void_v<Result>)
            return;
        else if constexpr (std::is_integral_v<Result> && std::is_signed_v<Result>)
            return static_cast<Result>(inFailure);
        else
            return Result{};
    }

private:
    struct Table {
        std::array<void*, Count> functions{};
        bool available = false;
    };

    Table Load(const char* inName) const
    {
        Table table;
        table.available =
            SharedLibraryLoader::Load(inName, mFunctionNames.data(), table.functions.data(), Count);
        return table;
    }

    const Table& Loaded()
    {
        if (const Table* testing = mTesting.load(std::memory_order_acquire))
            return *testing;
        if (const Table* fresh = mFresh.load(std::memory_order_acquire))
            return *fresh;
        std::call_once(mOnce, [this] { mDefault = Load(mName); });
        return mDefault;
    }

    const char* mName;
    std::array<const char*, Count> mFunctionNames;
    std::once_flag mOnce;
    Table mDefault;
    std::atomic<const Table*> mTesting{nullptr};
    std::unique_ptr<Table> mTestingTable;
    // Every fresh instance's table is kept, so that no caller is left with
    // one that was freed.
    std::atomic<const Table*> mFresh{nullptr};
    std::vector<std::unique_ptr<Table>> mFreshTables;
};

// The parts of a forwarder list entry F(result, name, parameters, arguments).
#define VELMORA_LAZY_NAME(result, name, parameters, arguments) #name,
#define VELMORA_LAZY_INDEX(result, name, parameters, arguments) k_##name,
// A forwarder of library inLibrary (a LazyLibrary) whose failure value for
// signed integers is inFailure.
#define VELMORA_LAZY_FORWARDER(inLibrary, inFailure, result, name, parameters, arguments)                      \
    extern "C" result name parameters                                                                          \
    {                                                                                                          \
        auto function = inLibrary.Get<decltype(&name)>(k_##name);                                            \
        if (function == nullptr)                                                                               \
            return decltype(inLibrary)::FailedCall<result>(inFailure);                                         \
        return function arguments;                                                                             \
    }
