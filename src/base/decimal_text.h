// Numbers written as decimal text in UTF-16: counts in captions and status texts, the fields
// of a stamp, a line number handed over, a stored value's position. No Windows header.
#pragma once
#include <stddef.h>

#include "base/text_types.h"

// The most units WriteDecimal writes: a sign and the 19 digits of the largest long long, with
// room to spare for leading zeros up to this count.
enum { DecimalUnits = 24 };

// The decimal digits of `value` at `out` (room for DecimalUnits units), with leading zeros to
// at least `minDigits` digits (at most DecimalUnits - 1) and a '-' before a negative value; no
// NUL. Returns the units written.
size_t WriteDecimal(TextUnit *out, long long value, int minDigits = 1);

// The same at the end of `buffer` (capacity units, NUL-ended), cut as TextAppend cuts. 0 when
// it had to be cut.
int AppendDecimal(TextUnit *buffer, size_t capacity, long long value, int minDigits = 1);
