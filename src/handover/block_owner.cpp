#include "handover/block_owner.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include "base/file_paths.h"
#include "base/guards.h"
#include "base/text.h"

namespace {

LONGLONG CreationTime(HANDLE process)
{
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user))
        return 0;
    return (LONGLONG)(((ULONGLONG)created.dwHighDateTime << 32) | created.dwLowDateTime);
}

// Asked once; a plain variable, as the module keeps no guarded statics.
LONGLONG OwnStartTime;

// The security of the block: full access for the user's logon session (else the user) and
// nobody else, at the process's integrity level. Null when it cannot be built: then no block.
class BlockSecurity {
public:
    BlockSecurity()
    {
        HANDLE token = NULL;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
            return;
        HandleGuard guard(token);
        wchar_t sddl[512] = L"D:P";
        wchar_t *who = LogonSid(token);
        if (!who)
            who = TokenSid(token, TokenUser);
        if (!who)
            return;
        bool built = TextAppend(sddl, 512, L"(A;;GA;;;") && TextAppend(sddl, 512, who) &&
                     TextAppend(sddl, 512, L")");
        LocalFree(who);
        if (wchar_t *level = TokenSid(token, TokenIntegrityLevel)) {
            built = built && TextAppend(sddl, 512, L"S:(ML;;NWNRNX;;;") && TextAppend(sddl, 512, level) &&
                    TextAppend(sddl, 512, L")");
            LocalFree(level);
        }
        if (!built || !ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor_, NULL))
            descriptor_ = NULL;
        attributes_.nLength = sizeof attributes_;
        attributes_.lpSecurityDescriptor = descriptor_;
        attributes_.bInheritHandle = FALSE;
    }
    ~BlockSecurity()
    {
        if (descriptor_)
            LocalFree(descriptor_);
    }
    SECURITY_ATTRIBUTES *Attributes() { return descriptor_ ? &attributes_ : NULL; }

private:
    static wchar_t *StringOf(PSID sid)
    {
        wchar_t *text = NULL;
        return ConvertSidToStringSidW(sid, &text) ? text : NULL;
    }
    static wchar_t *LogonSid(HANDLE token)
    {
        char buffer[4096];
        DWORD size = 0;
        if (!GetTokenInformation(token, TokenGroups, buffer, sizeof buffer, &size))
            return NULL;
        TOKEN_GROUPS *groups = (TOKEN_GROUPS *)buffer;
        for (DWORD i = 0; i < groups->GroupCount; ++i)
            if ((groups->Groups[i].Attributes & SE_GROUP_LOGON_ID) == SE_GROUP_LOGON_ID)
                return StringOf(groups->Groups[i].Sid);
        return NULL;
    }
    // The SID that leads the token's answer of `kind` (its user, its integrity label).
    static wchar_t *TokenSid(HANDLE token, TOKEN_INFORMATION_CLASS kind)
    {
        char buffer[512];
        DWORD size = 0;
        if (!GetTokenInformation(token, kind, buffer, sizeof buffer, &size))
            return NULL;
        return StringOf(((SID_AND_ATTRIBUTES *)buffer)->Sid);
    }

    PSECURITY_DESCRIPTOR descriptor_ = NULL;
    SECURITY_ATTRIBUTES attributes_;
};

// True when the existing object's owner is this process's user (the owner it gives to what it
// makes, or the user itself): a block another user made first is not ours to trust. An object
// the system keeps no owner for (Wine's, made without security attributes) is taken as ours.
bool OwnedByUs(HANDLE object)
{
    PSID owner = NULL;
    PSECURITY_DESCRIPTOR descriptor = NULL;
    if (GetSecurityInfo(object, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner, NULL, NULL, NULL,
                        &descriptor) != ERROR_SUCCESS)
        return false;
    bool ours = owner == NULL;
    HANDLE token = NULL;
    if (owner && OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        char buffer[512];
        DWORD size = 0;
        if (GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size))
            ours = EqualSid(owner, ((TOKEN_USER *)buffer)->User.Sid) != FALSE;
        if (!ours && GetTokenInformation(token, TokenOwner, buffer, sizeof buffer, &size))
            ours = EqualSid(owner, ((TOKEN_OWNER *)buffer)->Owner) != FALSE;
        CloseHandle(token);
    }
    LocalFree(descriptor);
    return ours;
}

} // namespace

LONGLONG OwnStart()
{
    if (!OwnStartTime)
        OwnStartTime = CreationTime(GetCurrentProcess());
    return OwnStartTime;
}

// True while the process `id` that began at `start` runs: an id alone may have been given to
// another process since.
bool ProcessIs(LONG id, LONGLONG start)
{
    if (id == 0)
        return false;
    if ((DWORD)id == GetCurrentProcessId())
        return start == OwnStart();
    HandleGuard process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, (DWORD)id));
    if (!process)
        return GetLastError() == ERROR_ACCESS_DENIED; // it runs, though it cannot be looked at
    return WaitForSingleObject(process, 0) == WAIT_TIMEOUT && CreationTime(process) == start;
}

// True when the process runs this host's own program: a hand-over comes from a host, never
// from a program that only knows the block.
bool RunsOwnHost(LONG id, LONGLONG start)
{
    if ((DWORD)id == GetCurrentProcessId())
        return start == OwnStart();
    if (!ProcessIs(id, start))
        return false;
    HandleGuard process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, (DWORD)id));
    wchar_t theirs[PathUnits], own[PathUnits];
    DWORD units = PathUnits;
    DWORD ownLength = GetModuleFileNameW(NULL, own, PathUnits);
    return process && QueryFullProcessImageNameW(process, 0, theirs, &units) && ownLength > 0 &&
           ownLength < PathUnits && SameFile(theirs, own);
}

// Whoever makes the block reserves the whole limit and commits nothing: a later writer of a
// larger text, in any process, commits the pages its text needs.
HANDLE MakeBlock(const wchar_t *name, size_t bytes)
{
    BlockSecurity security;
    if (!security.Attributes())
        return NULL;
    HANDLE block = CreateFileMappingW(INVALID_HANDLE_VALUE, security.Attributes(), PAGE_READWRITE | SEC_RESERVE, 0,
                                      (DWORD)bytes, name);
    if (block && GetLastError() == ERROR_ALREADY_EXISTS && !OwnedByUs(block)) {
        CloseHandle(block);
        return NULL;
    }
    return block;
}

