#pragma once
// Within its scope, permission checks of this process are those of an
// ordinary user: a test run by root acts as "nobody" (real and effective
// user and group; the saved ids stay root's, so the scope's end takes them
// back), one run by any other user stays as it is. Only calls that ask the
// system about permissions belong in the scope: files written in it belong
// to that user, and root's folders may be closed to it.

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

class StUnprivilegedUser {
public:
    StUnprivilegedUser()
    {
        if (::geteuid() != 0) {
            mUnprivileged = true;
            return;
        }
        const passwd* nobody = ::getpwnam("nobody");
        const uid_t user = nobody != nullptr ? nobody->pw_uid : 65534;
        const gid_t group = nobody != nullptr ? nobody->pw_gid : 65534;
        if (::setresgid(group, group, 0) != 0)
            return;
        if (::setresuid(user, user, 0) != 0) {
            Restore(false);
            return;
        }
        mDropped = mUnprivileged = true;
    }
    ~StUnprivilegedUser()
    {
        if (mDropped)
            Restore(true);
    }
    StUnprivilegedUser(const StUnprivilegedUser&) = delete;
    StUnprivilegedUser& operator=(const StUnprivilegedUser&) = delete;

    // False when root could not act as another user (the checks in the
    // scope would then be root's).
    bool IsUnprivileged() const { return mUnprivileged; }

private:
    static void Restore(bool inUser)
    {
        // The saved ids are root's: both calls are allowed and cannot fail.
        if (inUser && ::setresuid(0, 0, 0) != 0)
            std::abort();
        if (::setresgid(0, 0, 0) != 0)
            std::abort();
    }

    bool mDropped = false;
    bool mUnprivileged = false;
};
