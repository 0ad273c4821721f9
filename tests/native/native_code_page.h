// The native build's stand-ins for what Windows answers: code page 932 as the measuring
// helpers receive it (each character's bytes from glibc's CP932 converter, no best fit), and
// file names compared as the file system compares them (here: letter case of ASCII ignored).
#pragma once
#include <stddef.h>

#include "base/text_types.h"

const CodePage &Cp932();

// PathHasPrefix's rule: 1 when the first `count` units of `path` equal `prefix`, ASCII letter
// case ignored; 0 for a count of 0 or a path shorter than it.
int SamePrefixIgnoringCase(const TextUnit *path, const TextUnit *prefix, size_t count);
