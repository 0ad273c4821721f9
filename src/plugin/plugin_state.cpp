/*
 * Defines the single state record through which commands, events and shortcuts share data.
 */
#include "plugin/plugin_state.h"

PluginStateRecord PluginState;
