/*
 * Defines TestApi, a JSAPIAuto object whose constructor registers seven methods, one property with
 * a getter and a setter, and one attribute, and whose public fields keep what the methods last
 * received, so a test can check the arguments after a call made through the scripting layer.
 */
#ifndef TESTS_SCRIPTINGCORE_TEST_API_H_
#define TESTS_SCRIPTINGCORE_TEST_API_H_

// A scriptable object with members of every parameter count and kind the
// adapters serve; it records what its methods received.

#include <string>

#include "ScriptingCore/JSAPIAuto.h"

namespace scripting_test {

class TestApi : public FB::JSAPIAuto {
 public:
  TestApi() : FB::JSAPIAuto("<test object>") {
    registerMethod("noArgs", FB::make_method(this, &TestApi::noArgs));
    registerMethod("takeInt", FB::make_method(this, &TestApi::takeInt));
    registerMethod("optional", FB::make_method(this, &TestApi::optional));
    registerMethod("add", FB::make_method(this, &TestApi::add));
    registerMethod("takeFour", FB::make_method(this, &TestApi::takeFour));
    registerMethod("convertsInside", FB::make_method(this, &TestApi::convertsInside));
    registerMethod("fails", FB::make_method(this, &TestApi::fails));
    registerProperty("number", FB::make_property(this, &TestApi::getNumber, &TestApi::setNumber));
    // The attribute is given the constant 9 at registration; no field of this class stores it.
    registerAttribute("fixed", 9, true);
  }

  std::string noArgs() const { return "done"; }
  int takeInt(int value) {
    lastInt = value;
    return value;
  }
  FB::variant optional(const FB::variant& value) {
    lastVariant = value;
    return value;
  }
  FB::variant add(int a, int b) { return a + b; }
  // Stores each of the four arguments in its own field, so one call shows how a string, an int, an
  // object and a variant each arrived.
  void takeFour(const std::string& text, int number, const FB::JSObjectPtr& object,
                const FB::variant& extra) {
    lastText = text;
    lastInt = number;
    lastObject = object;
    lastVariant = extra;
  }
  // The conversion runs inside the method body, so a value that cannot become an int throws
  // bad_variant_cast from within the call rather than while the arguments are converted.
  FB::variant convertsInside(const FB::variant& value) { return value.convert_cast<int>(); }
  void fails() { throw FB::script_error("custom failure"); }
  int getNumber() const { return number; }
  void setNumber(int value) { number = value; }

  int lastInt = 0;
  int number = 0;
  std::string lastText;
  FB::JSObjectPtr lastObject;
  // Starts as a non-empty string, so a test can tell a method that stored an empty variant from
  // one that was never called.
  FB::variant lastVariant = FB::variant(std::string("untouched"));
};

}  // namespace scripting_test

#endif  // TESTS_SCRIPTINGCORE_TEST_API_H_
