// The card stamp, YYYY/MM/DD(HH:MM:SS): its text from a calendar time and its shape check.
// No Windows header.
#pragma once
#include <stddef.h>
#include <time.h>

#include "base/text_types.h"

enum { StampLength = 20 };

// The stamp of `when` into `buffer` (capacity units, NUL included), cut on the buffer when it
// is smaller. The year takes four digits, more when it has them.
void FormatStamp(const struct tm &when, TextUnit *buffer, size_t capacity);

// 1 when `text` is a stamp in shape: YYYY/MM/DD(HH:MM:SS), digits where digits stand.
int IsStampShape(const TextUnit *text, size_t length);
