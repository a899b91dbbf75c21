/*
 * Throws the given code wrapped in an LException, never returning.
 */
#include "LException.h"

void LException::Throw(ExceptionCode inErrorCode)
{
    throw LException(inErrorCode);
}
