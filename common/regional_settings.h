// The Windows regional settings that texts for the user follow.
#pragma once

// Sets gDecimalSeparator from the first character of [Intl] sDecimal of the Windows
// profile ("," when the setting is missing or empty) and returns it.
char ReadDecimalSeparator();
