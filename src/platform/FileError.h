#pragma once
#include <stdexcept>
#include <string>

// A file that could not be read or written. The message is the text the error box shows;
// ErrorCode is the system's error number where one caused it, else 0.
class FileError : public std::runtime_error {
 public:
  explicit FileError(const std::string& message, int errorCode = 0)
      : std::runtime_error(message), ErrorCode(errorCode) {}
  int ErrorCode;
};
