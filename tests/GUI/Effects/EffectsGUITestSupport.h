#pragma once
// Helpers of the effect view tests: a panel made from its interface-file
// window the way the off-line sheet makes it, a command handler that records
// what it is told, and effects with a scripted parameter list.

#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include "CAUPlugIn.h"
#include "CCommandHandler.h"
#include "CEditorProcessing.h"
#include "CXEffectViewClasses.h"
#include "CXInterfaceFile.h"
#include "CXView.h"
#include "CXViewCreator.h"

namespace effectsgui {

// The panel T of window inWindow (T::kClassName unless given) in inFile,
// made in place of its placeholder; the window stays alive with the fixture.
template <class T> struct LoadedPanel {
    std::unique_ptr<QWidget> window;
    T* panel = nullptr;

    explicit LoadedPanel(const std::string& inFile = "AudioEditor", const std::string& inWindow = T::kClassName)
    {
        CXEffectViewClasses::RegisterAll();
        OSStatus status = 0;
        window.reset(CXInterfaceFile::Load(inFile, inWindow, nullptr, &status));
        if (window == nullptr)
            return;
        QWidget* placeholder = CXView::FindHIViewByID(window.get(), {T::kKind, T::kViewID});
        if (placeholder != nullptr)
            panel = dynamic_cast<T*>(CXViewCreator::CreateForPlaceholder(placeholder, &status));
    }
};

// Records the commands an owner is told.
class RecordingOwner : public CCommandHandler {
public:
    struct Told {
        std::int32_t command;
        void* param;
        const void* prms; // the processing record of the message, when told
    };
    bool ObeyCommand(std::int32_t inCommand, void* ioParam) override
    {
        const auto* message = static_cast<const CEditorProcessing::ProcessEfxMsg*>(ioParam);
        told.push_back({inCommand, ioParam, message != nullptr ? message->prms : nullptr});
        return true;
    }
    std::vector<Told> told;
};

// A plug-in whose parameters are scripted: kinds 'f' slider, 'b' boolean,
// 'e' enumeration of three values.
class ScriptedPlugIn : public CAUPlugIn {
public:
    explicit ScriptedPlugIn(std::string inKinds) : mKinds(std::move(inKinds)), mValues(mKinds.size(), 0.0f) {}
    std::uint32_t GetNumOfParameters() const override { return static_cast<std::uint32_t>(mKinds.size()); }
    float GetParameterValue(std::uint32_t inIndex) const override
    {
        return inIndex < mValues.size() ? mValues[inIndex] : 0.0f;
    }
    OSStatus DoSetParameterValue(std::int32_t inIndex, float inValue) override
    {
        if (inIndex < 0 || static_cast<std::size_t>(inIndex) >= mValues.size())
            return -50;
        mValues[static_cast<std::size_t>(inIndex)] = inValue;
        ++sets;
        return 0;
    }
    OSStatus GetParameterName(std::uint32_t inIndex, StringPtr outName) const override
    {
        const std::string name = "P" + std::to_string(inIndex);
        outName[0] = static_cast<unsigned char>(name.size());
        std::copy(name.begin(), name.end(), outName + 1);
        return 0;
    }
    bool IsIndexedParameter(std::uint32_t inIndex) const override { return mKinds.at(inIndex) == 'e'; }
    bool IsBooleanParameter(std::uint32_t inIndex) const override { return mKinds.at(inIndex) == 'b'; }
    OSStatus GetParameterValueStrings(std::uint32_t, std::vector<std::string>* outStrings) const override
    {
        *outStrings = {"Low", "Middle", "High"};
        return 0;
    }
    std::vector<float>& Values() { return mValues; }
    int sets = 0;

private:
    std::string mKinds;
    std::vector<float> mValues;
};

} // namespace effectsgui
