#pragma once
// CXInterfacePrefetch: the interface files the first windows are built from,
// parsed on another core while the program starts, with the pictures their
// controls name decoded, then the menu bar's file.
//
// The templates, pictures and menus go to the caches the windows read
// (CXInterfaceTemplate::Get, CXView::LoadCGImageFromMainBundle,
// CXMenuBarResource::Load): a window built later finds them ready, one built
// meanwhile waits for the file being parsed or decodes a picture itself. Nothing else changes: a file that
// cannot be read is left to the window, which reports it.

#include <string>
#include <utility>
#include <vector>

class CXInterfacePrefetch
{
public:
    // Each a folder and a window's name, as CXInterfaceFile::Load takes
    // them. Once the Qt application exists (pictures are decoded by Qt's
    // readers); a second Start while one runs does nothing.
    // inMenuBarFile, when given, is read after them.
    static void Start(std::vector<std::pair<std::string, std::string>> inInterfaces,
                      std::string inMenuBarFile = {});
    // Waits for the end of the reading. Before the Qt application goes.
    static void Stop();
};
