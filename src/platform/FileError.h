#pragma once
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/Errors.h"

// A file that could not be read or written. what() is the text the error box shows: the
// reason's message, then Hint on a line of its own where there is one (what became of the file,
// what the player can do). Reason says why, ErrorCode is the system's error number where one
// caused it, else 0, and File is how the message calls the file (empty where it names none).
class FileError : public std::runtime_error {
 public:
  explicit FileError(ErrorReason reason, int errorCode = 0, std::string file = {},
                     const std::string& hint = {})
      : std::runtime_error(ErrorMessage(reason, errorCode, file) +
                           (hint.empty() ? std::string() : "\n" + hint)),
        Reason(reason),
        ErrorCode(errorCode),
        File(std::move(file)),
        Hint(hint) {}
  ErrorReason Reason;
  int ErrorCode;
  std::string File;
  std::string Hint;
};
