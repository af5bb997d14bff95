#pragma once
#include <string>

// What the form asks of the program around it: the host loop implements it for every back end.
class AppServices {
 public:
  virtual ~AppServices() = default;
  // Ends the program once the running handler has finished.
  virtual void Terminate() = 0;
  // Shows `message` in the standard error box over what the running handler has drawn so far
  // (presented first), and returns once the player has dismissed it. Asked meanwhile to end,
  // the program returns at once and then ends as by Terminate.
  virtual void ShowError(const std::string& message) = 0;
};
