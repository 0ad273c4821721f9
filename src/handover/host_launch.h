// Starts a new host process on a file (or "/i").
#pragma once

void LaunchHostOn(const char *argument);
