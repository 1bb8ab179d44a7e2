#include "common/dde_command_text.h"

#include <cstddef>
#include <cstring>

#include "common/text.h"

namespace {

// Copies the field that starts at text into out (cut to size - 1); returns the start of the
// next field, or null behind the last one.
const char* TakeField(const char* text, char* out, size_t size) {
  const char* end = std::strchr(text, ';');
  size_t length = end ? static_cast<size_t>(end - text) : std::strlen(text);
  size_t kept = length < size - 1 ? length : size - 1;
  std::memcpy(out, text, kept);
  out[kept] = 0;
  TrimBlanks(out);
  return end ? end + 1 : nullptr;
}

}  // namespace

void SplitDdeCommand(const char* text, DdeCommandFields* fields) {
  char* outs[] = {fields->Service, fields->Topic, fields->Item, fields->Data};
  const size_t sizes[] = {DDE_COMMAND_NAME_SIZE, DDE_COMMAND_NAME_SIZE, DDE_COMMAND_NAME_SIZE,
                          DDE_COMMAND_DATA_SIZE};
  const char* next = text;
  for (int i = 0; i < 4; ++i) {
    outs[i][0] = 0;
    if (next) next = TakeField(next, outs[i], sizes[i]);
  }
}

const char* DdeTransactionData(const char* data) { return *data ? data : "."; }
