#include "hostsim/plugin_queries.h"

#include "hostsim/profile.h"
#include "hostsim/sdk.h"

namespace hostsim {

namespace {

// A size the plug-in answers past this is taken for nonsense, not a text.
const LRESULT LongestText = 65536;
// A value of *pbChecked no plug-in writes: it tells "left alone" from FALSE and TRUE.
const BOOL Untouched = 0x5A5A;

std::wstring AskWide(const PluginApi &api, HWND window, UINT query)
{
    LRESULT size = api.PlugInProc(window, query, 0, 0);
    if (size <= 0 || size > LongestText) return std::wstring();
    std::vector<wchar_t> buffer((size_t)size + 1, L'\0');
    api.PlugInProc(window, query, (WPARAM)size, (LPARAM)buffer.data());
    return std::wstring(buffer.data());
}

std::wstring AskAnsi(const PluginApi &api, HWND window, UINT query)
{
    LRESULT size = api.PlugInProc(window, query, 0, 0);
    if (size <= 0 || size > LongestText) return std::wstring();
    std::vector<char> buffer((size_t)size + 1, '\0');
    api.PlugInProc(window, query, (WPARAM)size, (LPARAM)buffer.data());
    return AnsiToWide(buffer.data());
}

PluginFacts lastFacts;

} // namespace

const PluginFacts &LastPluginFacts() { return lastFacts; }

PluginFacts AskPluginFacts(const PluginApi &api, HWND window)
{
    PluginFacts facts;
    if (!api.PlugInProc) return facts;
    facts.asked = true;
    facts.unicode = ActiveProfile().unicodeQueries;
    if (!facts.unicode) {
        facts.name = AskAnsi(api, window, EpGetNameA);
        facts.version = AskAnsi(api, window, EpGetVersionA);
        return lastFacts = facts;
    }
    facts.name = AskWide(api, window, EpGetNameW);
    facts.version = AskWide(api, window, EpGetVersionW);
    facts.menuText = AskWide(api, window, EpGetMenuText);
    facts.statusMessage = AskWide(api, window, EpGetStatusMessage);
    for (WPARAM flag = InfoOpenInSameGroup; flag <= InfoCustomBar; ++flag)
        facts.info.push_back({(int)flag, api.PlugInProc(window, EpGetInfo, flag, 0)});
    if (api.QueryStatus) {
        BOOL checked = Untouched;
        facts.queryStatus = api.QueryStatus(window, &checked);
        facts.checked = checked == Untouched ? -1 : checked;
    }
    return lastFacts = facts;
}

} // namespace hostsim
