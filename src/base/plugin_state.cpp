/*
 * Static storage zeroes this shared record before any constructor runs.
 */
#include "base/plugin_state.h"

PluginStateRecord PluginState;
