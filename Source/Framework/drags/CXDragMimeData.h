#pragma once
// The data of a drag: each flavour is the MIME type
// application/x-velmora-<flavour>. In-process flavours carry a typed object
// that only this process can read: a receiver accepts them only when the
// drop's data casts to this class (a drag from another program never
// does). A promised file is written only when a receiver asks for
// text/uri-list, and only once.

#include <any>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <QMimeData>
#include <QStringList>

#include "MacTypes.h"

class CXDragMimeData : public QMimeData {
public:
    // "application/x-velmora-VmAD".
    static QString MimeTypeFor(OSType inFlavor);
    // The local files a drop names (its file URLs), in order.
    static std::vector<std::string> LocalFiles(const QMimeData* inData);

    // Bytes of a flavour that any receiver may read.
    void AddFlavor(OSType inFlavor, const QByteArray& inData);
    bool HasFlavor(OSType inFlavor) const { return hasFormat(MimeTypeFor(inFlavor)); }

    // A flavour whose data is an object of this process.
    template <typename T> void SetInProcess(OSType inFlavor, T* inObject)
    {
        mInProcess[inFlavor] = inObject;
        setData(MimeTypeFor(inFlavor), QByteArray());
    }
    // The object of an in-process flavour of a drop, or null (another
    // program's drag, another type, or no such flavour).
    template <typename T> static T* InProcess(const QMimeData* inData, OSType inFlavor)
    {
        const auto* data = dynamic_cast<const CXDragMimeData*>(inData);
        if (data == nullptr)
            return nullptr;
        const auto found = data->mInProcess.find(inFlavor);
        if (found == data->mInProcess.end())
            return nullptr;
        T* const* object = std::any_cast<T*>(&found->second);
        return object != nullptr ? *object : nullptr;
    }

    // The writer answers the path of the file it wrote (empty: failure).
    void SetPromisedFile(std::function<std::string()> inWriter);
    bool HasPromisedFile() const { return static_cast<bool>(mPromisedWriter); }
    // The path written (empty until asked).
    const std::string& GetPromisedPath() const { return mPromisedPath; }

    QStringList formats() const override;
    bool hasFormat(const QString& inMimeType) const override;

protected:
    QVariant retrieveData(const QString& inMimeType, QMetaType inType) const override;

private:
    std::map<OSType, std::any> mInProcess;
    std::function<std::string()> mPromisedWriter;
    mutable std::string mPromisedPath;
    mutable bool mPromiseKept = false;
};
