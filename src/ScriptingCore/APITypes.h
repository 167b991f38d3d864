#ifndef SCRIPTINGCORE_APITYPES_H_
#define SCRIPTINGCORE_APITYPES_H_

// Names shared by every piece of the scripting layer: the value containers,
// the references to scriptable objects and the security zone.

#include <map>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

namespace FB {

class variant;
class JSAPI;
class JSAPIImpl;
class JSAPIAuto;
class JSObject;
class JSFunction;
class BrowserHost;
class script_error;

typedef std::vector<variant> VariantList;
typedef std::map<std::string, variant> VariantMap;

typedef boost::shared_ptr<JSAPI> JSAPIPtr;
typedef boost::weak_ptr<JSAPI> JSAPIWeakPtr;
typedef boost::shared_ptr<JSAPIImpl> JSAPIImplPtr;
typedef boost::weak_ptr<JSAPIImpl> JSAPIImplWeakPtr;
typedef boost::shared_ptr<JSObject> JSObjectPtr;
typedef boost::shared_ptr<JSFunction> JSFunctionPtr;
typedef boost::shared_ptr<BrowserHost> BrowserHostPtr;
typedef boost::weak_ptr<BrowserHost> BrowserHostWeakPtr;
typedef boost::shared_ptr<script_error> script_error_ptr;

// Access level of a member: visible while the object's current zone is at
// least the zone the member was registered in.
typedef int SecurityZone;
const SecurityZone SecurityScope_Public = 0;

}  // namespace FB

#endif  // SCRIPTINGCORE_APITYPES_H_
