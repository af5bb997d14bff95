#pragma once
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/Errors.h"

// A file that could not be read or written. what() is the text the error box shows; Reason
// says why, ErrorCode is the system's error number where one caused it, else 0, and File is
// how the message calls the file (empty where the message names none).
class FileError : public std::runtime_error {
 public:
  explicit FileError(ErrorReason reason, int errorCode = 0, std::string file = {})
      : std::runtime_error(ErrorMessage(reason, errorCode, file)),
        Reason(reason),
        ErrorCode(errorCode),
        File(std::move(file)) {}
  ErrorReason Reason;
  int ErrorCode;
  std::string File;
};
