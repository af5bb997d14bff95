#include "platform/Errors.h"

#include <cerrno>
#include <string_view>

namespace {

struct Words {
  const char* Alone;  // the message by itself, where no file is named
  const char* Named;  // after "<file> を読み込めません: "
};

// The words of every reason, in the enumeration's order.
constexpr Words kTable[] = {
#define KYU_REASON(reason, alone, named) {alone, named},
    KYU_ERROR_REASONS(KYU_REASON)
#undef KYU_REASON
};

constexpr bool EveryReasonHasWords() {
  for (const Words& w : kTable)
    if (w.Alone == nullptr && w.Named == nullptr) return false;
  return true;
}
static_assert(EveryReasonHasWords(), "a reason without its words");

}  // namespace

const char* ErrorText(ErrorReason reason, bool named) {
  const auto n = static_cast<size_t>(reason);
  if (n >= std::size(kTable)) return kTable[static_cast<int>(ErrorReason::Io)].Alone;
  const Words& w = kTable[n];
  // A reason that only one kind of message meets reads the same in the other.
  const char* text = named ? w.Named : w.Alone;
  return text ? text : named ? w.Alone : w.Named;
}

std::string ErrorMessage(ErrorReason reason, int errorCode, const std::string& file) {
  std::string message = file.empty() ? std::string() : file + " を読み込めません: ";
  const std::string_view text = ErrorText(reason, !file.empty());
  const size_t at = text.find("%d");
  if (at == std::string_view::npos) return message.append(text);
  return message.append(text.substr(0, at))
      .append(std::to_string(errorCode))
      .append(text.substr(at + 2));
}

ErrorReason SystemReason(int errorCode) {
  switch (errorCode) {
    case ENOENT: return ErrorReason::NotFound;
    case EACCES:
    case EPERM: return ErrorReason::Denied;
    case EMFILE:
    case ENFILE: return ErrorReason::TooManyOpen;
    default: return ErrorReason::Io;
  }
}
