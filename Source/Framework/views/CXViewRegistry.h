#pragma once
// The view classes that interface files and code may create, by class name
// ("CXButton") and by kind ('cBtn'). Each class registers once (its
// RegisterClass); a factory makes the widget and a record factory makes the
// class's default creation record. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MacTypes.h"

class CXView;
struct CXViewPrms;
class QWidget;

class CXViewRegistry {
public:
    using Factory = std::function<CXView*(QWidget* inParent)>;
    using RecordFactory = std::function<std::unique_ptr<CXViewPrms>()>;

    struct Entry {
        std::string className;
        OSType kind = 0;
        Factory make;
        RecordFactory makeRecord;
    };

    // False (and nothing changes) when the class is registered already.
    static bool Register(const std::string& inClassName, OSType inKind, Factory inFactory,
                         RecordFactory inRecordFactory);
    static bool IsRegistered(const std::string& inClassName);
    static const Entry* Find(const std::string& inClassName);
    static const Entry* FindByKind(OSType inKind);
    static std::vector<std::string> ClassNames();
    // Registers every view class of the framework.
    static void RegisterFrameworkClasses();

    // Registers T under its kClassName and kKind with its Prms record.
    template <typename T> static void RegisterClass()
    {
        Register(T::kClassName, T::kKind, [](QWidget* inParent) -> CXView* { return new T(inParent); },
                 []() -> std::unique_ptr<CXViewPrms> { return std::make_unique<typename T::Prms>(); });
    }
};
