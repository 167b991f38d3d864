#ifndef SCRIPTINGCORE_SCRIPT_ERROR_H_
#define SCRIPTINGCORE_SCRIPT_ERROR_H_

// Exceptions a scriptable object throws to make the page see a script error;
// the page sees the what() text.

#include <exception>
#include <string>

namespace FB {

class script_error : public std::exception {
 public:
  explicit script_error(const std::string& message) : message_(message) {}
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

class invalid_arguments : public script_error {
 public:
  invalid_arguments() : script_error("Invalid Arguments") {}
  explicit invalid_arguments(const std::string& message) : script_error(message) {}
};

class object_invalidated : public script_error {
 public:
  object_invalidated() : script_error("This object is no longer valid") {}
};

class invalid_member : public script_error {
 public:
  explicit invalid_member(const std::string& name)
      : script_error("The specified member does not exist: " + name) {}
};

}  // namespace FB

#endif  // SCRIPTINGCORE_SCRIPT_ERROR_H_
