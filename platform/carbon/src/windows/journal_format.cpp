/*
 * Spells a selector in single quotes, highest byte first: 0x73797376 reads 'sysv'.
 */
#include "windows/journal_format.h"

namespace qvr::carbon::windows {

std::string JournalFormat::text(Selector selector) {
  std::string text = "'";
  for (int shift = 24; shift >= 0; shift -= 8) text += char((selector.value >> shift) & 0xFF);
  return text + "'";
}

}  // namespace qvr::carbon::windows
