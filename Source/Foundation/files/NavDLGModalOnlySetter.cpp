/*
 * The constructor sets the modal-only flag and keeps the old value, which the destructor puts
 * back.
 */
#include "NavDLGModalOnlySetter.h"

#include "CXFileNavigationClient.h"

NavDLGModalOnlySetter::NavDLGModalOnlySetter()
    : mPrevious(CXFileNavigationClient::SetFileNavigationDLGShouldBeModalOnly(1))
{
}

NavDLGModalOnlySetter::~NavDLGModalOnlySetter()
{
    CXFileNavigationClient::SetFileNavigationDLGShouldBeModalOnly(mPrevious);
}
