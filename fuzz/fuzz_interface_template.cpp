// Reads arbitrary bytes as an interface file: the parse never reads past
// the bytes, and a template it keeps can be walked whole.

#include <cstdint>
#include <cstdlib>

#include <QByteArray>

#include "CXInterfaceTemplate.h"

namespace {

using Node = CXInterfaceTemplate::Node;

std::size_t Walk(const Node& inNode)
{
    std::size_t size = static_cast<std::size_t>(inNode.className.size() + inNode.name.size() + inNode.tabTitle.size());
    for (const auto& property : inNode.properties)
        size += static_cast<std::size_t>(property.name.size() + property.value.toString().size());
    for (const QString& item : inNode.items)
        size += static_cast<std::size_t>(item.size());
    size += static_cast<std::size_t>(CXInterfaceTemplate::Geometry(inNode).width());
    size += CXInterfaceTemplate::IDOf(inNode) == ControlID() ? 0 : 1;
    for (const Node& child : inNode.children)
        size += Walk(child);
    return size;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    // The bytes as given, without a copy's terminating zero to lean on.
    const QByteArray text =
        QByteArray::fromRawData(reinterpret_cast<const char*>(inData), static_cast<qsizetype>(inSize));
    const auto parsed = CXInterfaceTemplate::Parse(text);
    if (parsed == nullptr)
        return 0;
    if (Walk(parsed->Root()) == SIZE_MAX)
        std::abort();
    (void)parsed->FindNode("tPrt:7");
    return 0;
}
