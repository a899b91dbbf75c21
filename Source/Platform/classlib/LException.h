#pragma once
// The class library's exception: a failure travelling inside one operation,
// carrying a signed 32-bit status code (a Mac OS error, one of the program's
// own codes, or a four-character code such as 'nilP' or 'asrt'). The
// operation that raised it catches it at its end and answers the code.

#include <cstdint>
#include <exception>

using ExceptionCode = std::int32_t;

// Four-character codes as 32-bit big-endian values: FourCC("nilP").
constexpr std::int32_t FourCC(const char (&inCode)[5])
{
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(static_cast<unsigned char>(inCode[0])) << 24) |
                                     (static_cast<std::uint32_t>(static_cast<unsigned char>(inCode[1])) << 16) |
                                     (static_cast<std::uint32_t>(static_cast<unsigned char>(inCode[2])) << 8) |
                                     static_cast<std::uint32_t>(static_cast<unsigned char>(inCode[3])));
}

// An allocation returned nothing or a required object is missing.
constexpr ExceptionCode kErrNilPointer = FourCC("nilP");
// A precondition was refused.
constexpr ExceptionCode kErrAssertion = FourCC("asrt");

class LException : public std::exception {
public:
    explicit LException(ExceptionCode inErrorCode) noexcept : mErrorCode(inErrorCode) {}

    ExceptionCode GetErrorCode() const noexcept { return mErrorCode; }
    const char* what() const noexcept override { return "LException"; }

    [[noreturn]] static void Throw(ExceptionCode inErrorCode);

    // Throws 'nilP' when the pointer is null.
    template <typename T>
    static T* ThrowIfNil(T* inPointer)
    {
        if (inPointer == nullptr)
            Throw(kErrNilPointer);
        return inPointer;
    }

    // Throws the code when it is not 0 (success).
    static void ThrowIfError(ExceptionCode inErrorCode)
    {
        if (inErrorCode != 0)
            Throw(inErrorCode);
    }

    // Throws 'asrt' when the condition does not hold.
    static void ThrowIfNot(bool inCondition)
    {
        if (!inCondition)
            Throw(kErrAssertion);
    }

private:
    ExceptionCode mErrorCode;
};

// The status that most operations answer is a signed 16-bit Mac OS status: a
// thrown four-character code arrives as its low 16 bits ('nilP' as 27728).
constexpr std::int16_t ToShortStatus(ExceptionCode inCode)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(inCode) & 0xFFFFu));
}
