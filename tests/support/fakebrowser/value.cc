/*
 * Implements a script value that owns what it holds, and its conversions to and from NPVariant.
 * Each object reference it holds is taken with npn::retainObject when it is built or copied and
 * given back in reset(), so copying, assigning and destroying keep the browser's reference counts
 * balanced. borrow() lends a non-owning NPVariant view of this value's storage. copyOwned() makes
 * a variant whose string and object the receiver must free. fromVariant() copies out of a variant
 * and leaves the variant unchanged.
 */
#include "support/fakebrowser/value.h"

#include <string.h>

#include <boost/format.hpp>
#include <boost/lexical_cast.hpp>

#include "support/fakebrowser/browser_functions.h"

namespace fakebrowser {

Value::Value(bool b) : kind_(kBool), bool_(b), int_(0), double_(0), object_(NULL) {}
Value::Value(int32_t i) : kind_(kInt), bool_(false), int_(i), double_(0), object_(NULL) {}
Value::Value(double d) : kind_(kDouble), bool_(false), int_(0), double_(d), object_(NULL) {}
// A NULL pointer gives an empty string, not undefined, so the kind is kString either way.
Value::Value(const char* s)
    : kind_(kString), bool_(false), int_(0), double_(0), string_(s ? s : ""), object_(NULL) {}
Value::Value(const std::string& s)
    : kind_(kString), bool_(false), int_(0), double_(0), string_(s), object_(NULL) {}

// A NULL object gives kNull with no retain; a non-null one gets one reference, which reset() gives
// back.
Value::Value(NPObject* object)
    : kind_(object ? kObject : kNull), bool_(false), int_(0), double_(0), object_(object) {
  if (object_) npn::retainObject(object_);
}

Value Value::null() {
  Value v;
  v.kind_ = kNull;
  return v;
}

// The constructor retains and the release then drops the caller's reference, so the count is
// unchanged (for example 1 → 2 → 1) and the returned value now owns the reference the caller had.
Value Value::adopt(NPObject* object) {
  Value held(object);
  if (object) npn::releaseObject(object);
  return held;
}

// Starts undefined with no object so that copyFrom fills in every field from an empty state and
// retains only other's object.
Value::Value(const Value& other) : kind_(kUndefined), object_(NULL) { copyFrom(other); }

Value& Value::operator=(const Value& other) {
  if (this != &other) {
    // Take the new reference before dropping the old one: they may be the
    // same object, held only by this value.
    Value keep(*this);
    reset();
    // copyFrom retains other's object before keep goes out of scope and releases the old one.
    copyFrom(other);
  }
  return *this;
}

Value::~Value() { reset(); }

// The pointer and kind are cleared before the release runs, so the value is already undefined
// while the release is in progress.
void Value::reset() {
  NPObject* object = object_;
  object_ = NULL;
  kind_ = kUndefined;
  if (object) npn::releaseObject(object);
}

// This overwrites object_ without releasing it, so every caller must reset() first; otherwise the
// old reference is never given back.
void Value::copyFrom(const Value& other) {
  kind_ = other.kind_;
  bool_ = other.bool_;
  int_ = other.int_;
  double_ = other.double_;
  string_ = other.string_;
  object_ = other.object_;
  if (object_) npn::retainObject(object_);
}

// No retain and no string copy: the string case points at string_'s bytes with their length, so
// the view is valid only while this value lives unchanged.
NPVariant Value::borrow() const {
  NPVariant v;
  switch (kind_) {
    case kUndefined: NPVariantSetVoid(&v); break;
    case kNull: NPVariantSetNull(&v); break;
    case kBool: NPVariantSetBool(&v, bool_); break;
    case kInt: NPVariantSetInt32(&v, int_); break;
    case kDouble: NPVariantSetDouble(&v, double_); break;
    case kString:
      NPVariantSetString(&v, string_.data(), static_cast<uint32_t>(string_.size()));
      break;
    case kObject: NPVariantSetObject(&v, object_); break;
  }
  return v;
}

void Value::copyOwned(NPVariant* out) const {
  *out = borrow();
  if (kind_ == kString) {
    // The copy includes the terminating NUL: for "ab", 3 bytes are allocated and UTF8Length is set
    // to 2.
    char* chars = static_cast<char*>(npn::memAlloc(static_cast<uint32_t>(string_.size() + 1)));
    memcpy(chars, string_.c_str(), string_.size() + 1);
    NPVariantSetString(out, chars, static_cast<uint32_t>(string_.size()));
  } else if (kind_ == kObject) {
    // One extra reference, so the receiver's later release leaves this value's own reference in
    // place.
    npn::retainObject(object_);
  }
}

// Void and any type not listed become undefined; objects go through the retaining constructor, so
// the variant keeps its own reference.
Value Value::fromVariant(const NPVariant& v) {
  switch (v.type) {
    case NPVariantType_Null: return null();
    case NPVariantType_Bool: return Value(NPVariantToBool(v));
    case NPVariantType_Int32: return Value(NPVariantToInt32(v));
    case NPVariantType_Double: return Value(NPVariantToDouble(v));
    case NPVariantType_String: {
      const NPString& s = NPVariantToString(v);
      return Value(std::string(s.UTF8Characters ? s.UTF8Characters : "", s.UTF8Length));
    }
    case NPVariantType_Object: return Value(NPVariantToObject(v));
    default: return Value();
  }
}

std::string Value::describe() const {
  switch (kind_) {
    case kUndefined: return "undefined";
    case kNull: return "null";
    case kBool: return bool_ ? "true" : "false";
    case kInt: return boost::lexical_cast<std::string>(int_);
    // Strings are quoted without escaping, and objects are shown by their pointer address.
    case kDouble: return boost::lexical_cast<std::string>(double_);
    case kString: return "\"" + string_ + "\"";
    case kObject: return (boost::format("[object %1%]") % object_).str();
  }
  // Reached only for a kind outside the enum.
  return "?";
}

bool Value::operator==(const Value& other) const {
  // Kinds must match exactly, so Value(1) and Value(1.0) are unequal; undefined equals undefined
  // and null equals null through the default case.
  if (kind_ != other.kind_) return false;
  switch (kind_) {
    case kBool: return bool_ == other.bool_;
    case kInt: return int_ == other.int_;
    case kDouble: return double_ == other.double_;
    case kString: return string_ == other.string_;
    case kObject: return object_ == other.object_;
    default: return true;
  }
}

// Every element is a borrowed view, so the vector must not outlive values.
std::vector<NPVariant> borrowAll(const ValueList& values) {
  std::vector<NPVariant> views;
  for (size_t i = 0; i < values.size(); ++i) views.push_back(values[i].borrow());
  return views;
}

ValueList copyAll(const NPVariant* args, uint32_t count) {
  ValueList values;
  // A NULL args pointer gives an empty list whatever count says.
  for (uint32_t i = 0; args && i < count; ++i) values.push_back(Value::fromVariant(args[i]));
  return values;
}

}  // namespace fakebrowser
