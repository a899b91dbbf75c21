/*
 * Runs one background thread that parses each given interface file and decodes the PNG pictures it
 * names; the results are dropped here, since the calls are made for the caches they fill. Start
 * and Stop share gReader under gMutex, which Read does not take, so Stop can hold it while
 * waiting. A finished thread stays joinable, so a further Start does nothing until Stop has joined
 * it.
 */
#include "CXInterfacePrefetch.h"

#include <mutex>
#include <set>
#include <system_error>
#include <thread>

#include <QImage>

#include "CXInterfaceFile.h"
#include "CXInterfaceTemplate.h"
#include "CXMenuBarResource.h"
#include "CXView.h"
#include "StSignalsHeld.h"

namespace {

std::mutex gMutex;
// Must be joined by Stop before static destruction: a std::thread destroyed while joinable ends
// the program.
std::thread gReader;

// The picture names among a node's properties and its children's.
void CollectPictures(const CXInterfaceTemplate::Node& inNode, std::set<std::string>& ioNames)
{
    for (const CXInterfaceTemplate::Property& property : inNode.properties)
        if (property.value.typeId() == QMetaType::QString) {
            const QString value = property.value.toString();
            if (value.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
                ioNames.insert(value.toStdString());
        }
    for (const CXInterfaceTemplate::Node& child : inNode.children)
        CollectPictures(child, ioNames);
}

// In the order the windows are built: each file, then the pictures it
// names first; the menu bar's file last.
void Read(const std::vector<std::pair<std::string, std::string>>& inInterfaces, const std::string& inMenuBarFile)
{
    std::set<std::string> decoded;
    for (const auto& [folder, window] : inInterfaces) {
        const std::string path = CXInterfaceFile::PathOf(folder, window);
        // Passes over the same names that CXInterfaceFile::Load refuses.
        if (path.empty() || folder.find("..") != std::string::npos || window.find('/') != std::string::npos)
            continue;
        const auto parsed = CXInterfaceTemplate::Get(path);
        if (!parsed)
            continue;
        std::set<std::string> pictures;
        CollectPictures(parsed->Root(), pictures);
        // A picture named by two windows is decoded once: the second insert answers false.
        for (const std::string& name : pictures)
            if (decoded.insert(name).second) {
                QImage image;
                CXView::LoadCGImageFromMainBundle(name, image, CXView::kPNGImage);
            }
    }
    if (!inMenuBarFile.empty()) {
        std::vector<CXMenuBarResource::Menu> menus;
        std::string error;
        CXMenuBarResource::Load(inMenuBarFile, menus, error);
    }
}

} // namespace

void CXInterfacePrefetch::Start(std::vector<std::pair<std::string, std::string>> inInterfaces,
                                std::string inMenuBarFile)
{
    const std::lock_guard<std::mutex> lock(gMutex);
    if (gReader.joinable())
        return;
    // The reading thread takes no signal.
    const StSignalsHeld held;
    try {
        // The arguments are moved into the closure, so the thread works on its own data after
        // Start returns.
        gReader = std::thread([interfaces = std::move(inInterfaces), menuBarFile = std::move(inMenuBarFile)] {
            Read(interfaces, menuBarFile);
        });
    } catch (const std::system_error&) {
        // No thread to spare: each window reads its files itself.
    }
}

void CXInterfacePrefetch::Stop()
{
    const std::lock_guard<std::mutex> lock(gMutex);
    if (gReader.joinable())
        gReader.join();
}
