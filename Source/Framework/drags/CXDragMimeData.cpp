#include "CXDragMimeData.h"

#include <QUrl>

#include "ControlID.h"

namespace {
const QString kUriList = QStringLiteral("text/uri-list");

// The URL of a local file from its path's bytes: a name that is not UTF-8
// (legal on Linux) keeps its bytes percent-encoded, where a QString made
// from the path would have replaced them and named another file.
QUrl FileUrl(const std::string& inPath)
{
    const QByteArray path = QByteArray::fromStdString(inPath).toPercentEncoding("/");
    return QUrl::fromEncoded(QByteArray(inPath.starts_with('/') ? "file://" : "file:") + path, QUrl::StrictMode);
}
}

QString CXDragMimeData::MimeTypeFor(OSType inFlavor)
{
    return QStringLiteral("application/x-velmora-") + QString::fromStdString(ControlID::SignatureText(inFlavor));
}

void CXDragMimeData::AddFlavor(OSType inFlavor, const QByteArray& inData)
{
    setData(MimeTypeFor(inFlavor), inData);
}

void CXDragMimeData::SetPromisedFile(std::function<std::string()> inWriter)
{
    mPromisedWriter = std::move(inWriter);
    mPromiseKept = false;
    mPromisedPath.clear();
}

QStringList CXDragMimeData::formats() const
{
    QStringList list = QMimeData::formats();
    if (mPromisedWriter && !list.contains(kUriList))
        list.append(kUriList);
    return list;
}

bool CXDragMimeData::hasFormat(const QString& inMimeType) const
{
    return (inMimeType == kUriList && mPromisedWriter) || QMimeData::hasFormat(inMimeType);
}

QVariant CXDragMimeData::retrieveData(const QString& inMimeType, QMetaType inType) const
{
    if (inMimeType == kUriList && mPromisedWriter) {
        if (!mPromiseKept) {
            mPromiseKept = true;
            mPromisedPath = mPromisedWriter();
        }
        if (mPromisedPath.empty())
            return {};
        const QUrl url = FileUrl(mPromisedPath);
        if (inType.id() == QMetaType::QByteArray || inType.id() == QMetaType::QString)
            return url.toEncoded() + "\r\n";
        return QVariant(QList<QVariant>{url});
    }
    return QMimeData::retrieveData(inMimeType, inType);
}

std::vector<std::string> CXDragMimeData::LocalFiles(const QMimeData* inData)
{
    std::vector<std::string> files;
    if (inData == nullptr || !inData->hasUrls())
        return files;
    for (const QUrl& url : inData->urls()) {
        if (!url.isLocalFile())
            continue;
        // A local file's path byte for byte: a name that is not UTF-8 (legal
        // on Linux) stays percent-encoded in its URL, and the URL's text
        // form names another file.
        if (url.host().isEmpty())
            files.push_back(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString());
        else
            files.push_back(url.toLocalFile().toStdString());
    }
    return files;
}
