#ifndef TESTS_SUPPORT_FAKEBROWSER_VALUE_H_
#define TESTS_SUPPORT_FAKEBROWSER_VALUE_H_

// A script value as the fake browser's page sees it. It owns what it holds:
// a string is its own copy, an object carries one reference (taken through
// the fake browser, so it is counted like any other reference).

#include <stdint.h>

#include <ostream>
#include <string>
#include <vector>

#include "NpapiCore/npapi/declarations.h"

namespace fakebrowser {

class Value {
 public:
  enum Kind { kUndefined, kNull, kBool, kInt, kDouble, kString, kObject };

  Value() : kind_(kUndefined), bool_(false), int_(0), double_(0), object_(NULL) {}
  Value(bool b);
  Value(int32_t i);
  Value(double d);
  Value(const char* s);
  Value(const std::string& s);
  // Takes a reference of its own on the object (NULL gives null).
  explicit Value(NPObject* object);
  // Other pointers would silently become a bool; refuse them.
  Value(const void*) = delete;
  static Value null();
  // Takes over a reference the caller owns (such as a creation reference).
  static Value adopt(NPObject* object);

  Value(const Value& other);
  Value& operator=(const Value& other);
  ~Value();

  Kind kind() const { return kind_; }
  bool isUndefined() const { return kind_ == kUndefined; }
  bool isNull() const { return kind_ == kNull; }
  bool isBool() const { return kind_ == kBool; }
  bool isInt() const { return kind_ == kInt; }
  bool isDouble() const { return kind_ == kDouble; }
  bool isNumber() const { return kind_ == kInt || kind_ == kDouble; }
  bool isString() const { return kind_ == kString; }
  bool isObject() const { return kind_ == kObject; }

  bool asBool() const { return bool_; }
  int32_t asInt() const { return kind_ == kDouble ? static_cast<int32_t>(double_) : int_; }
  double asNumber() const { return kind_ == kInt ? int_ : double_; }
  const std::string& asString() const { return string_; }
  NPObject* asObject() const { return object_; }

  // A view for passing the value into a plug-in callback as an argument:
  // it borrows this value's storage and must not outlive it.
  NPVariant borrow() const;
  // A copy that the receiver owns: strings in NPN_MemAlloc memory, objects
  // retained. Used for results the browser hands to the plug-in.
  void copyOwned(NPVariant* out) const;
  // Copies a variant (string bytes, one more object reference); the variant
  // itself is left as it was.
  static Value fromVariant(const NPVariant& v);

  // Readable form for test messages: 1, 2.5, "text", true, null, undefined,
  // [object 0x...].
  std::string describe() const;

  bool operator==(const Value& other) const;
  bool operator!=(const Value& other) const { return !(*this == other); }

 private:
  void reset();
  void copyFrom(const Value& other);

  Kind kind_;
  bool bool_;
  int32_t int_;
  double double_;
  std::string string_;
  NPObject* object_;
};

typedef std::vector<Value> ValueList;

inline std::ostream& operator<<(std::ostream& out, const Value& value) {
  return out << value.describe();
}

// Borrowed views of a whole argument list (see Value::borrow).
std::vector<NPVariant> borrowAll(const ValueList& values);
ValueList copyAll(const NPVariant* args, uint32_t count);

}  // namespace fakebrowser

#endif  // TESTS_SUPPORT_FAKEBROWSER_VALUE_H_
