/*
 * Turns rows of a text file into style objects. The file is parsed once, on first use, into a map
 * keyed by table name and style ID; CreateFromTable looks a row up there, settles on an installed
 * font and hands the caller a new object. Font lookups go through a cache guarded by a mutex,
 * which PrepareTable can fill ahead of the first drawing. Separately, one installed CAppTextTraits
 * object is held in a static, and the free CreateCAppTextTraitsByID sends its requests to that
 * object's virtual method.
 */
#include "CAppTextTraits.h"

#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <vector>

#include <QFontDatabase>
#include <QGuiApplication>

#include "AppResources.h"
#include "StatusCodes.h"
#include "ThemeFonts.h"

namespace {

struct StyleRow {
    std::vector<std::string> fonts; // one or two names; empty for a theme font
    // A value of 0 or more picks the system font and makes CreateFromTable ignore the fonts list.
    int themeFont = -1;
    float size = 13.0f;
    float spacing = 0.0f;
    RGBColor colour;
    std::int16_t just = 1;
    bool smallFontRule = false;
};

using StyleTable = std::map<std::pair<std::string, std::int32_t>, StyleRow>;

// Columns are separated by two or more blanks (a font name holds single ones).
std::vector<std::string> SplitColumns(const std::string& inLine)
{
    std::vector<std::string> cells;
    std::size_t at = 0;
    while (at < inLine.size()) {
        const std::size_t gap = inLine.find("  ", at);
        // In "base  5  Some Font" the double blanks give three cells, and the single blank stays
        // inside the last one. A line that starts with blanks yields an empty first cell, which is
        // dropped.
        const std::string cell = inLine.substr(at, gap == std::string::npos ? std::string::npos : gap - at);
        if (!cell.empty())
            cells.push_back(cell);
        if (gap == std::string::npos)
            break;
        at = inLine.find_first_not_of(' ', gap);
        if (at == std::string::npos)
            break;
    }
    return cells;
}

// A file that cannot be opened gives an empty table, so lookups then find nothing. When two rows
// share a table name and ID, the later one wins.
StyleTable ReadTable()
{
    StyleTable table;
    std::ifstream file(AppResources::GetResourcesFolder() + "/TextStyles.txt");
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        const std::vector<std::string> cells = SplitColumns(line);
        // Eight columns are needed: table, ID, font, size, spacing, colour, justification and
        // small-font flag. Shorter lines are skipped, and further columns are ignored.
        if (cells.size() < 8)
            continue;
        try {
            StyleRow row;
            const std::string& font = cells[2];
            if (font.rfind("theme:", 0) == 0) {
                row.themeFont = std::stoi(font.substr(6));
            } else {
                std::stringstream names(font);
                std::string name;
                while (std::getline(names, name, '|'))
                    row.fonts.push_back(name);
            }
            // Made here, not taken from the views' cache: the table may be
            // read on another thread.
            const QFont theme = ThemeFonts::MakeThemeFont(static_cast<std::uint16_t>(std::max(0, row.themeFont)));
            row.size = cells[3] == "theme" ? static_cast<float>(theme.pixelSize()) : std::stof(cells[3]);
            row.spacing = cells[4] == "theme" ? 0.0f : std::stof(cells[4]);
            std::stringstream colour(cells[5]);
            unsigned red = 0, green = 0, blue = 0;
            // The colour cell holds three hexadecimal numbers with single blanks between them, as
            // a double blank would split the cell.
            colour >> std::hex >> red >> green >> blue;
            row.colour = {static_cast<std::uint16_t>(red), static_cast<std::uint16_t>(green),
                          static_cast<std::uint16_t>(blue)};
            row.just = static_cast<std::int16_t>(std::stoi(cells[6]));
            row.smallFontRule = std::stoi(cells[7]) != 0;
            // The row is stored last, so a number that fails to parse in any column throws before
            // the map is touched.
            table[{cells[0], std::stoi(cells[1])}] = row;
        } catch (const std::exception&) {
            // A malformed row defines no style.
        }
    }
    return table;
}

const StyleTable& Table()
{
    // The language runs this initialisation once even when several threads arrive together. Later
    // edits of the file have no effect until the program restarts.
    static const StyleTable table = ReadTable();
    return table;
}

std::unique_ptr<CAppTextTraits>& Installed()
{
    static std::unique_ptr<CAppTextTraits> installed;
    return installed;
}

} // namespace

const char* CAppTextTraits::SystemFontName()
{
    return ThemeFonts::kFamily;
}

namespace {

// Whether the font database has a family: asking it goes through the font
// configuration's substitutions each time, so each name is asked once until
// the installed fonts change (or another application object starts).
bool FontFamilyInstalled(const std::string& inName)
{
    static std::mutex sMutex;
    static std::map<std::string, bool> sKnown;
    static const QObject* sOwner = nullptr;
    const std::lock_guard<std::mutex> lock(sMutex);
    // Answers belong to one application object. When that changes, they are dropped and the change
    // signal is connected anew; using the application as context ends the connection along with
    // it.
    if (sOwner != qGuiApp) {
        sKnown.clear();
        sOwner = qGuiApp;
        if (qGuiApp != nullptr)
            QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, qGuiApp, [] {
                const std::lock_guard<std::mutex> again(sMutex);
                sKnown.clear();
            });
    }
    if (const auto known = sKnown.find(inName); known != sKnown.end())
        return known->second;
    const bool installed = QFontDatabase::hasFamily(QString::fromStdString(inName));
    // Without an application object the answer is not kept, so the question is asked again next
    // time.
    if (qGuiApp != nullptr)
        sKnown.emplace(inName, installed);
    return installed;
}

} // namespace

void CAppTextTraits::PrepareTable()
{
    for (const auto& [key, row] : Table())
        for (const std::string& family : row.fonts)
            FontFamilyInstalled(family);
}

OSStatus CAppTextTraits::CheckFontName(std::string& ioName)
{
    if (FontFamilyInstalled(ioName))
        return kStatusNoErr;
    ioName = SystemFontName();
    return -66;
}

CAppTextTraits* CAppTextTraits::CreateFromTable(const std::string& inTable, std::int32_t inStyleID)
{
    // Names the row by table and ID together, so the same ID can stand for different styles in the
    // two tables.
    const auto found = Table().find({inTable, inStyleID});
    if (found == Table().end())
        return nullptr;
    const StyleRow& row = found->second;
    // Held in a unique_ptr until release, so that an exception during the setup does not leak the
    // style.
    auto style = std::make_unique<CAppTextTraits>();
    std::string name;
    if (row.themeFont >= 0) {
        name = SystemFontName();
    } else {
        name = row.fonts.empty() ? std::string() : row.fonts[0];
        // A failed check has already overwritten name with the system font. The second name is
        // then put in its place and checked in turn, which leaves the system font only if both are
        // missing.
        if (CheckFontName(name) != kStatusNoErr && row.fonts.size() > 1) {
            name = row.fonts[1];
            CheckFontName(name);
        }
    }
    style->Initialize(name, row.size, 0.0f, 1, 0, {1, 0, 0, 1, 0, 0}, nullptr, 1, true);
    style->SetRGBColor(&row.colour);
    style->SetSpacing(row.spacing);
    style->SetJust(row.just);
    // The limit includes size 10 itself. AllowAntiAliasingForSmallFonts answers false, so marked
    // rows of that size or less are drawn without smoothing.
    if (row.smallFontRule && style->GetSize() <= 10.0f && style->GetAllowAntiAliasing())
        style->SetAllowAntiAliasing(AllowAntiAliasingForSmallFonts());
    return style.release();
}

CAppTextTraits* CAppTextTraits::CreateCAppTextTraitsByID(std::int32_t inStyleID) const
{
    return CreateFromTable("base", inStyleID);
}

OSStatus CAppTextTraits::Initialize(const std::string& inName, float inSize, float inSpacing,
                                    std::uint32_t inEncoding, std::int32_t inDrawingMode,
                                    const std::array<float, 6>& inTransform, const RGBColor* inColor,
                                    std::int16_t inJust, bool inAllowAntiAliasing)
{
    mName = inName.substr(0, 255);
    mSize = inSize;
    mSpacing = inSpacing;
    mEncoding = inEncoding;
    mDrawingMode = inDrawingMode;
    mTransform = inTransform;
    // A null colour keeps the one already set, which lets CreateFromTable pass null and set the
    // colour afterwards.
    if (inColor != nullptr)
        mColor = *inColor;
    mJust = inJust;
    mAllowAntiAliasing = inAllowAntiAliasing;
    return kStatusNoErr;
}

OSStatus CAppTextTraits::SetName(const std::string& inName) { mName = inName.substr(0, 255); return kStatusNoErr; }
OSStatus CAppTextTraits::SetSize(float inSize) { mSize = inSize; return kStatusNoErr; }
OSStatus CAppTextTraits::SetSpacing(float inSpacing) { mSpacing = inSpacing; return kStatusNoErr; }
OSStatus CAppTextTraits::SetTextEncoding(std::uint32_t inEncoding) { mEncoding = inEncoding; return kStatusNoErr; }
OSStatus CAppTextTraits::SetTextAffineTransform(const std::array<float, 6>& inTransform)
{
    mTransform = inTransform;
    return kStatusNoErr;
}
OSStatus CAppTextTraits::SetJust(std::int16_t inJust) { mJust = inJust; return kStatusNoErr; }
OSStatus CAppTextTraits::SetAllowAntiAliasing(bool inAllow) { mAllowAntiAliasing = inAllow; return kStatusNoErr; }

OSStatus CAppTextTraits::SetRGBColor(const RGBColor* inColor)
{
    if (inColor == nullptr)
        return kStatusBadArgument;
    mColor = *inColor;
    return kStatusNoErr;
}

OSStatus CAppTextTraits::GetRGBColor(RGBColor* outColor) const
{
    if (outColor == nullptr)
        return kStatusBadArgument;
    *outColor = mColor;
    return kStatusNoErr;
}

// The answer still belongs to the static holder, so callers must not delete it or keep it across
// an Assign or Dispose call.
CAppTextTraits* CAppTextTraits::GetCAppTextTraits()
{
    return Installed().get();
}

// Takes ownership of the object, which must come from new, and deletes the one installed before.
// Passing null leaves no table installed.
OSStatus CAppTextTraits::AssignCAppTextTraitsStaticInstance(CAppTextTraits* inTable)
{
    Installed().reset(inTable);
    return kStatusNoErr;
}

void CAppTextTraits::DisposeCAppTextTraitsStaticInstance()
{
    Installed().reset();
}

// The caller owns the style. Which rows are searched depends on the class of the installed object,
// since the call is virtual.
CAppTextTraits* CreateCAppTextTraitsByID(std::int32_t inStyleID)
{
    const CAppTextTraits* table = CAppTextTraits::GetCAppTextTraits();
    return table != nullptr ? table->CreateCAppTextTraitsByID(inStyleID) : nullptr;
}
