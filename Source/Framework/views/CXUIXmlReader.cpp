/*
 * Moves one cursor, mPos, forward through a byte range that it neither copies nor changes, and
 * hands the caller one start tag at a time. The constructor skips a byte order mark, checks the
 * encoding and reads a declaration; after that NextStart, ElementText and SkipElement are the
 * calls that move on. The stack mOpen ties them together: a start tag pushes its name, and an end
 * tag must match the top and pops it. A fault sets mFailed, which nothing clears, so a false from
 * NextStart means either the end of an element or a fault, and Failed() tells which. The input
 * bytes must outlive the reader, because names and plain values point into them.
 */
#include "CXUIXmlReader.h"

#include <cstdint>
#include <cstring>

#include <QByteArray>
#include <QString>

#include "TextEncoding.h"

namespace {

// These four are the white space of XML. Form feed and vertical tab are left out on purpose of the
// isspace family, so they fail as stray characters.
bool IsSpace(char inChar)
{
    return inChar == ' ' || inChar == '\n' || inChar == '\t' || inChar == '\r';
}

bool IsNameStart(char inChar)
{
    // char may be signed, which would make bytes from 0x80 up negative; the cast lets the last
    // test work. Each byte of a multi-byte character counts as a name character, so such names
    // pass whole without being decoded. This leans on the constructor having checked the UTF-8.
    const auto c = static_cast<unsigned char>(inChar);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
}

bool IsNameChar(char inChar)
{
    return IsNameStart(inChar) || (inChar >= '0' && inChar <= '9') || inChar == '-' || inChar == '.';
}

// A character XML lets a document hold.
bool IsXmlChar(unsigned long inCode)
{
    // The gaps are the point: most control characters, the surrogates 0xD800 to 0xDFFF, and 0xFFFE
    // and 0xFFFF are refused. So "&#0;" and "&#xD800;" are faults.
    return inCode == 0x9 || inCode == 0xA || inCode == 0xD || (inCode >= 0x20 && inCode <= 0xD7FF) ||
           (inCode >= 0xE000 && inCode <= 0xFFFD) || (inCode >= 0x10000 && inCode <= 0x10FFFF);
}

// The code must have passed IsXmlChar, as it has in ReadReference. Code 233, for instance, is
// appended as the two bytes C3 A9.
void AppendUtf8(std::string& ioText, char32_t inCode)
{
    const QByteArray bytes = QString::fromUcs4(&inCode, 1).toUtf8();
    ioText.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

bool StartsWith(const char* inPos, const char* inEnd, std::string_view inPrefix)
{
    // The length is compared first, so memcmp does not read past inEnd when the text stops in the
    // middle of a marker.
    return static_cast<std::size_t>(inEnd - inPos) >= inPrefix.size() &&
           std::memcmp(inPos, inPrefix.data(), inPrefix.size()) == 0;
}

// The first inWhat in [inPos, inEnd), or null.
const char* Find(const char* inPos, const char* inEnd, std::string_view inWhat)
{
    const std::string_view text(inPos, static_cast<std::size_t>(inEnd - inPos));
    const std::size_t at = text.find(inWhat);
    return at == std::string_view::npos ? nullptr : inPos + at;
}

bool EqualNoCase(std::string_view inA, std::string_view inB)
{
    if (inA.size() != inB.size())
        return false;
    for (std::size_t i = 0; i < inA.size(); ++i) {
        char a = inA[i], b = inB[i];
        if (a >= 'A' && a <= 'Z')
            a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z')
            b = static_cast<char>(b - 'A' + 'a');
        if (a != b)
            return false;
    }
    return true;
}

// "UTF-8" in any case, its '-' maybe left out.
bool IsUtf8Name(std::string_view inName)
{
    return EqualNoCase(inName, "UTF-8") || EqualNoCase(inName, "UTF8");
}

// Characters a comment or processing instruction may not hold.
bool HoldsControls(const char* inBegin, const char* inEnd)
{
    for (const char* p = inBegin; p < inEnd; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c < 0x20 && c != '\n' && c != '\t' && c != '\r')
            return true;
    }
    return false;
}

// The first byte at or after inPos that is not ASCII, or inEnd.
const char* FirstNonAscii(const char* inPos, const char* inEnd)
{
    // The top bit of each of eight bytes: a zero result means all eight are ASCII. The mask is the
    // same in every byte, so byte order does not matter, and memcpy lets inPos have any alignment.
    // On a hit the loop stops at the start of the word, and the byte loop below finds the exact
    // place.
    constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
    while (inEnd - inPos >= 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, inPos, sizeof word);
        if ((word & kHighBits) != 0)
            break;
        inPos += 8;
    }
    while (inPos < inEnd && static_cast<unsigned char>(*inPos) < 0x80)
        ++inPos;
    return inPos;
}

} // namespace

CXUIXmlReader::CXUIXmlReader(const char* inText, std::size_t inSize) : mPos(inText), mEnd(inText + inSize)
{
    if (StartsWith(mPos, mEnd, "\xEF\xBB\xBF"))
        mPos += 3;
    // Text that is not well-formed UTF-8 is not read at all.
    const char* other = FirstNonAscii(mPos, mEnd);
    // ASCII bytes are whole characters, so the check can start at the first other byte without
    // splitting one. A purely ASCII text skips it.
    if (other != mEnd && !IsValidUTF8(std::string_view(other, static_cast<std::size_t>(mEnd - other)))) {
        Fail();
        return;
    }
    // The byte after "<?xml" must be a space or '?'; otherwise "<?xml-stylesheet" would be taken
    // for the declaration rather than left to SkipInstruction. A fault found here is seen later
    // through mFailed.
    if (StartsWith(mPos, mEnd, "<?xml") && mEnd - mPos > 5 && (IsSpace(mPos[5]) || mPos[5] == '?'))
        ReadDeclaration();
}

// Returns false so that a caller can record the fault and leave in one statement.
bool CXUIXmlReader::Fail()
{
    mFailed = true;
    return false;
}

bool CXUIXmlReader::ReadDeclaration()
{
    // The end is found first and serves as the limit for ReadValue, so a quote left open in the
    // declaration cannot pair with one further on in the document.
    const char* close = Find(mPos, mEnd, "?>");
    if (close == nullptr)
        return Fail();
    mPos += 5;
    // version, then maybe encoding (UTF-8 only is read), then maybe
    // standalone, in that order.
    bool first = true;
    std::string_view last;
    for (;;) {
        const char* before = mPos;
        SkipSpace();
        if (mPos == close && !first)
            break;
        // Nothing skipped means no white space before the next name. An empty "<?xml ?>" gets past
        // this test but fails in ReadValue, since its name is not followed by '='.
        if (mPos == before)
            return Fail();
        const std::string_view name = ReadName();
        std::string_view value;
        if (!ReadValue(close, value))
            return false;
        // last holds the order: encoding may only follow version, and standalone may follow either
        // but not itself. Version, standalone, encoding fails at the third, because last is then
        // "standalone".
        const bool known = first ? name == "version" && value == "1.0"
                                 : (name == "encoding" && last == "version" && IsUtf8Name(value)) ||
                                       (name == "standalone" && last != "standalone" &&
                                        (value == "yes" || value == "no"));
        if (!known)
            return Fail();
        first = false;
        last = name;
    }
    mPos = close + 2;
    return true;
}

// Gives the raw characters between the quotes; references and line breaks are left for
// ReadStartTag to resolve. The position may have moved when it fails, which does no harm since a
// failed reader stops.
bool CXUIXmlReader::ReadValue(const char* inLimit, std::string_view& outValue)
{
    SkipSpace();
    if (mPos >= inLimit || *mPos != '=')
        return Fail();
    ++mPos;
    SkipSpace();
    if (mPos >= inLimit || (*mPos != '"' && *mPos != '\''))
        return Fail();
    const char quote = *mPos++;
    // Only the quote that opened the value closes it, so the other kind may stand inside, as in
    // "it's".
    const char* close = static_cast<const char*>(std::memchr(mPos, quote, static_cast<std::size_t>(inLimit - mPos)));
    if (close == nullptr)
        return Fail();
    outValue = std::string_view(mPos, static_cast<std::size_t>(close - mPos));
    mPos = close + 1;
    return true;
}

void CXUIXmlReader::SkipSpace()
{
    while (mPos < mEnd && IsSpace(*mPos))
        ++mPos;
}

// Gives an empty view and leaves mPos alone when no name starts here; the tag and instruction
// readers take that as a fault.
std::string_view CXUIXmlReader::ReadName()
{
    const char* begin = mPos;
    if (mPos < mEnd && IsNameStart(*mPos)) {
        ++mPos;
        while (mPos < mEnd && IsNameChar(*mPos))
            ++mPos;
    }
    return {begin, static_cast<std::size_t>(mPos - begin)};
}

bool CXUIXmlReader::ReadReference(const char*& ioPos, const char* inEnd, std::string* outText)
{
    const char* begin = ioPos + 1;
    // The search ends at inEnd, the end of the value or text run, so an '&' cannot borrow a ';'
    // from beyond it.
    const char* semicolon = static_cast<const char*>(std::memchr(begin, ';', static_cast<std::size_t>(inEnd - begin)));
    if (semicolon == nullptr)
        return Fail();
    const std::string_view reference(begin, static_cast<std::size_t>(semicolon - begin));
    char named = 0;
    if (reference == "lt")
        named = '<';
    else if (reference == "gt")
        named = '>';
    else if (reference == "amp")
        named = '&';
    else if (reference == "quot")
        named = '"';
    else if (reference == "apos")
        named = '\'';
    if (named != 0) {
        if (outText != nullptr)
            *outText += named;
    } else {
        if (reference.size() < 2 || reference[0] != '#')
            return Fail(); // no other entity is known
        // Only a small 'x' marks hexadecimal. "&#X41;" is read as decimal and fails at the 'X'.
        const bool hex = reference[1] == 'x';
        const std::string_view digits = reference.substr(hex ? 2 : 1);
        if (digits.empty())
            return Fail();
        unsigned long code = 0;
        for (const char c : digits) {
            int digit = -1;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            if (digit < 0)
                return Fail();
            code = code * (hex ? 16 : 10) + static_cast<unsigned long>(digit);
            // Testing after each digit keeps code small enough that the next multiplication cannot
            // overflow, however many digits there are. For "&#x41;" code goes 4, then 4 x 16 + 1 =
            // 65, the letter A.
            if (code > 0x10FFFF)
                return Fail();
        }
        if (!IsXmlChar(code))
            return Fail();
        // The character goes straight to the output, past the line-end and white-space folding of
        // the callers: "&#13;" stays a carriage return in text, and "&#10;" stays a line feed in
        // an attribute.
        if (outText != nullptr)
            AppendUtf8(*outText, static_cast<char32_t>(code));
    }
    ioPos = semicolon + 1;
    return true;
}

bool CXUIXmlReader::ReadText(const char* inBegin, const char* inEnd, std::string* outText)
{
    // With no element open the text is before or after the root, where even a reference is a
    // fault.
    if (mOpen.empty()) {
        // Outside the root: white space only.
        for (const char* p = inBegin; p < inEnd; ++p)
            if (!IsSpace(*p))
                return Fail();
        return true;
    }
    const char* run = inBegin; // not yet appended
    // Appends the stretch of plain bytes that waits from run up to inTo. Each branch that writes
    // something else must flush first and then set run past what it consumed, or bytes would be
    // lost or doubled.
    const auto flush = [&](const char* inTo) {
        if (outText != nullptr)
            outText->append(run, static_cast<std::size_t>(inTo - run));
    };
    const char* p = inBegin;
    while (p < inEnd) {
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c != '&' && c != ']') {
            ++p;
        } else if (c == '&') {
            flush(p);
            if (!ReadReference(p, inEnd, outText))
                return false;
            run = p;
        } else if (c == ']') {
            // "]]>" may not stand in plain text, while a single ']' may. inEnd is a '<' or the end
            // of the input, so the marker cannot be cut in two by it.
            if (StartsWith(p, inEnd, "]]>"))
                return Fail();
            ++p;
        } else if (c == '\r') {
            // Line ends are read as "\n", whatever wrote them.
            flush(p);
            if (outText != nullptr)
                *outText += '\n';
            // "a\r\nb" comes out as "a\nb": the pair is stepped over as one line end, and a lone
            // '\r' makes one as well.
            p += (p + 1 < inEnd && p[1] == '\n') ? 2 : 1;
            run = p;
        } else if (c == '\n' || c == '\t') {
            ++p;
        } else {
            return Fail();
        }
    }
    flush(inEnd);
    return true;
}

bool CXUIXmlReader::SkipComment()
{
    // The search starts after "<!--", so the dashes of the opening do not count as the close and
    // "<!-->" is not a whole comment. The first "--" found must be the end, so "--->" fails too.
    const char* dashes = Find(mPos + 4, mEnd, "--");
    if (dashes == nullptr || dashes + 2 >= mEnd || dashes[2] != '>' || HoldsControls(mPos, dashes))
        return Fail(); // cut, or "--" inside
    mPos = dashes + 3;
    return true;
}

bool CXUIXmlReader::SkipInstruction()
{
    mPos += 2;
    const std::string_view target = ReadName();
    if (target.empty() || EqualNoCase(target, "xml") || target.find(':') != std::string_view::npos)
        return Fail(); // the declaration comes first or not at all
    // The target must end at white space or at "?>"; a character that merely stops ReadName, as in
    // "<?a+b?>", is a fault.
    if (mPos < mEnd && !IsSpace(*mPos) && !StartsWith(mPos, mEnd, "?>"))
        return Fail();
    const char* close = Find(mPos, mEnd, "?>");
    if (close == nullptr || HoldsControls(mPos, close))
        return Fail();
    mPos = close + 2;
    return true;
}

bool CXUIXmlReader::ReadCData(std::string* outText)
{
    // 9 is the length of "<![CDATA[", which the caller has already matched. Inside, '&' and '<'
    // are ordinary characters.
    const char* begin = mPos + 9;
    const char* close = Find(begin, mEnd, "]]>");
    if (close == nullptr)
        return Fail();
    for (const char* p = begin; p < close; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c < 0x20 && c != '\n' && c != '\t' && c != '\r')
            return Fail();
        // A skipped section is still checked for control characters; only the output is left out.
        if (outText == nullptr)
            continue;
        if (c == '\r') {
            *outText += '\n';
            if (p + 1 < close && p[1] == '\n')
                ++p;
        } else {
            *outText += static_cast<char>(c);
        }
    }
    mPos = close + 3;
    return true;
}

bool CXUIXmlReader::ReadStartTag()
{
    if (mOpen.empty() && mRootRead)
        return Fail(); // one root only
    // The tree is read and built recursively: a hostile depth would run the
    // stack out long before any real window nests this deep.
    constexpr std::size_t kMaxDepth = 256;
    // Tested before the push, so at most 256 names are open at once, the root included.
    if (mOpen.size() >= kMaxDepth)
        return Fail();
    ++mPos;
    mName = ReadName();
    if (mName.empty() || mName.find(':') != std::string_view::npos)
        return Fail(); // no namespace prefixes
    // Only the count is reset. The old entries stay in mAttrs so that their strings' memory is
    // reused, and nothing at or above mAttrCount may be read.
    mAttrCount = 0;
    for (;;) {
        const char* before = mPos;
        SkipSpace();
        if (mPos >= mEnd)
            return Fail();
        if (*mPos == '>') {
            ++mPos;
            mEmpty = false;
            break;
        }
        if (*mPos == '/') {
            if (mPos + 1 >= mEnd || mPos[1] != '>')
                return Fail();
            mPos += 2;
            mEmpty = true;
            break;
        }
        // Tested after '>' and '/', which need no space before them: <a> passes, while a="1"b="2"
        // fails at b.
        if (mPos == before)
            return Fail(); // attributes are set apart by white space
        const std::string_view name = ReadName();
        // Names with a prefix are refused except "xmlns:" ones, which are stored like any other
        // attribute.
        if (name.empty() || (name.find(':') != std::string_view::npos && name.substr(0, 6) != "xmlns:"))
            return Fail();
        for (std::size_t i = 0; i < mAttrCount; ++i)
            if (mAttrs[i].name == name)
                return Fail(); // given twice
        std::string_view value;
        if (!ReadValue(mEnd, value))
            return false;
        // Growing the vector moves the entries and may move the decoded strings. value points into
        // the input, and Attribute makes its view of decoded only when asked, so no view held here
        // goes stale.
        if (mAttrCount == mAttrs.size())
            mAttrs.emplace_back();
        Attr& attr = mAttrs[mAttrCount++];
        attr.name = name;
        attr.value = value;
        attr.decoded.clear();
        attr.useDecoded = false;
        // A value with references or white space other than spaces is
        // resolved; the plain ones stay views of the text.
        const char* close = value.data() + value.size();
        const char* run = value.data();
        for (const char* p = run; p < close;) {
            const auto c = static_cast<unsigned char>(*p);
            // A '<' in a value is a fault, which also catches many values whose closing quote is
            // missing. For "a&amp;b" the loop appends "a", then '&', and the tail "b" follows
            // after the loop.
            if (c >= 0x20 && c != '&' && c != '<') {
                ++p;
                continue;
            }
            if (c == '<' || (c < 0x20 && c != '\n' && c != '\t' && c != '\r'))
                return Fail();
            attr.useDecoded = true;
            attr.decoded.append(run, static_cast<std::size_t>(p - run));
            if (c == '&') {
                if (!ReadReference(p, close, &attr.decoded))
                    return false;
            } else {
                attr.decoded += ' ';
                p += (c == '\r' && p + 1 < close && p[1] == '\n') ? 2 : 1;
            }
            run = p;
        }
        if (attr.useDecoded)
            attr.decoded.append(run, static_cast<std::size_t>(close - run));
    }
    // An empty-element tag is pushed as well; mEmpty tells the next reading call to pop it without
    // looking for an end tag.
    mOpen.push_back(mName);
    mRootRead = true;
    return true;
}

bool CXUIXmlReader::ReadEndTag()
{
    mPos += 2;
    const std::string_view name = ReadName();
    SkipSpace();
    // The name must be that of the innermost open element, so crossed tags such as <a><b></a> fail
    // here. White space is allowed only after the name.
    if (mPos >= mEnd || *mPos != '>' || mOpen.empty() || name != mOpen.back())
        return Fail();
    ++mPos;
    mOpen.pop_back();
    return true;
}

bool CXUIXmlReader::NextStart()
{
    if (mFailed)
        return false;
    // Reports the end of "<a/>" without moving mPos, so a caller handles it just like "<a></a>".
    if (mEmpty) {
        mEmpty = false;
        mOpen.pop_back();
        return false;
    }
    for (;;) {
        const char* open = static_cast<const char*>(std::memchr(mPos, '<', static_cast<std::size_t>(mEnd - mPos)));
        // The text is thrown away but still checked, so a bad reference fails even where nobody
        // reads the text.
        if (!ReadText(mPos, open != nullptr ? open : mEnd, nullptr))
            return false;
        if (open == nullptr) {
            mPos = mEnd;
            // The input may end only after a root has been read and closed. A good end returns
            // false too.
            if (!mOpen.empty() || !mRootRead)
                Fail(); // cut
            return false;
        }
        mPos = open;
        if (StartsWith(mPos, mEnd, "<!--")) {
            if (!SkipComment())
                return false;
        } else if (StartsWith(mPos, mEnd, "<![CDATA[")) {
            if (mOpen.empty())
                return Fail();
            if (!ReadCData(nullptr))
                return false;
        } else if (StartsWith(mPos, mEnd, "<?")) {
            if (!SkipInstruction())
                return false;
        } else if (StartsWith(mPos, mEnd, "</")) {
            // False whether or not the end tag was right; a wrong one has set mFailed.
            ReadEndTag();
            return false;
        } else if (StartsWith(mPos, mEnd, "<!")) {
            // Must come after the tests for comments and CDATA, which also begin with "<!".
            return Fail(); // no document types
        } else {
            return ReadStartTag();
        }
    }
}

std::string_view CXUIXmlReader::ElementText()
{
    if (mFailed)
        return {};
    // An empty-element tag has no text, and its element is closed here, as the normal path closes
    // it through ReadEndTag.
    if (mEmpty) {
        mEmpty = false;
        mOpen.pop_back();
        return {};
    }
    const char* begin = mPos;
    const char* open = static_cast<const char*>(std::memchr(mPos, '<', static_cast<std::size_t>(mEnd - mPos)));
    if (open == nullptr) {
        Fail();
        return {};
    }
    // Most texts are one plain run up to their end tag: a view of the text.
    bool plain = StartsWith(open, mEnd, "</");
    for (const char* p = begin; plain && p < open; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        // '&' and '\r' need rewriting and ']' needs the "]]>" test, so one of them sends the text
        // down the slower path, as does a comment or CDATA section before the end tag.
        plain = c < 0x20 ? (c == '\n' || c == '\t') : (c != '&' && c != ']');
    }
    if (plain) {
        mPos = open;
        if (!ReadEndTag())
            return {};
        return {begin, static_cast<std::size_t>(open - begin)};
    }
    // The slow path gathers the pieces in mText, so a view it gave for an earlier element is no
    // longer good from here on.
    mText.clear();
    for (;;) {
        if (!ReadText(mPos, open, &mText))
            return mText;
        mPos = open;
        if (StartsWith(mPos, mEnd, "<!--")) {
            if (!SkipComment())
                return mText;
        } else if (StartsWith(mPos, mEnd, "<![CDATA[")) {
            if (!ReadCData(&mText))
                return mText;
        } else if (StartsWith(mPos, mEnd, "<?")) {
            if (!SkipInstruction())
                return mText;
        } else if (StartsWith(mPos, mEnd, "</")) {
            ReadEndTag();
            return mText;
        } else {
            Fail(); // an element inside the text
            return mText;
        }
        open = static_cast<const char*>(std::memchr(mPos, '<', static_cast<std::size_t>(mEnd - mPos)));
        if (open == nullptr) {
            Fail();
            return mText;
        }
    }
}

void CXUIXmlReader::SkipElement()
{
    if (mOpen.empty())
        return;
    // The depth once this element is closed. Each NextStart opens a child or closes one level:
    // with two elements open, outer is 1 and the loop runs until one is left. A fault ends it
    // early.
    const std::size_t outer = mOpen.size() - 1;
    while (!mFailed && mOpen.size() > outer)
        NextStart();
}

std::string_view CXUIXmlReader::Attribute(std::string_view inName) const
{
    // An attribute given as "" and one that is missing both answer an empty view.
    for (std::size_t i = 0; i < mAttrCount; ++i)
        if (mAttrs[i].name == inName)
            return mAttrs[i].useDecoded ? std::string_view(mAttrs[i].decoded) : mAttrs[i].value;
    return {};
}
