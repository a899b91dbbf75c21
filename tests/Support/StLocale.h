#pragma once
// Switches the C library to another locale for a scope, as Qt does at start
// with the user's (LANG=de_DE.UTF-8 and the like), and puts back the locale
// it found. The first of the names the machine has generated is taken;
// when it has none, IsSet() is false, the locale stays, and a test skips.

#include <clocale>
#include <initializer_list>
#include <string>

class StLocale {
public:
    explicit StLocale(std::initializer_list<const char*> inNames)
    {
        if (const char* current = std::setlocale(LC_ALL, nullptr); current != nullptr)
            mPrevious = current;
        for (const char* name : inNames) {
            if (std::setlocale(LC_ALL, name) != nullptr) {
                mSet = true;
                return;
            }
        }
    }
    ~StLocale() { std::setlocale(LC_ALL, mPrevious.c_str()); }
    StLocale(const StLocale&) = delete;
    StLocale& operator=(const StLocale&) = delete;

    // A locale that writes a comma before the fraction digits.
    static StLocale DecimalComma() { return StLocale({"de_DE.UTF-8", "fr_FR.UTF-8", "ru_RU.UTF-8", "de_DE"}); }
    // Turkish, whose capital of "i" is the dotted one: in its UTF-8 form the
    // C library leaves "I" and "i" as they are, in its 8-bit form it maps
    // them to letters outside ASCII.
    static StLocale Turkish() { return StLocale({"tr_TR.UTF-8", "tr_TR.ISO-8859-9", "tr_TR"}); }

    bool IsSet() const { return mSet; }

private:
    std::string mPrevious = "C";
    bool mSet = false;
};
