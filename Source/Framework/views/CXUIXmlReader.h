#pragma once
// A strict pull reader of the XML the interface files are written in,
// straight over their UTF-8 bytes: an XML declaration, comments,
// processing instructions, elements with attributes in either quotes,
// empty-element tags, and text with the five named entities, character
// references and CDATA sections. Anything else (a document type, a
// namespace prefix, another encoding, elements nested deeper than 256)
// and every well-formedness fault it meets (a cut text, an end tag that
// does not match, a bad reference, a stray character, bytes that are not
// UTF-8) makes it fail; once failed it reads nothing more.
//
// Names and attribute values are views into the text or into the
// reader's own buffers: they last until the next call that reads on.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class CXUIXmlReader {
public:
    CXUIXmlReader(const char* inText, std::size_t inSize);

    // Reads to the next start tag within the current element (the
    // document before the root): true there, with its name and attributes
    // at hand; false at the current element's end or on a fault. Text,
    // comments and processing instructions on the way are passed over.
    bool NextStart();
    // The text of the element whose start tag was just read, up to its
    // end tag, references resolved and line ends made "\n"; comments and
    // processing instructions in it are passed over. A child element is a
    // fault (the text read so far is given).
    std::string_view ElementText();
    // Reads past the end of the element whose start tag was just read.
    void SkipElement();

    // The name of the start tag just read.
    std::string_view Name() const { return mName; }
    // The value of the attribute inName of the start tag just read, its
    // references resolved and its white space made spaces; empty when it
    // has none.
    std::string_view Attribute(std::string_view inName) const;

    bool Failed() const { return mFailed; }

private:
    struct Attr {
        std::string_view name;
        std::string_view value;
        std::string decoded; // the value when it needed resolving
        bool useDecoded = false;
    };

    bool Fail();
    bool ReadDeclaration();
    bool ReadStartTag();
    bool ReadEndTag();
    bool SkipComment();
    bool SkipInstruction();
    // A CDATA section at mPos; its text (line ends made "\n") appended to
    // outText when given.
    bool ReadCData(std::string* outText);
    // Checks the text [inBegin, inEnd) and, when outText is given, appends
    // it resolved.
    bool ReadText(const char* inBegin, const char* inEnd, std::string* outText);
    // Resolves the reference at ioPos ('&' ... ';') into outText (may be
    // null), moving ioPos past it.
    bool ReadReference(const char*& ioPos, const char* inEnd, std::string* outText);
    std::string_view ReadName();
    // "= 'value'" after a name, up to inLimit: the value between its quotes,
    // mPos past them.
    bool ReadValue(const char* inLimit, std::string_view& outValue);
    void SkipSpace();

    const char* mPos;
    const char* mEnd;
    bool mFailed = false;
    bool mEmpty = false; // the start tag just read was an empty-element tag
    bool mRootRead = false;
    std::string_view mName;
    std::vector<Attr> mAttrs;
    std::size_t mAttrCount = 0;
    std::vector<std::string_view> mOpen; // the names of the open elements
    std::string mText;
};
