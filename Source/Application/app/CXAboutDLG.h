#pragma once
// CXAboutDLG: the About window, loaded as "About DLG" of "ApplicationDLGs":
// the program's name and version over its picture, an OK button that ends
// the application-modal loop and a web button (command 2000) that opens the
// product's page and leaves the window open.

#include <cstdint>
#include <string>

#include "CXDialog.h"

class QLabel;

class CXAboutDLG : public CXDialog {
public:
    static constexpr std::int32_t kTextID = 1200;
    static constexpr std::int32_t kImageID = 1000;
    static constexpr std::int32_t kWebButtonID = 2000;
    static constexpr std::int32_t kCmdWebPage = 2000;
    static constexpr const char* kWebPage = "https://velmora.org/";

    // Opens an address; the default starts the user's browser. Tests
    // install their own.
    using URLLauncher = OSStatus (*)(const std::string& inURL);

    CXAboutDLG();
    ~CXAboutDLG() override;

    // Wraps the text control; puts the picture behind the other controls.
    OSStatus FinishCreateSelf() override;
    void SetText(const std::string& inText);
    std::string GetText() const;

    bool HandleCommand(std::int32_t inCommand) override;

    // Makes, shows and runs the window until OK, then destroys it. Every
    // failure is swallowed: answers 0.
    static OSStatus ExecuteDialog(const std::string& inText);
    // The previous launcher; null restores the browser.
    static URLLauncher SetURLLauncher(URLLauncher inLauncher);

private:
    QLabel* mText = nullptr;
};
