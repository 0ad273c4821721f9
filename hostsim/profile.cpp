/*
 * Keeps one active profile for the process, a copy of a preset that SelectProfile overwrites and
 * ProfileScope restores.
 */
#include "hostsim/profile.h"

namespace hostsim {

namespace {

// In the order of the struct's switches.
const Profile ClassicProfile = {"classic", false, false, false, false, false, false,
                                false,     false, false, false, false, false, false};
const Profile SdkProfile = {"sdk", true, true, true, true, true, true,
                            true,  true, true, true, true, true, true};

Profile active = ClassicProfile;

} // namespace

const Profile &ActiveProfile() { return active; }

bool SelectProfile(const std::string &name, bool ownProcess)
{
    if (name == "classic") active = ClassicProfile;
    else if (name == "sdk") active = SdkProfile;
    else return false;
    // Changes only the active copy, so selecting "sdk" again without ownProcess brings both
    // switches back.
    if (ownProcess) active.tabs = active.shareProcess = false;
    return true;
}

ProfileScope::ProfileScope(const std::string &name, bool ownProcess) : saved_(active)
{
    // The result is dropped: an unknown name leaves the active profile as it was, ownProcess
    // included.
    SelectProfile(name, ownProcess);
}

ProfileScope::~ProfileScope() { active = saved_; }

} // namespace hostsim
