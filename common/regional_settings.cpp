/*
 * Reads the user's decimal separator from the Windows profile into the shared gDecimalSeparator.
 */
#include "common/regional_settings.h"

#include <windows.h>

#include "common/number_text.h"

char ReadDecimalSeparator() {
  char value[16] = "";
  GetProfileStringA("Intl", "sDecimal", ",", value, sizeof value);
  // The default passed above covers a missing setting; an empty one is caught here.
  gDecimalSeparator = value[0] ? value[0] : ',';
  return gDecimalSeparator;
}
