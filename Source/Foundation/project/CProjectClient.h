#pragma once
// CProjectClient: the mix-in of every object that stores itself in the
// project file (documents, mixers, MIDI ports and the like). A client
// registers with the project manager (CProjectManager) while it is made and
// leaves it when destroyed; when the project is saved or loaded the
// manager's subclass asks each client, in registration order, to write or
// read its record at the stream's present position. The ID code names the
// client's record in the file and the project version is the version of its
// stored layout; each subclass sets both.

#include <cstdint>

#include "MacTypes.h"

class CProjectManager;
class CXStream;

// A client's stored record is not usable.
constexpr OSStatus kStatusProjectDataUnusable = 5924;
// A client's stored record has a version it cannot read.
constexpr OSStatus kStatusProjectVersionUnreadable = 5925;

class CProjectClient {
public:
    static constexpr OSType kUnknownIDCode = TypeCode("????");
    static constexpr float kDefaultProjectVersion = 1.1f;

    CProjectClient() = default;
    CProjectClient(const CProjectClient&) = delete;
    CProjectClient& operator=(const CProjectClient&) = delete;
    // Leaves its project manager.
    virtual ~CProjectClient();

    // Leaves any manager, then registers with inManager (null: the single
    // project manager, when there is one). Answers 0.
    virtual OSStatus AddToProjectManager(CProjectManager* inManager = nullptr);
    // Leaves the manager it is registered with. Answers 0.
    virtual OSStatus RemoveFromProjectManager();

    virtual OSType GetProjectClientIDCode() const { return mIDCode; }
    virtual float GetProjectVersion() const { return mProjectVersion; }

    // Read or write the client's record body at the stream's position.
    // Readers answer 5925 for a version they cannot read and 5924 for data
    // they cannot use. The base ones do nothing and answer 0.
    virtual OSStatus ReadProjectData(CXStream* inStream, std::uint32_t* ioUnused);
    virtual OSStatus WriteProjectData(CXStream* inStream, std::uint32_t* ioUnused);

    CProjectManager* GetRegisteredManager() const { return mProjectManager; }
    // Set by the manager when it lists or unlists the client.
    void SetRegisteredManager(CProjectManager* inManager) { mProjectManager = inManager; }

protected:
    OSType mIDCode = kUnknownIDCode;
    float mProjectVersion = kDefaultProjectVersion;

private:
    CProjectManager* mProjectManager = nullptr;
};
