#include "hostsim/plugin_queries.h"

#include "hostsim/profile.h"
#include "hostsim/sdk.h"

namespace hostsim {

namespace {

// A size the plug-in answers past this is taken for nonsense, not a text.
const LRESULT LongestText = 65536;
// A value of *pbChecked no plug-in writes: it tells "left alone" from FALSE and TRUE.
const BOOL Untouched = 0x5A5A;

// A text query as a host asks it: first with no buffer for the size, then with a buffer of
// that size (in the units of Char).
template <typename Char> std::basic_string<Char> AskText(const PluginApi &api, HWND window, UINT query)
{
    LRESULT size = api.PlugInProc(window, query, 0, 0);
    if (size <= 0 || size > LongestText) return std::basic_string<Char>();
    std::vector<Char> buffer((size_t)size + 1, Char(0));
    api.PlugInProc(window, query, (WPARAM)size, (LPARAM)buffer.data());
    return std::basic_string<Char>(buffer.data());
}

std::wstring AskWide(const PluginApi &api, HWND window, UINT query) { return AskText<wchar_t>(api, window, query); }
std::wstring AskAnsi(const PluginApi &api, HWND window, UINT query) { return AnsiToWide(AskText<char>(api, window, query)); }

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
