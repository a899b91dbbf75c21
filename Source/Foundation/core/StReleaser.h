#pragma once
// StReleaser: releases a referenceable object (CReferenceable's Release) at
// the end of a scope, so that every path out of a function, an exception
// included, gives back the reference it took. Used by the audio files, the
// physical file saver and the import of foreign formats.

template <class T>
struct StReleaser {
    explicit StReleaser(T* inObject = nullptr) : object(inObject) {}
    ~StReleaser()
    {
        if (object != nullptr)
            object->Release(nullptr);
    }
    StReleaser(const StReleaser&) = delete;
    StReleaser& operator=(const StReleaser&) = delete;
    T* object;
};
