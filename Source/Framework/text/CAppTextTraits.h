#pragma once
// A text style: font name, size, character spacing, encoding, drawing mode,
// transform, colour, justification (-1 right, 1 centred, other left) and
// whether it may be anti-aliased. Views hold style IDs and ask for a new
// style each time they draw (CreateCAppTextTraitsByID); the answers come
// from the installed style table, read from Resources/TextStyles.txt. The
// framework's table serves the rows marked base; the application's table
// (CVLMATextTraits) serves its own rows first. Fonts that are not installed
// fall back to the row's second name, then to the system font.

#include <array>
#include <cstdint>
#include <string>

#include "MacTypes.h"
#include "RGBColor.h"

class CAppTextTraits {
public:
    CAppTextTraits() = default;
    virtual ~CAppTextTraits() = default;

    // A new style owned by the caller, or null when the ID names no style.
    virtual CAppTextTraits* CreateCAppTextTraitsByID(std::int32_t inStyleID) const;

    OSStatus Initialize(const std::string& inName, float inSize, float inSpacing, std::uint32_t inEncoding,
                        std::int32_t inDrawingMode, const std::array<float, 6>& inTransform, const RGBColor* inColor,
                        std::int16_t inJust, bool inAllowAntiAliasing);
    OSStatus SetName(const std::string& inName);
    OSStatus SetSize(float inSize);
    OSStatus SetSpacing(float inSpacing);
    OSStatus SetTextEncoding(std::uint32_t inEncoding);
    OSStatus SetTextAffineTransform(const std::array<float, 6>& inTransform);
    OSStatus SetRGBColor(const RGBColor* inColor);
    OSStatus SetJust(std::int16_t inJust);
    OSStatus SetAllowAntiAliasing(bool inAllow);
    const std::string& GetName() const { return mName; }
    float GetSize() const { return mSize; }
    float GetSpacing() const { return mSpacing; }
    std::uint32_t GetTextEncoding() const { return mEncoding; }
    const std::array<float, 6>& GetTextAffineTransform() const { return mTransform; }
    OSStatus GetRGBColor(RGBColor* outColor) const;
    std::int16_t GetJust() const { return mJust; }
    bool GetAllowAntiAliasing() const { return mAllowAntiAliasing; }

    // The installed table.
    static CAppTextTraits* GetCAppTextTraits();
    static OSStatus AssignCAppTextTraitsStaticInstance(CAppTextTraits* inTable);
    static void DisposeCAppTextTraitsStaticInstance();
    static bool AllowAntiAliasingForSmallFonts() { return false; }
    // 0 when the font is installed; otherwise the name becomes the system
    // font's and the answer is -66.
    static OSStatus CheckFontName(std::string& ioName);
    static const char* SystemFontName();
    // Reads the style table and asks the font database once for each family
    // it names, so that the first texts drawn find the answers: any thread,
    // once the Qt application exists.
    static void PrepareTable();

protected:
    // The style of one row of the named table ("base" or "application").
    static CAppTextTraits* CreateFromTable(const std::string& inTable, std::int32_t inStyleID);

private:
    std::string mName;
    float mSize = 13.0f;
    float mSpacing = 0.0f;
    std::uint32_t mEncoding = 1;
    std::int32_t mDrawingMode = 0;
    std::array<float, 6> mTransform{1, 0, 0, 1, 0, 0};
    RGBColor mColor;
    std::int16_t mJust = 1;
    bool mAllowAntiAliasing = true;
};

// The installed table's style of that ID; null without a table or style.
CAppTextTraits* CreateCAppTextTraitsByID(std::int32_t inStyleID);
